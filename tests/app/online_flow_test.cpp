// The rating prompt and the quit dialog of the whole game headless, with the online services
// set up as a run sets them up (no service configured: nothing is requested).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "platform/analytics.h"
#include "platform/game_run.h"
#include "platform/prefs_store.h"
#include "platform/url_opener.h"
#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"
#include "progress/level_controller.h"
#include "scenes/app_scenes.h"
#include "services/online_services.h"
#include "services/service_settings.h"
#include "support/game_scenes.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"

namespace orbrail {
namespace {

class OnlineFlowTest : public GameScenesTest {
  protected:
    // The test's run, kept across engines as a whole game's is: its hooks are filled before
    // the first engine is made.
    GameRun run;
    GameRun::Scope inRun{run};

    void SetUp() override {
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        Analytics::Set(nullptr);
        WallClock::Set(1'800'000'000.0);
        SetUpOnlineServices({});
        opener = std::make_shared<RecordingUrlOpener>();
        UrlOpener::SetCurrent(opener);
    }
    void TearDown() override {
        engine.reset();
        TearDownOnlineServices();
        CPlayerPrefs::Current().SetStore(nullptr);
        WallClock::UseSystem();
    }
    // A fresh start of the game straight onto the map.
    void StartOnMap() {
        Start(CUtils::HOME_SCENE);
        CUtils::LoadScene(CUtils::MAP_SCENE, false);
        engine->Run(60);
    }
    bool RateShows() const {
        const DialogController* d = DialogController::instance.get();
        return d != nullptr && d->IsDialogShowing(DialogType::Rate);
    }

    std::shared_ptr<RecordingUrlOpener> opener;
};

TEST_F(OnlineFlowTest, TheMapAsksAtTheUnlockMarks) {
    for (const auto& [level, asks] : {std::pair{5, false}, {6, true}, {7, false}, {9, false},
                                      {10, true}, {15, true}}) {
        // All levels run on one saved game in rising order, and the prompt is never answered, so
        // no refusal can hold back a later mark.
        LevelController::SetUnlockLevel(level);
        StartOnMap();
        EXPECT_EQ(RateShows(), asks) << "unlock level " << level;
    }
}

TEST_F(OnlineFlowTest, LaterWaitsHalfAnHourAndRateEndsTheAsking) {
    LevelController::SetUnlockLevel(6);
    StartOnMap();
    ASSERT_TRUE(RateShows());
    Click("rate.no");
    EXPECT_TRUE(opener->TakeOpened().empty());
    // 1799 s is one second short of half an hour; the 2 s added below make 1801, just past it.
    WallClock::Advance(1799);
    StartOnMap();
    EXPECT_FALSE(RateShows());
    WallClock::Advance(2);
    StartOnMap();
    ASSERT_TRUE(RateShows());
    Click("rate.yes");
    EXPECT_EQ(opener->TakeOpened(),
              std::vector<std::string>{ServiceSettings::Current().GameStorePage()});
    // Over 27 hours, far beyond the half hour, so it is the rating and not the wait that keeps the
    // prompt away.
    WallClock::Advance(100000);
    StartOnMap();
    EXPECT_FALSE(RateShows());
}

TEST_F(OnlineFlowTest, WithoutPromotionsTheHomeQuitButtonShowsThePlainQuitDialog) {
    StartOnMap();
    CUtils::LoadScene(CUtils::HOME_SCENE, false);
    engine->Run(30);
    Click("home.quit");
    const DialogController* d = DialogController::instance.get();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsDialogShowing(DialogType::QuitGame));
    EXPECT_NE(FindVisibleButton("quit.yes"), nullptr);
}

}  // namespace
}  // namespace orbrail
