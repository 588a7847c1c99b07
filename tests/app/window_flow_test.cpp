/*
 * Plays level 1 through the window's scene loader and checks what a player meets there: the panels
 * after a loss or a win, the pause, and aiming with a hovering mouse. The fixture loads a scene
 * for each of its tests; a test then acts by control name, by key or on the controller directly,
 * and lets frames run before it looks at the result. Two tests do without the fixture: one closes
 * and reopens a saved game in a folder, the other compares drawn wheel pictures.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "app/saved_game.h"
#include "app/window_scene.h"
#include "art/picture_art.h"
#include "chain/game_state.h"
#include "chain/sphere.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "level/ball_shooter.h"
#include "level/complete_dialog.h"
#include "level/hover_aim.h"
#include "level/main_controller.h"
#include "progress/c_player_prefs.h"
#include "progress/level_controller.h"
#include "support/engine_test.h"
#include "support/temp_folder.h"
#include "ui/dialog_controller.h"
#include "ui/settings_dialog.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// The level scene as the window plays it, on a save in memory.
class WindowFlow : public EngineTest {
  protected:
    // The store is dropped before the scene is loaded, so the level does not start from progress
    // that an earlier test left behind.
    void SetUp() override {
        CPlayerPrefs::Current().SetStore(nullptr);
        LevelChoice choice;
        choice.level = 1;
        ASSERT_EQ(LoadWindowScene(engine, choice, 3), "");
        Frames(2);
    }
    void TearDown() override {
        UnloadWindowScene();
        CPlayerPrefs::Current().SetStore(nullptr);
    }
    // Null stands for two cases, no dialog controller and no open dialog, so a test that expects
    // null cannot tell them apart.
    static const Dialog* Current() {
        const DialogController* d = DialogController::instance.get();
        return d != nullptr ? d->current.get() : nullptr;
    }
    static bool Has(const std::string& name) { return FindVisibleButton(name) != nullptr; }
    // Dereferences without a check: after a reload, assert that the instance exists before calling
    // this.
    static MainController& Main() { return *MainController::instance.get(); }
    // Reaches the loss by driving the count to its limit directly, with no marble played. The
    // frame that follows lets the revive panel come up before a test looks for its buttons.
    void Lose() {
        for (int i = 0; i < MainController::MAX_FALLEN; ++i)
            Main().IncreaseFallingHole();
        Frames(1);
    }
};

TEST_F(WindowFlow, ALossOffersTheReviveThenRetryReloadsTheLevel) {
    Lose();
    ASSERT_TRUE(Has("revive.coin"));
    EXPECT_FALSE(Has("revive.video")) << "no revive video is ever ready yet";
    ASSERT_TRUE(Tap("revive.decline"));
    // The cast gives null for no dialog as well as for a dialog of another type, so the one
    // assertion below rules out both.
    const auto* done = dynamic_cast<const CompleteDialog*>(Current());
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isWin);
    EXPECT_FALSE(Has("revive.decline"));
    ASSERT_TRUE(Has("complete.reviveCoin"));
    // Here the video button is shown but cannot be pressed, while the revive panel before it
    // leaves the button out.
    EXPECT_FALSE(FindVisibleButton("complete.reviveVideo")->interactable());
    // The level number is 1 before and after the retry, so it proves nothing about a reload. This
    // handle turns false once the old controller is gone, which does.
    const Handle<MainController> before = MainController::instance;
    ASSERT_TRUE(Tap("complete.retry"));
    Frames(60);  // the fader's fade out, the load, the fade in  // the fader's fade out, the load, the fade in
    EXPECT_FALSE(before);  // the scene was built anew
    ASSERT_TRUE(MainController::instance);
    EXPECT_EQ(Main().status, MainController::Status::Playing);
    EXPECT_EQ(Main().level, 1);
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(WindowFlow, NextAfterAWinOpensTheFollowingLevel) {
    // The win is set by hand, so the test covers what follows a win and not how one is reached.
    Main().isWin = true;
    Main().OnComplete();
    Frames(1);
    EXPECT_TRUE(Has("complete.replay"));
    // Level 2 is unlocked by the completion itself, before "next" is tapped.
    EXPECT_EQ(LevelController::GetUnlockLevel(), 2);
    ASSERT_TRUE(Tap("complete.next"));
    Frames(60);
    EXPECT_EQ(LevelController::GetCurrentLevel(), 2);
    ASSERT_TRUE(MainController::instance);
    EXPECT_EQ(Main().level, 2);
    EXPECT_EQ(Main().status, MainController::Status::Playing);
}

TEST_F(WindowFlow, EscapeOrLosingTheFocusPausesUntilContinue) {
    Input::PressKey("Escape");
    Frames(2);
    ASSERT_TRUE(Has("pause.continue"));
    EXPECT_TRUE(GameState::pauseGame());
    ASSERT_TRUE(Tap("pause.continue"));
    Frames(30);
    EXPECT_FALSE(GameState::pauseGame());
    EXPECT_EQ(Current(), nullptr);

    // Focus is lost and regained with no frame between, so the pause has to outlast the return of
    // the focus.
    engine.ApplicationPause(true);  // the window lost the focus
    engine.ApplicationPause(false);
    Frames(2);
    EXPECT_TRUE(Has("pause.continue")) << "the game does not go on behind the player's back";
    EXPECT_TRUE(GameState::pauseGame());
}

TEST_F(WindowFlow, LosingTheFocusLeavesAnOpenDialogInFront) {
    // The shop holds the chains already; a pause replacing it closed it under its own
    // rewarded video (watched to the end for nothing) or behind the player's back.
    DialogController& dialogs = *DialogController::instance.get();
    dialogs.ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    Frames(40);
    ASSERT_TRUE(Has("shop.close"));
    engine.ApplicationPause(true);
    engine.ApplicationPause(false);
    // Gives a pause panel the same forty frames the shop had to open, so one that came up late
    // would still be caught.
    Frames(40);
    EXPECT_TRUE(Has("shop.close"));
    EXPECT_FALSE(dialogs.IsDialogShowing(DialogType::Pause));
    EXPECT_TRUE(GameState::pauseGame()) << "the shop still holds the chains";
}

// Level 4 is written to a folder, the empty store reads 1 after closing, and reopening the folder
// reads 4 again. The 1 in between shows that the 4 came from disk and not from memory.
TEST(SavedGame, KeepsProgressAcrossRunsAndLeavesAnUnreadableSaveAlone) {
    CPlayerPrefs prefs;  // the run's
    const TempFolder home("orbrail_flow");
    const fs::path good = home / "good";
    fs::create_directories(good);
    std::ostringstream err;
    ASSERT_TRUE(OpenSavedGame(good, err)) << err.str();
    LevelController::SetCurrentLevel(4);
    CloseSavedGame();
    EXPECT_EQ(LevelController::GetCurrentLevel(), 1);  // back on an empty store
    ASSERT_TRUE(OpenSavedGame(good, err));
    EXPECT_EQ(LevelController::GetCurrentLevel(), 4);
    CloseSavedGame();

    const fs::path broken = home / "broken";
    fs::create_directories(broken);
    // Broken twice over: the closing brace is missing and the salt is text.
    std::ofstream(broken / "settings.json") << "{\"prefs_salt\": \"not a number\"";
    std::ostringstream said;
    EXPECT_FALSE(OpenSavedGame(broken, said));
    EXPECT_NE(said.str().find("settings.json"), std::string::npos) << said.str();
    // After a refused open the prefs still take values, and closing must not write them into the
    // folder whose save could not be read.
    LevelController::SetCurrentLevel(7);  // played on, in memory
    CloseSavedGame();
    EXPECT_FALSE(fs::exists(broken / "prefs.db"));
}

TEST(WheelArt, EachFrameMovesTheTread) {
    const art::PictureOptions options;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < art::WHEEL_FRAMES; ++i) {
        const art::Image image =
            art::DrawPicture(std::string(art::WHEEL_FRAME) + std::to_string(i), 16, 32, options);
        ASSERT_FALSE(image.Empty()) << i;
        // Compares with each earlier frame, not just the last, so no two frames of the wheel may
        // look alike.
        for (const auto& other : frames)
            EXPECT_NE(image.rgba, other) << i;
        frames.push_back(image.rgba);
    }
    EXPECT_TRUE(art::DrawPicture(std::string(art::WHEEL_FRAME) + "9", 16, 32, options).Empty());
}

}  // namespace
}  // namespace orbrail

namespace orbrail {
namespace {

TEST_F(WindowFlow, AHoveringMouseTurnsTheCannonAndShowsTheAimLineWithoutFiring) {
    Frames(120);
    BallShooter* shooter = BallShooter::instance.get();
    ASSERT_NE(shooter, nullptr);
    const auto visibleDots = [] {
        int n = 0;
        for (Node* root : Engine::Current().roots())
            for (const SpriteRenderer* s : root->GetComponentsInChildren<SpriteRenderer>())
                n += s->node()->name == "AimDot" && s->visible ? 1 : 0;
        return n;
    };
    // The target lies 2 left of and 3 above the pivot, so the expected unit direction is (-2, 3) /
    // sqrt(13), about (-0.555, 0.832).
    const glm::vec3 target = shooter->pivot()->position() + glm::vec3(-2.0f, 3.0f, 0.0f);
    Input::SetPointerPosition(Camera::main().WorldToScreen(target));
    // The flag is shared and outlives the scene, so the test sets it back to false before it ends.
    HoverAim::MouseInside() = true;
    Frames(2);
    const glm::vec3 expected = glm::normalize(glm::vec3(-2.0f, 3.0f, 0.0f));
    EXPECT_NEAR(shooter->currentDirection.x, expected.x, 1e-3f);
    EXPECT_NEAR(shooter->currentDirection.y, expected.y, 1e-3f);
    EXPECT_GT(visibleDots(), 5);
    const std::vector<Sphere*> marbles = FindObjectsOfType<Sphere>();
    EXPECT_TRUE(std::none_of(marbles.begin(), marbles.end(),
                             [](const Sphere* s) { return s->status == Sphere::Status::Flying; }))
        << "hovering never fires";
    CPlayerPrefs::Current().SetBool(SettingsDialog::AIM_LINE_KEY, false);
    Frames(1);
    EXPECT_EQ(visibleDots(), 0) << "switched off in the settings";
    // Switched on again first, so that the last count is zero because of the mouse and not because
    // of the setting.
    CPlayerPrefs::Current().SetBool(SettingsDialog::AIM_LINE_KEY, true);
    HoverAim::MouseInside() = false;
    Frames(1);
    EXPECT_EQ(visibleDots(), 0) << "no mouse over the window";
}

}  // namespace
}  // namespace orbrail
