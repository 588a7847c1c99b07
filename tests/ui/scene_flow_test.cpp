/*
 * Runs scene changes through two small scenes and checks what must survive them or stop at them:
 * entry counts, the saved store, the screen fader, presses, run-wide objects, music and the back
 * key. A change without a fade needs only a couple of frames. One with a fade first darkens the
 * screen, loads the scene under the full cover and then clears it, so those tests step frame by
 * frame or wait out the fade.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/input.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "support/engine_test.h"
#include "ui/base_controller.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/first_scene_controller.h"
#include "ui/screen_fader.h"

namespace orbrail {
namespace {

// Scene 0 plays Home music and answers the back key, scene 1 keeps whatever plays.
class SceneFlowTest : public EngineTest {
  protected:
    void SetUp() override {
        store = std::make_shared<MemoryPrefsStore>();
        CPlayerPrefs::Current().SetStore(store);
        // Scene-set fields are in place before the creation step: the node wakes when
        // activated.
        SceneManager::Register(0, [] {
            Node* home = Node::Create("Home");
            home->SetActive(false);
            auto* c = home->AddComponent<BaseController>();
            c->sceneName = "Home";
            c->music = Music::Type::Home;
            home->SetActive(true);
            Node::Create("First")->AddComponent<FirstSceneController>();
            Node::Create("Dialogs")->AddComponent<DialogController>();
        });
        SceneManager::Register(1, [] {
            Node* map = Node::Create("Map");
            map->SetActive(false);
            map->AddComponent<BaseController>()->sceneName = "Map";
            map->SetActive(true);
        });
        // Counts as the first entry to Home and asks for its music, so every test starts from
        // there.
        engine.LoadSceneNow(0);
        Frames(1);
    }
    void TearDown() override { CPlayerPrefs::Current().SetStore(nullptr); }

    std::shared_ptr<MemoryPrefsStore> store;
};

TEST_F(SceneFlowTest, EachEntryIsCountedAndTheStoreIsSavedBeforeTheFirstFrame) {
    for (int i = 0; i < 3; ++i) {
        // From the second round on this loads the scene that is already active, which must count
        // as a new entry.
        CUtils::LoadScene(1, false);
        Frames(2);
    }
    EXPECT_EQ(CUtils::GetNumofEnterScene("Map"), 3);
    EXPECT_EQ(CUtils::GetNumofEnterScene("Home"), 1);
    EXPECT_EQ(FindObjectsOfType<BaseController>().at(0)->numofEnterScene, 3);
    // One start of Home in SetUp and three of Map make 4; further saves are allowed.
    EXPECT_GE(store->SaveCount(), 4) << "one save per scene start";
}

TEST_F(SceneFlowTest, TheFaderCoversTheScreenFromTheFadeOutUntilTheFadeInHasEnded) {
    ScreenFader* fader = ScreenFader::instance.get();
    ASSERT_NE(fader, nullptr);
    EXPECT_FALSE(fader->Covering());
    CUtils::LoadScene(1, true);
    const float start = Time::time();
    float loadedAt = -1.0f;
    float clearAt = -1.0f;
    // Both times stay at -1 until seen. The limit of 120 frames ends the loop if the cover never
    // clears, and the time checks below then fail.
    for (int f = 0; f < 120 && clearAt < 0.0f; ++f) {
        Frames(1);
        if (loadedAt < 0.0f && SceneManager::GetActiveSceneIndex() == 1) loadedAt = Time::time();
        if (!fader->Covering()) {
            clearAt = Time::time();
        } else {
            // Before the load any state will do; after it the fader may no longer be darkening.
            EXPECT_TRUE(loadedAt < 0.0f || fader->state() != ScreenFader::State::FadingOut);
        }
        if (loadedAt < 0.0f) {
            EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 0);
        }
    }
    // Times are only seen at the end of a frame, hence the tolerance of one and a half frames.
    EXPECT_NEAR(loadedAt - start, ScreenFader::DURATION, 1.5f / 60.0f);
    EXPECT_NEAR(clearAt - loadedAt, ScreenFader::DURATION, 1.5f / 60.0f);
    EXPECT_EQ(ScreenFader::instance.get(), fader) << "the fader outlives the load";
}

TEST_F(SceneFlowTest, AChangeAskedForDuringTheFadeInDarkensTheCoverFromWhereItIs) {
    ScreenFader* fader = ScreenFader::instance.get();
    CUtils::LoadScene(1, true);
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        // Stops at the first frame where the cover is visibly thinner but far from clear, so the
        // new request finds a fade-in under way.
        if (fader->state() == ScreenFader::State::FadingIn && fader->alpha() < 0.9f) break;
    }
    ASSERT_EQ(fader->state(), ScreenFader::State::FadingIn);
    ASSERT_EQ(SceneManager::GetActiveSceneIndex(), 1);
    const float asked = fader->alpha();
    ASSERT_GT(asked, 0.5f);
    CUtils::LoadScene(0, true);
    const float start = Time::time();
    float last = asked;
    for (int f = 0; f < 60 && SceneManager::GetActiveSceneIndex() != 0; ++f) {
        Frames(1);
        // A fade-out that began again from a clear screen would drop the alpha here and flash the
        // scene.
        EXPECT_GE(fader->alpha(), last) << "at " << Time::time() - start << " s";
        last = fader->alpha();
    }
    ASSERT_EQ(SceneManager::GetActiveSceneIndex(), 0);
    // With a cover of 0.8, for example, the load comes after 0.2 of DURATION and not after a whole
    // one.
    EXPECT_NEAR(Time::time() - start, (1.0f - asked) * ScreenFader::DURATION, 1.5f / 60.0f)
        << "the rest of the way at the fade's rate";
    Seconds(ScreenFader::DURATION + 0.05f);
    EXPECT_FALSE(fader->Covering());
}

TEST_F(SceneFlowTest, OnceAChangeBeginsNoPressReachesTheSceneBeingLeft) {
    int clicks = 0;
    MakeButton(nullptr, "home.play", "Play", {0.0f, 0.0f}, {2.0f, 1.0f}, 5)->onClick = [&] {
        ++clicks;
    };
    Frames(1);
    // Shows that the button works before the change, so the later silence is due to the fade.
    ASSERT_TRUE(Tap("home.play"));
    EXPECT_EQ(clicks, 1);
    CUtils::LoadScene(1, true);
    Frames(2);
    EXPECT_EQ(FindVisibleButton("home.play"), nullptr) << "covered by the fading screen";
    // Presses the button's centre through the raw pointer, because a tap by name would already
    // fail on the unlisted control.
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, 0.0f, 0.0f}));
    Input::PressPointer();
    Frames(1);
    Input::ReleasePointer();
    Frames(1);
    EXPECT_EQ(clicks, 1) << "a press on the leaving scene's button does nothing";
    Seconds(1.0f);
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 1);
    MakeButton(nullptr, "map.home", "Home", {0.0f, 0.0f}, {2.0f, 1.0f}, 5);
    Frames(1);
    EXPECT_NE(FindVisibleButton("map.home"), nullptr) << "the new scene's controls answer";
}

TEST_F(SceneFlowTest, RunWideObjectsExistOnceAndAreKeptAcrossLoads) {
    Handle<DonotDestroyOnLoad> first = DonotDestroyOnLoad::instance;
    ASSERT_TRUE(first);
    // Makes a second copy of the run-wide objects, and loading scene 0 again runs its first-scene
    // controller once more. In both cases the existing objects must win, so the counts stay at 1.
    Instantiate(RUN_WIDE_TEMPLATE);
    CUtils::LoadScene(0, false);
    Frames(2);
    EXPECT_EQ(DonotDestroyOnLoad::instance.get(), first.get());
    EXPECT_EQ(FindObjectsOfType<DonotDestroyOnLoad>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<ScreenFader>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Music>().size(), 1u);
}

TEST_F(SceneFlowTest, ASceneWithoutMusicKeepsTheTrackThatPlays) {
    // Gives the Home track time to start, so there is something for the next scene to keep.
    Seconds(0.6f);
    auto& audio = dynamic_cast<SilentAudio&>(engine.audio());
    ASSERT_EQ(audio.music, "Home");
    CUtils::LoadScene(1, true);
    Seconds(1.0f);
    EXPECT_EQ(audio.music, "Home");
    // Full volume shows that the change left no music fade behind; the scene's controller has no
    // `music` set.
    EXPECT_FLOAT_EQ(audio.musicVolume, 1.0f);
}

TEST_F(SceneFlowTest, TheBackKeyOpensTheQuitDialogOnlyWhenNoDialogShows) {
    DialogController* dialogs = DialogController::instance.get();
    Input::PressKey("Escape");
    Frames(1);
    ASSERT_TRUE(dialogs->IsDialogShowing(DialogType::QuitGame));
    dialogs->CloseCurrentDialog();
    Frames(1);
    // Only one frame after the close, so this dialog may be stacked while the quit dialog is still
    // hiding. The second back key then meets a showing dialog and must not bring the quit dialog
    // up.
    dialogs->ShowDialog(DialogType::Ok, DialogShow::STACK);
    Input::PressKey("Escape");
    Frames(1);
    EXPECT_FALSE(dialogs->IsDialogShowing(DialogType::QuitGame));
}

}  // namespace
}  // namespace orbrail
