#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/saved_game.h"
#include "app/window_panels.h"
#include "app/window_scene.h"
#include "chain/game_state.h"
#include "level/main_controller.h"
#include "art/picture_art.h"
#include "engine/input.h"
#include "progress/c_player_prefs.h"
#include "progress/level_controller.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

fs::path TempDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("orbrail_flow_" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The level scene as the window plays it, on a save in memory.
class WindowFlow : public EngineTest {
  protected:
    void SetUp() override {
        CPlayerPrefs::SetStore(nullptr);
        LevelChoice choice;
        choice.level = 1;
        ASSERT_EQ(LoadWindowScene(engine, choice, 3), "");
        Frames(2);
    }
    void TearDown() override {
        UnloadWindowScene();
        CPlayerPrefs::SetStore(nullptr);
    }
    static LevelPanels& Panels() {
        auto panels = Engine::Current().FindObjectsOfType<LevelPanels>();
        EXPECT_EQ(panels.size(), 1u);
        return *panels.front();
    }
    static MainController& Main() { return *MainController::instance.get(); }
    void Lose() {
        for (int i = 0; i < MainController::MAX_FALLEN; ++i)
            Main().IncreaseFallingHole();
        Frames(1);
    }
};

TEST_F(WindowFlow, ALossOffersTheReviveThenRetryReloadsTheLevel) {
    Lose();
    ASSERT_EQ(Panels().shown(), LevelPanels::Shown::Revive);
    // The revive for rubies is shown but cannot be pressed yet.
    EXPECT_EQ(Panels().Buttons(), std::vector<std::string>{"No thanks"});
    ASSERT_TRUE(Panels().Press("No thanks"));
    Frames(1);
    ASSERT_EQ(Panels().shown(), LevelPanels::Shown::Complete);
    EXPECT_EQ(Panels().Buttons(), std::vector<std::string>{"Retry"});
    const Handle<MainController> before = MainController::instance;
    ASSERT_TRUE(Panels().Press("Retry"));
    Frames(2);
    EXPECT_FALSE(before);  // the scene was built anew
    ASSERT_TRUE(MainController::instance);
    EXPECT_EQ(Main().status, MainController::Status::Playing);
    EXPECT_EQ(Main().level, 1);
    EXPECT_EQ(Panels().shown(), LevelPanels::Shown::None);
}

TEST_F(WindowFlow, NextAfterAWinOpensTheFollowingLevel) {
    Main().isWin = true;
    Main().OnComplete();
    Frames(1);
    ASSERT_EQ(Panels().shown(), LevelPanels::Shown::Complete);
    EXPECT_EQ(Panels().Buttons(), (std::vector<std::string>{"Retry", "Next"}));
    EXPECT_EQ(LevelController::GetUnlockLevel(), 2);
    ASSERT_TRUE(Panels().Press("Next"));
    Frames(2);
    EXPECT_EQ(LevelController::GetCurrentLevel(), 2);
    ASSERT_TRUE(MainController::instance);
    EXPECT_EQ(Main().level, 2);
    EXPECT_EQ(Main().status, MainController::Status::Playing);
}

TEST_F(WindowFlow, EscapePausesUntilThePanelIsPressed) {
    Input::PressKey("Escape");
    Frames(1);
    Frames(1);
    ASSERT_EQ(Panels().shown(), LevelPanels::Shown::Pause);
    EXPECT_TRUE(GameState::pauseGame);
    ASSERT_TRUE(Panels().Press("Resume"));
    Frames(1);
    EXPECT_FALSE(GameState::pauseGame);
    EXPECT_EQ(Panels().shown(), LevelPanels::Shown::None);
}

TEST(SavedGame, KeepsProgressAcrossRunsAndLeavesAnUnreadableSaveAlone) {
    const fs::path good = TempDir("good");
    std::ostringstream err;
    ASSERT_TRUE(OpenSavedGame(good, err)) << err.str();
    LevelController::SetCurrentLevel(4);
    CloseSavedGame();
    EXPECT_EQ(LevelController::GetCurrentLevel(), 1);  // back on an empty store
    ASSERT_TRUE(OpenSavedGame(good, err));
    EXPECT_EQ(LevelController::GetCurrentLevel(), 4);
    CloseSavedGame();

    const fs::path broken = TempDir("broken");
    std::ofstream(broken / "settings.json") << "{\"prefs_salt\": \"not a number\"";
    std::ostringstream said;
    EXPECT_FALSE(OpenSavedGame(broken, said));
    EXPECT_NE(said.str().find("settings.json"), std::string::npos) << said.str();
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
        for (const auto& other : frames)
            EXPECT_NE(image.rgba, other) << i;
        frames.push_back(image.rgba);
    }
    EXPECT_TRUE(art::DrawPicture(std::string(art::WHEEL_FRAME) + "9", 16, 32, options).Empty());
}

}  // namespace
}  // namespace orbrail
