/*
 * Checks where tips are put on the board and how their text is worded and wrapped. The planned
 * tips of levels 1 to 50 are measured against tracks, holes and cannon with geometry written here,
 * so an error in the planner's own clearance test cannot hide itself. A small hand-made board then
 * checks the choice of place, including the case where none is free. The last test ties wording to
 * box size: one box per tip must hold the text for mouse and for touch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "chain/attacks.h"
#include "engine/catmull_rom.h"
#include "engine/text_renderer.h"
#include "level/tip_place.h"

namespace orbrail {
namespace {

// Distance from `p` to the box, measured here on its own (0 inside).
float Outside(glm::vec2 p, const TipBox& box) {
    // On each axis at most one of the two differences is positive, and clamping at 0 drops the
    // axes where the point is within the box. For a box from (-1, -1) to (1, 1) and the point (4,
    // 5) this leaves (3, 4), a distance of 5.
    const glm::vec2 d = glm::max(glm::max(box.Min() - p, p - box.Max()), glm::vec2(0.0f));
    return glm::length(d);
}

// Whether `box` covers any part of the level's drawn tracks (every sampled segment walked
// in 0.02 steps), a hole or the cannon, and whether it leaves the board.
std::string WhatItCovers(const Attacks& level, const TipBox& box) {
    using namespace tip_place;
    if (box.Min().x < MIN_X || box.Max().x > MAX_X || box.Min().y < MIN_Y || box.Max().y > MAX_Y)
        return "leaves the board";
    for (int p = 0; p < level.numPaths; ++p) {
        const auto w = SampleCatmullRom(level.pathSet.paths.at(static_cast<std::size_t>(p)));
        // The hole is the last sampled point of the path.
        const glm::vec2 hole(w.back());
        if (Outside(hole, box) < HOLE_RADIUS) return "covers hole " + std::to_string(p);
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            const glm::vec2 a(w[i]), b(w[i + 1]);
            // Adding 1 keeps n at least 1, so two equal points do not cause a division by zero
            // below. A segment 0.05 long gives 3 + 1 = 4 steps of 0.0125, under the 0.02 limit.
            const int n = static_cast<int>(std::ceil(glm::distance(a, b) / 0.02f)) + 1;
            for (int k = 0; k <= n; ++k) {
                const glm::vec2 q = a + (b - a) * (static_cast<float>(k) / static_cast<float>(n));
                if (Outside(q, box) < TRACK_REACH + MARGIN)
                    return "covers path " + std::to_string(p) + " at segment " + std::to_string(i);
            }
        }
    }
    // A turning cannon blocks a circle around its position. A sliding one may stand anywhere along
    // its row, so the whole band around y = -5.5 is closed, whatever the box's x.
    if (level.shooterType == ShooterType::Rotate) {
        const glm::vec2 c(*level.cannonPosition);
        if (Outside(c, box) < CANNON_RADIUS) return "covers the cannon";
    } else if (box.Min().y < -5.5f + CANNON_RADIUS && box.Max().y > -5.5f - CANNON_RADIUS) {
        return "lies in the sliding cannon's row";
    }
    // An empty answer means the box covers nothing and lies within the board.
    return {};
}

TEST(TipPlace, EveryShippedLevelHasEveryTipOffItsTracksHolesAndCannon) {
    for (int n = 1; n <= 50; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const Attacks level = LoadLevel(n);
        for (const TipPlace& tip : PlanTips(BoardOf(level))) {
            SCOPED_TRACE(TipName(tip.type));
            // An unplaced tip has no box worth measuring, so the test stops here. The width check
            // below rules out a tiny box that would pass the cover test too easily.
            ASSERT_TRUE(tip.placed);
            EXPECT_GT(tip.box.size.x, 1.0f);
            EXPECT_EQ(WhatItCovers(level, tip.box), "");
        }
    }
}

// A board with a track across the middle, its hole at the right and a turning cannon low:
// a tip goes to the free place nearest the cannon, and none is found when tracks fill
// the board.
TEST(TipPlace, TakesTheFreePlaceNearestAboveTheCannonOrNoneWhenTheBoardIsFull) {
    TipBoard board;
    board.tracks = {{{-4.5f, 0.0f}, {4.0f, 0.0f}}};
    board.holes = {{4.0f, 0.0f}};
    board.turningCannon = glm::vec2(0.0f, -4.0f);
    board.preferred = {0.0f, -2.2f};
    // Centred on the preferred point, this box spans y from -2.6 to -1.8, between the track at 0
    // and the cannon at -4. The preferred point is thus free, and the answer should lie within
    // about 0.05 of it.
    const glm::vec2 size{3.0f, 0.8f};
    const auto at = PlaceTip(board, size);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, 0.0f, 0.051f);
    EXPECT_NEAR(at->y, -2.2f, 0.051f);
    // Another box in the way pushes it aside.
    const TipBox other{{0.0f, -2.2f}, {3.0f, 2.0f}};
    const auto aside = PlaceTip(board, size, std::span(&other, 1));
    ASSERT_TRUE(aside.has_value());
    EXPECT_TRUE(IsClear(board, {*aside, size}, tip_place::MARGIN, std::span(&other, 1)));

    // The rows are 0.8 apart, the same as the box's height, so no gap between two of them can hold
    // it.
    for (float y = -6.5f; y <= 6.5f; y += 0.8f)
        board.tracks.push_back({{-4.5f, y}, {4.5f, y}});
    EXPECT_FALSE(PlaceTip(board, size).has_value());
}

TEST(TipPlace, WordingFollowsTheDeviceAndTheBoxFitsEveryWording) {
    using G = Guide::Type;
    // Joins the lines with spaces, so the comparisons do not depend on where the text is broken.
    const auto joined = [](G type, InputDevice device) {
        std::string all;
        for (const std::string& line : TipLines(type, device))
            all += (all.empty() ? "" : " ") + line;
        return all;
    };
    EXPECT_EQ(joined(G::Shoot, InputDevice::Mouse), "Click to shoot");
    EXPECT_EQ(joined(G::Shoot, InputDevice::Keyboard), "Click to shoot");
    EXPECT_EQ(joined(G::Shoot, InputDevice::Touch), "Tap to shoot");
    EXPECT_EQ(joined(G::SwitchBalls, InputDevice::Mouse), "Right-click or Space to swap");
    EXPECT_EQ(joined(G::SwitchBalls, InputDevice::Touch), "Tap the cannon to swap marbles");
    EXPECT_NE(joined(G::TipSkipBall, InputDevice::Mouse).find("Click"), std::string::npos);
    EXPECT_NE(joined(G::TipSkipBall, InputDevice::Touch),
              joined(G::TipSkipBall, InputDevice::Mouse));
    for (const TipText& t : TIP_TEXTS) {
        SCOPED_TRACE(TipName(t.type));
        for (const std::size_t wrap :
             {std::size_t{0}, std::size_t{20}, std::size_t{12}, std::size_t{8}}) {
            // The size is asked for without a device, so one box has to fit both wordings and can
            // stay as it is when the player changes device.
            const glm::vec2 size = TipSize(t.type, wrap);
            for (InputDevice d : {InputDevice::Mouse, InputDevice::Touch}) {
                const auto lines = TipLines(t.type, d, wrap);
                EXPECT_LE(static_cast<float>(lines.size()) * tip_place::LINE_PITCH, size.y);
                for (const std::string& line : lines) {
                    EXPECT_LE(TextRenderer::EstimateWidth(line, tip_place::FONT_SIZE), size.x);
                    // A single word longer than the limit is kept whole, so the length is checked
                    // just for lines that contain a space.
                    if (wrap > 0 && line.find(' ') != std::string::npos) {
                        EXPECT_LE(line.size(), wrap) << line;
                    }
                }
            }
        }
    }
    // "Tap the cannon" is exactly 14 characters and still fits. "to swap the" has 11, and adding "
    // two" would make 15, so a new line starts there.
    EXPECT_EQ(WrapWords("Tap the cannon to swap the two marbles", 14),
              (std::vector<std::string>{"Tap the cannon", "to swap the", "two marbles"}));
    EXPECT_EQ(WrapWords("Click to shoot", 0), std::vector<std::string>{"Click to shoot"});
    EXPECT_EQ(WrapWords("Unbreakable word", 8), (std::vector<std::string>{"Unbreakable", "word"}));
}

}  // namespace
}  // namespace orbrail
