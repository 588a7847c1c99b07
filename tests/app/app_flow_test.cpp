// The whole game without a window: home, map and level scenes on one engine, driven by
// clicking their named controls, on a saved game in memory.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "chain/sphere_controller.h"
#include "engine/audio.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "level/main_controller.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/level_controller.h"
#include "scenes/app_scenes.h"
#include "support/game_scenes.h"
#include "ui/back_key.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"
#include "ui/map_controller.h"
#include "ui/screen_fader.h"

namespace orbrail {
namespace {

// Drives the home, map and level scenes on one engine and judges them by the active scene, the
// saved progress and the nodes on screen. Tests that need earlier progress store it before the map
// is made, then click controls by name and step frames or seconds before checking. The fixture's
// helpers read a level's stars, marker and press state from its button in the live scene, so they
// need the map loaded. The saved game and the scene singletons are the state that the steps of a
// test share.
class AppFlowTest : public GameScenesTest {
  protected:
    void SetUp() override {
        // A new store in memory for each test, so that the progress and settings one test keeps
        // cannot decide the result of another.
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        Analytics::Set(nullptr);
    }
    void TearDown() override { CPlayerPrefs::Current().SetStore(nullptr); }
    // Levels count from 1 and siblings from 0, so level 1 is sibling 0 and level 50 is sibling 49.
    // Null when no button has that place; the helpers below use the result unchecked, so pass them
    // a level that the loaded map has.
    Node* LevelButtonNode(int level) {
        for (LevelButton* b : FindObjectsOfType<LevelButton>(true))
            if (b->node()->siblingIndex() + 1 == level) return b->node();
        return nullptr;
    }
    int StarsShown(int level) {
        const LevelButton* b = LevelButtonNode(level)->GetComponent<LevelButton>();
        // The star group's own flag comes first: with the group hidden the level shows 0 stars,
        // whatever the flags of the three star nodes say.
        if (!b->stars->activeSelf()) return 0;
        // Each flag adds 0 or 1, so the sum runs from 0 to 3.
        return b->star1->activeSelf() + b->star2->activeSelf() + b->star3->activeSelf();
    }
    bool HasMarker(int level) { return LevelButtonNode(level)->FindChild("Marker") != nullptr; }
    bool Pressable(int level) { return LevelButtonNode(level)->GetComponent<Button>()->interactable(); }
    float AvatarToButton(int level) {
        const glm::vec3 a = MyAvatar::instance->node()->position();
        const glm::vec3 b = LevelButtonNode(level)->position();
        // The avatar's place is 1.15 units to the right of the button's centre, and depth is left
        // out. With the button at (2, 3) an avatar at (3.15, 3) gives 0, while one standing on the
        // button itself gives 1.15.
        return glm::length(glm::vec2(a - b) - glm::vec2(1.15f, 0.0f));
    }
};

TEST_F(AppFlowTest, HomePlayOpensTheMapAndALevelButtonItsLevelThroughTheFader) {
    Start();
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::HOME_SCENE);
    Click("home.play");
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::MAP_SCENE);
    EXPECT_EQ(dynamic_cast<SilentAudio&>(engine->audio()).music, "Home");
    Click("map.level.1");
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::LEVEL_SCENE);
    EXPECT_EQ(LevelController::GetCurrentLevel(), 1);
    EXPECT_FALSE(ScreenFader::instance->Covering());
    // One entry for each scene passed through: the fader's scene change must not count an entry
    // twice.
    EXPECT_EQ(CUtils::GetNumofEnterScene("Map"), 1);
    EXPECT_EQ(CUtils::GetNumofEnterScene("Level"), 1);
}

TEST_F(AppFlowTest, AFreshMapHasOnlyLevelOneOpenWithTheMarkerAndTheAvatarStandingThere) {
    Start(CUtils::MAP_SCENE);
    EXPECT_TRUE(Pressable(1));
    EXPECT_FALSE(Pressable(2));
    EXPECT_FALSE(Pressable(50));
    EXPECT_TRUE(HasMarker(1));
    EXPECT_FALSE(HasMarker(2));
    for (int level : {1, 2, 30}) EXPECT_EQ(StarsShown(level), 0);
    EXPECT_FALSE(MyAvatar::instance->walking);
    EXPECT_LT(AvatarToButton(1), 1e-3f);
    EXPECT_NE(FindVisibleButton("map.level.1"), nullptr) << "the map opens at the next level";
    // A locked level does nothing when clicked.
    FindVisibleButton("map.level.2")->Click();
    // Time enough for a scene change to show, had the click started one.
    Seconds(1.0f);
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::MAP_SCENE);
}

TEST_F(AppFlowTest, TheMapsFirstDrawnFrameAlreadyShowsLockedLevelsAsNotPressable) {
    // Levels 1 to 3 are open, the mark itself included, and level 4 is the first locked one.
    LevelController::SetUnlockLevel(3);
    LevelController::SetNumStar(1, 2);
    Start();
    FindVisibleButton("home.play")->Click();
    // Steps single frames and stops at the first one with the map active, since later frames would
    // hide a late setting of the buttons. After 120 frames without the map the loop gives up and
    // the assertion below fails.
    for (int f = 0; f < 120 && SceneManager::GetActiveSceneIndex() != CUtils::MAP_SCENE; ++f)
        Frames(1);
    // The frame that built the map has been drawn (and snapshot), before any start ran.
    ASSERT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::MAP_SCENE);
    int locked = 0;
    for (const Button* b : VisibleButtons()) {
        const std::string& name = b->controlName;
        if (name.rfind("map.level.", 0) != 0) continue;
        // The prefix "map.level." has 10 characters, so "map.level.12" leaves "12".
        const int level = std::stoi(name.substr(10));
        EXPECT_EQ(b->interactable(), level <= 3) << name;
        locked += level > 3 ? 1 : 0;
    }
    // Without this count the loop would also pass with only open levels in view, where nothing
    // locked was tested.
    EXPECT_GT(locked, 0) << "locked levels are in view";
    EXPECT_EQ(StarsShown(1), 2);
    EXPECT_EQ(StarsShown(3), 0);
}

TEST_F(AppFlowTest, AWonLevelShowsItsStarsAndTheAvatarWalksToTheNextLevelOnce) {
    // The unlock mark is 2 while no moved level is stored, and this difference is what sends the
    // avatar walking from level 1 to level 2.
    LevelController::SetUnlockLevel(2);
    LevelController::SetNumStar(1, 2);
    Start(CUtils::MAP_SCENE);
    EXPECT_EQ(StarsShown(1), 2);
    EXPECT_TRUE(HasMarker(2));
    EXPECT_FALSE(HasMarker(1));
    EXPECT_TRUE(MyAvatar::instance->walking);
    EXPECT_EQ(LevelController::GetMovedLevel(), 2) << "stored at the start of the walk";
    Seconds(1.5f);
    // Part of the way, 1.5 s into the walk, it must be clear of both ends; by 3.1 s in all it must
    // have arrived.
    EXPECT_GT(AvatarToButton(2), 0.05f);
    EXPECT_GT(AvatarToButton(1), 0.05f);
    Seconds(1.6f);
    EXPECT_FALSE(MyAvatar::instance->walking);
    EXPECT_LT(AvatarToButton(2), 1e-3f);
    CUtils::LoadScene(CUtils::MAP_SCENE, false);
    Frames(2);
    EXPECT_FALSE(MyAvatar::instance->walking) << "the next visit shows it standing";
    EXPECT_LT(AvatarToButton(2), 1e-3f);
}

TEST_F(AppFlowTest, AfterTheLastLevelEveryButtonShowsItsStarsAndNoneTheMarker) {
    // 51 is one past the last button, so no button is the next level to play and the avatar has to
    // stay at level 50.
    LevelController::SetUnlockLevel(51);
    LevelController::SetMovedLevel(51);
    // Gives 1 to 3 stars in turn: level 3 gets 1, level 4 gets 2 and level 50 gets 3. Neighbours
    // differ, so a count shown on the wrong button is noticed.
    for (int level = 1; level <= 50; ++level) LevelController::SetNumStar(level, 1 + level % 3);
    Start(CUtils::MAP_SCENE);
    for (int level = 1; level <= 50; ++level) {
        EXPECT_EQ(StarsShown(level), 1 + level % 3) << level;
        EXPECT_FALSE(HasMarker(level)) << level;
    }
    EXPECT_LT(AvatarToButton(50), 1e-3f);
    EXPECT_NE(FindVisibleButton("map.level.50"), nullptr);
}

TEST_F(AppFlowTest, TheMapScrollsByKeysAndWheelWithinItsEnds) {
    Start(CUtils::MAP_SCENE);
    MapController* map = MapController::instance.get();
    const float bottom = map->Scroll();
    EXPECT_FLOAT_EQ(bottom, 0.0f) << "level 1 sits at the bottom";
    Input::ScrollWheel(2.0f);
    Frames(1);
    EXPECT_NEAR(map->Scroll(), -2.0f * MapController::WHEEL_STEP, 1e-4f) << "up shows higher levels";
    Input::PressKey("End");
    Frames(1);
    // The scroll is 0 at the bottom and falls as higher levels come into view, so the top end is
    // the view's height less the content's. A view of 10 over content of 60 would end at -50.
    const float top = 2.0f * (map_scene::VIEW_HEIGHT / 2.0f) - map_scene::ContentHeight();
    EXPECT_NEAR(map->Scroll(), top, 1e-4f);
    EXPECT_NE(FindVisibleButton("map.level.50"), nullptr);
    Input::PressKey("PageUp");
    Frames(1);
    EXPECT_NEAR(map->Scroll(), top, 1e-4f) << "held at the top";
    Input::PressKey("PageDown");
    Frames(1);
    // Down is towards 0, so a page down adds its share of the view's height to the top value.
    EXPECT_NEAR(map->Scroll(), top + map_scene::VIEW_HEIGHT * MapController::PAGE_FRACTION, 1e-4f);
    Input::PressKey("Home");
    Frames(1);
    EXPECT_FLOAT_EQ(map->Scroll(), 0.0f);
    Input::PressKey("Down");
    Frames(1);
    EXPECT_FLOAT_EQ(map->Scroll(), 0.0f) << "held at the bottom";

    // A panel over every screen (an advert, a social network's panel) takes the keys and
    // the wheel, as a dialog does.
    auto panel = std::make_shared<bool>(true);
    // The test's function holds the flag by shared pointer, so it reads the current value at each
    // call and the flag outlives this scope if the function is kept.
    AddBackKeyCover([panel] { return *panel; });
    Input::ScrollWheel(2.0f);
    Input::PressKey("End");
    Frames(1);
    EXPECT_FLOAT_EQ(map->Scroll(), 0.0f) << "under the panel";
    *panel = false;
    // The same key moves the map once the flag is false, which shows that the panel was what held
    // it.
    Input::PressKey("End");
    Frames(1);
    EXPECT_NEAR(map->Scroll(), top, 1e-4f) << "once it has gone";
}

// Scrolled to the bottom, as the map opens on a new game, level 1's button stands clear of
// the buttons under the map (log in, share, the video for rubies, the daily gifts).
TEST_F(AppFlowTest, AtTheBottomLevelOnesButtonTouchesNoButtonUnderTheMap) {
    Start(CUtils::MAP_SCENE);
    Frames(2);
    ASSERT_FLOAT_EQ(MapController::instance->Scroll(), 0.0f);
    const Button* level1 = FindVisibleButton("map.level.1");
    ASSERT_NE(level1, nullptr);
    const ControlRect one = RectOf(*level1);
    int under = 0;
    for (const Button* b : VisibleButtons()) {
        if (b->controlName.rfind("map.level.", 0) == 0) continue;
        const ControlRect other = RectOf(*b);
        // Centres above the middle of the screen are left out; only the lower half can meet level
        // 1's button here.
        if (other.centre.y > 0.0f) continue;  // the top bar
        ++under;
        // On each axis, the distance between centres less half of both sizes: 3 apart with sizes 2
        // and 1 leaves 1.5, and a negative value means overlap on that axis. Two rectangles are
        // apart when either axis has a gap, hence the larger of the two below.
        const glm::vec2 gap = glm::abs(one.centre - other.centre) - (one.size + other.size) / 2.0f;
        EXPECT_GT(std::max(gap.x, gap.y), 0.1f) << b->controlName;
    }
    EXPECT_GE(under, 3) << "log in, share and the gifts at least";
}

TEST_F(AppFlowTest, SettingsApplyAtOnceAndAreKeptInTheSave) {
    Start();
    Seconds(0.6f);
    auto& audio = dynamic_cast<SilentAudio&>(engine->audio());
    ASSERT_EQ(audio.music, "Home");
    FindVisibleButton("home.settings")->Click();
    Frames(1);
    ASSERT_NE(FindVisibleButton("settings.music"), nullptr);
    FindVisibleButton("settings.music")->Click();
    // No frame runs between the click and this check, so the click itself must stop the music.
    EXPECT_FALSE(audio.IsMusicPlaying()) << "off at once";
    FindVisibleButton("settings.sound")->Click();
    EXPECT_TRUE(audio.effectsMuted());
    FindVisibleButton("settings.symbols")->Click();
    // The default passed is true, so a false answer can come only from a stored value.
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("music_enabled", true));
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("sound_enabled", true));
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("colour_symbols", true));
    // Music is switched twice and ends on, sound once and ends off, so the new run below must
    // restore two different values.
    FindVisibleButton("settings.music")->Click();
    Seconds(0.6f);
    EXPECT_EQ(audio.music, "Home") << "back on after the fade";
    FindVisibleButton("settings.close")->Click();
    Frames(1);
    EXPECT_EQ(FindVisibleButton("settings.music"), nullptr);
    // A new run reads the kept settings: the switches show them, effects stay muted.
    Start();
    EXPECT_TRUE(dynamic_cast<SilentAudio&>(engine->audio()).effectsMuted());
    FindVisibleButton("home.settings")->Click();
    Frames(1);
    EXPECT_FALSE(dynamic_cast<Toggle*>(FindVisibleButton("settings.sound"))->isOn());
    EXPECT_TRUE(dynamic_cast<Toggle*>(FindVisibleButton("settings.music"))->isOn());
}

TEST_F(AppFlowTest, EscapeOnTheMapOffersToQuitOnlyWithoutAnOpenDialog) {
    Start(CUtils::MAP_SCENE);
    Input::PressKey("Escape");
    Frames(1);
    EXPECT_TRUE(DialogController::instance->IsDialogShowing(DialogType::QuitGame));
    // Closed first, so that the second Escape meets the settings dialog alone.
    DialogController::instance->CloseCurrentDialog();
    FindVisibleButton("map.settings")->Click();
    Frames(1);
    Input::PressKey("Escape");
    Frames(1);
    EXPECT_FALSE(DialogController::instance->IsDialogShowing(DialogType::QuitGame));
}

TEST_F(AppFlowTest, APausedLevelGoesBackToTheMapAndAWonLevelsNextOpensTheFollowingOne) {
    Start(CUtils::MAP_SCENE);
    Click("map.level.1");
    ASSERT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::LEVEL_SCENE);
    Click("level.pause");
    Click("pause.menu");
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::MAP_SCENE);
    EXPECT_FALSE(ScreenFader::instance->Covering());

    Click("map.level.1");
    // Starts the win directly instead of playing the level; the 4 s leave time for the completion
    // dialog to appear.
    MainController::instance->ScheduleWin();
    Seconds(4.0f);
    ASSERT_NE(FindVisibleButton("complete.next"), nullptr);
    EXPECT_EQ(LevelController::GetUnlockLevel(), 2);
    Click("complete.next");
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), CUtils::LEVEL_SCENE);
    EXPECT_EQ(LevelController::GetCurrentLevel(), 2);
    // The stored choice and the running level's controller must agree, not just the stored number.
    EXPECT_EQ(MainController::instance->level, 2);
    // The entries are the first visit, the return after the pause and the next level, 3 in all.
    EXPECT_EQ(CUtils::GetNumofEnterScene("Level"), 3) << "a level reload is a new entry";
}

}  // namespace
}  // namespace orbrail
