/*
 * Plays the opening tips as a new and as a returning player would meet them. The helpers look up a
 * tip in the running level and read its text and its place from the scene objects, so the tests
 * see what is shown and not what was planned. Tips follow one another with time and with the
 * player's input, which makes the order of the steps part of each test.
 */
#include <gtest/gtest.h>

#include "chain/chain_level.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "level/guide.h"
#include "level/guide_controller.h"
#include "level/tip_place.h"
#include "support/level_scene.h"

namespace orbrail::testing_level {
namespace {

using G = Guide::Type;

class TipsTest : public LevelTest {
  protected:
    static Guide& Tip(G type) {
        GuideController& guides = *GuideController::instance;
        // Refreshes the list before searching it. Empty handles are skipped, and a missing tip
        // throws because a reference has to be returned.
        guides.UpdateList();
        for (const auto& h : guides.guides)
            if (Guide* g = h.get(); g != nullptr && g->type == type) return *g;
        throw std::runtime_error("no guide");
    }
    // The lines shown, joined by spaces.
    static std::string Text(G type) {
        // Line objects without text are skipped, so unused ones add no stray spaces.
        std::string all;
        for (const auto& h : Tip(type).lines)
            if (const TextRenderer* t = h.get(); t != nullptr && !t->text.empty())
                all += (all.empty() ? "" : " ") + t->text;
        return all;
    }
    // Where the tip's panel stands clear of this level's tracks, hole and cannon.
    static bool StandsClear(G type) {
        const Guide& g = Tip(type);
        const glm::vec3 at = g.content->position();
        // The panel is taken as centred on the content node, using its world position and drawn
        // size.
        const TipBox box{{at.x, at.y}, g.panel->size};
        return IsClear(BoardOf(*ChainLevel::Find()->attacks), box, tip_place::MARGIN);
    }
};

TEST_F(TipsTest, ANewPlayerIsToldToShootThenToSwapInTheWordsOfTheDeviceUsed) {
    PlayDefault();
    GuideController& guides = *GuideController::instance;
    ASSERT_TRUE(guides.IsShowing(G::Shoot));
    EXPECT_EQ(Text(G::Shoot), "Click to shoot");
    EXPECT_TRUE(StandsClear(G::Shoot));
    Input::UseDevice(InputDevice::Touch);
    Frames(1);
    EXPECT_EQ(Text(G::Shoot), "Tap to shoot") << "the wording follows the device while shown";

    // The shoot tip gives way to the swap tip after about two seconds without a shot. Being
    // replaced does not mark it as done; the shot at the end of the test does.
    Seconds(2.1f);
    EXPECT_TRUE(guides.IsShowing(G::SwitchBalls));
    EXPECT_FALSE(guides.IsShowing(G::Shoot)) << "one tip at a time";
    EXPECT_FALSE(Guide::IsDone(G::Shoot));
    EXPECT_EQ(Text(G::SwitchBalls), "Tap the cannon to swap marbles");
    EXPECT_TRUE(StandsClear(G::SwitchBalls));
    Input::UseDevice(InputDevice::Keyboard);
    Frames(1);
    EXPECT_EQ(Text(G::SwitchBalls), "Right-click or Space to swap");

    // The right mouse button swaps, as the tip says.
    Input::PressSecondary();
    Frames(1);
    EXPECT_TRUE(Guide::IsDone(G::SwitchBalls));
    EXPECT_FALSE(guides.IsShowing(G::SwitchBalls));

    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, 3.0f, 0.0f}));
    Input::PressPointer();
    // A frame runs between press and release so that the game sees them as two separate steps.
    Frames(1);
    Input::ReleasePointer();
    Seconds(0.5f);
    EXPECT_TRUE(Guide::IsDone(G::Shoot)) << "a shot is what the shoot tip asks for";
}

TEST_F(TipsTest, APlayerWhoHasSwappedBeforeIsNotToldToShoot) {
    // Set before the level starts, because the opening tip is chosen from what is already done.
    Guide::SetDone(G::SwitchBalls, true);
    PlayDefault();
    EXPECT_FALSE(GuideController::instance->IsShowing(G::Shoot));
    EXPECT_TRUE(GuideController::instance->IsShowing(G::TipSkipBall)) << "the level-start tip";
    EXPECT_TRUE(StandsClear(G::TipSkipBall));
}

}  // namespace
}  // namespace orbrail::testing_level
