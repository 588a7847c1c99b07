// The toast's choice of height: its usual place when clear, else the nearest clear one, a
// dialog's panel avoided only where no control is covered for it, the least covering
// place when none is clear, and always inside the screen.
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ui/toast.h"

namespace orbrail {
namespace {

constexpr glm::vec2 SIZE{4.0f, Toast::HEIGHT};

// A full-width band of the screen from `bottom` to `top` (world units).
ControlRect Band(float bottom, float top) {
    return {{0.0f, (bottom + top) / 2.0f}, {9.0f, top - bottom}};
}

bool Clear(float y, const ControlRect& r) {
    return std::abs(y - r.centre.y) >= (SIZE.y + r.size.y) / 2.0f + Toast::GAP - 1e-3f;
}

TEST(ToastPlace, ChoosesTheNearestHeightThatCoversNoControlAndAvoidsPanelsSecond) {
    const float half = 8.0f - Toast::GAP - SIZE.y / 2.0f;  // the farthest a centre may lie
    const struct {
        const char* what;
        std::vector<ControlRect> controls, panels;
        std::optional<float> from;
        float expected;
    } cases[] = {
        {"nothing under it: its usual place", {}, {}, std::nullopt, Toast::PREFERRED_Y},
        {"a row on its place: the nearest clear height",
         {Band(-3.7f, -2.8f)},
         {},
         std::nullopt,
         -2.8f + Toast::GAP + SIZE.y / 2.0f},
        {"a panel over the middle: just below it",
         {},
         {Band(-5.8f, 5.8f)},
         std::nullopt,
         -5.8f - SIZE.y / 2.0f},
        {"a panel and a row below it: above the panel",
         {Band(-8.0f, -5.5f)},
         {Band(-5.8f, 5.8f)},
         std::nullopt,
         5.8f + SIZE.y / 2.0f},
        {"no place off the panel but over a control: its usual place",
         {Band(-8.0f, -5.5f), Band(5.5f, 8.0f)},
         {Band(-5.8f, 5.8f)},
         std::nullopt,
         Toast::PREFERRED_Y},
        {"where it stands now is kept while clear", {}, {}, 4.0f, 4.0f},
        {"only the screen's top is free: inside it", {Band(-8.0f, 7.0f)}, {}, std::nullopt, half},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float y = Toast::ChooseY(SIZE, c.controls, c.panels, c.from);
        EXPECT_NEAR(y, c.expected, Toast::STEP / 2.0f + 1e-3f);
        EXPECT_LE(std::abs(y), half + 1e-4f) << "inside the screen";
        for (const ControlRect& r : c.controls)
            EXPECT_TRUE(Clear(y, r)) << y;
    }
}

TEST(ToastPlace, WithNoClearHeightItTakesTheOneThatCoversLeast) {
    // Rows everywhere but from y = 1 to 3, where a small control sits in the middle: no
    // height is clear, and the least covered is next to the small one, not over a row.
    const std::vector<ControlRect> controls = {
        Band(-8.0f, 1.0f), Band(3.0f, 8.0f), {{0.0f, 2.0f}, {1.0f, 0.2f}}};
    const float y = Toast::ChooseY(SIZE, controls, {});
    EXPECT_NEAR(y, 1.5f, Toast::STEP / 2.0f + 1e-3f) << "the lower of two equals, nearer";
    EXPECT_TRUE(Clear(y, controls[0]) && Clear(y, controls[1]));
}

}  // namespace
}  // namespace orbrail
