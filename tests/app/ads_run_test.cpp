// The sample advertising network in the whole game headless, played by control names in game
// time: a rewarded video from the shop's free-rubies page pays 2 rubies after its countdown
// and nothing when skipped, the banner shows with a dialog, and a scene change shows a loaded
// interstitial that may be closed after 3 s; a video button whose video went meanwhile says
// so, asks for the next one and leaves no reward pending for a later video.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

HeadlessRun PlayAds(const fs::path& dir, const std::string& script, int frames) {
    std::ofstream(dir / "settings.json") << R"({"adLoadDelayMs": 200, "adFillPercent": 100})";
    HeadlessRunOptions o = ScriptedRun(dir, script, frames, 3);
    o.seed = 4;
    return RunHeadless(o);
}

TEST(AdsRun, ShopVideoPaysAfterItsCountdownNotWhenSkippedAndAnInterstitialClosesAfterThreeSeconds) {
    const TempFolder dir("orbrail_ads_run");
    const HeadlessRun run = PlayAds(dir,
                               TapAt(0.2, "home.play") +
                                   // The map's button asked for a video; the shop's shows it.
                                   TapAt(2.0, "map.shop") + TapAt(2.5, "shop.tab.1") +
                                   TapAt(3.0, "shop.video") + KeyAt(3.5, "Escape") +
                                   TapAt(4.0, "ad.skip") +
                                   TapAt(4.5, "shop.close") +
                                   // Closed and opened again, the page asks for the next one.
                                   TapAt(5.5, "map.shop") + TapAt(6.0, "shop.tab.1") +
                                   TapAt(6.5, "shop.close") + TapAt(9.0, "map.shop") +
                                   TapAt(9.5, "shop.tab.1") + TapAt(10.0, "shop.video") +
                                   TapAt(15.5, "shop.close") + TapAt(16.5, "map.home") +
                                   KeyAt(18.0, "Escape") + TapAt(19.8, "ad.close"),
                               60 * 21);
    ASSERT_EQ(run.code, 0) << run.err;
    const int balance = run.At(1.0)["balance"];

    const auto& playing = run.At(3.3);
    EXPECT_EQ(playing["ads"]["showing"], "rewarded");
    EXPECT_EQ(playing["ads"]["countdown"], 5);
    EXPECT_TRUE(HeadlessRun::Shows(playing, "ad.skip"));
    EXPECT_FALSE(HeadlessRun::Shows(playing, "shop.close")) << "the video covers the shop";
    EXPECT_EQ(run.At(4.3)["ads"]["showing"], "none");
    EXPECT_EQ(run.At(4.3)["dialog"]["type"], "Shop") << "the back key under the video left the shop open";
    EXPECT_EQ(run.At(5.4)["balance"], balance) << "a skipped video pays nothing";

    EXPECT_TRUE(run.At(5.7)["ads"]["banner"]) << "a loaded banner shows with a dialog";
    EXPECT_FALSE(run.At(6.9)["ads"]["banner"]) << "and goes with it";

    EXPECT_EQ(run.At(10.3)["ads"]["showing"], "rewarded");
    EXPECT_EQ(run.At(12.3)["ads"]["countdown"], 3) << "counts down in game time";
    EXPECT_EQ(run.At(14.9)["balance"], balance) << "not before the countdown's end";
    const auto& paid = run.At(15.4);
    EXPECT_EQ(paid["ads"]["showing"], "none");
    EXPECT_EQ(paid["balance"], balance + 2);
    EXPECT_EQ(paid["ads"]["awardType"], 0);
    EXPECT_FALSE(HeadlessRun::Shows(paid, "shop.video")) << "the paid button hides";

    // map.home with an interstitial loaded since start-up: it shows as the scene changes.
    const auto& advert = run.At(17.0);
    EXPECT_EQ(advert["ads"]["showing"], "interstitial");
    EXPECT_FALSE(advert["ads"]["interstitialReady"]);
    EXPECT_FALSE(HeadlessRun::Shows(advert, "ad.close")) << "no close button before 3 s";
    EXPECT_TRUE(HeadlessRun::Shows(run.At(19.7), "ad.close"));
    EXPECT_TRUE(run.At(19.7)["dialog"].is_null()) << "the back key under the advert asked nothing";
    EXPECT_EQ(run.At(20.0)["ads"]["showing"], "none");
    EXPECT_EQ(run.At(20.0)["scene"]["name"], "Home");
    // With no configuration document the game's own units serve, each asked for by name (the
    // map's video button asked first).
    const auto& ads = run.At(20.0)["ads"];
    EXPECT_EQ(ads["units"]["rewarded"], "orbrail-sample-rewarded");
    EXPECT_EQ(ads["requested"], (nlohmann::json{"orbrail-sample-rewarded", "orbrail-sample-banner",
                                                 "orbrail-sample-interstitial"}));
}

TEST(AdsRun, AButtonWhoseVideoWentSaysItIsNotReadyAndItsNextVideoPaysItNotTheSkippedOne) {
    const TempFolder dir("orbrail_ads_run_gone");
    const HeadlessRun run = PlayAds(dir,
                               // The map, home and the map again: the video loaded meanwhile,
                               // so the map's button shows.
                               TapAt(0.2, "home.play") + TapAt(1.5, "map.home") +
                                   TapAt(2.5, "home.play") +
                                   // The daily gifts' video takes it, and is skipped: its
                                   // bonus waits for the next paid video.
                                   TapAt(3.5, "map.gift") + TapAt(4.0, "sign.video") +
                                   TapAt(4.5, "ad.skip") + TapAt(5.0, "sign.close") +
                                   TapAt(5.5, "map.video") +
                                   // Opened and closed, the shop's button goes before the map's.
                                   TapAt(6.0, "map.shop") + TapAt(6.5, "shop.close") +
                                   TapAt(7.0, "map.video"),
                               60 * 13);
    ASSERT_EQ(run.code, 0) << run.err;
    const int balance = run.At(3.4)["balance"];
    ASSERT_TRUE(HeadlessRun::Shows(run.At(3.4), "map.video"));
    ASSERT_EQ(run.At(4.3)["ads"]["showing"], "rewarded");
    EXPECT_FALSE(run.At(4.8)["ads"]["videoReady"]);

    const auto& refused = run.At(5.6);
    EXPECT_EQ(refused["ads"]["showing"], "none");
    EXPECT_EQ(refused["toast"], "The video is not ready yet");
    EXPECT_EQ(refused["ads"]["awardType"], 0) << "no reward left pending";
    EXPECT_TRUE(refused["ads"]["videoLoading"]) << "the next video asked for";
    EXPECT_TRUE(run.At(5.9)["ads"]["videoReady"]) << "loaded after the 0.2-s delay";

    EXPECT_EQ(run.At(7.2)["ads"]["showing"], "rewarded") << "the same button plays it now";
    const auto& paid = run.At(12.2);
    EXPECT_EQ(paid["ads"]["showing"], "none");
    EXPECT_EQ(paid["balance"], balance + 2) << "the rubies of the map's button";
    EXPECT_EQ(paid["toast"], "You got 2 free rubies");
    EXPECT_FALSE(HeadlessRun::Shows(paid, "map.video"))
        << "paid through the button: the video that could not play took the waiting "
           "daily-gift bonus with it";
}

TEST(AdsRun, WithoutFillAVideoButtonNeverShowsAndNothingIsPending) {
    const TempFolder dir("orbrail_ads_run_empty");
    std::ofstream(dir / "settings.json") << R"({"adLoadDelayMs": 100, "adFillPercent": 0})";
    HeadlessRunOptions o = ScriptedRun(dir,
                                       TapAt(0.2, "home.play") + TapAt(1.5, "map.home") +
                                           TapAt(2.5, "home.play") + TapAt(3.5, "map.shop") +
                                           TapAt(4.0, "shop.tab.1"),
                                       60 * 5, 3);
    const HeadlessRun run = RunHeadless(o);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(HeadlessRun::Shows(run.At(3.4), "map.video"));
    const auto& shop = run.At(4.4);
    EXPECT_FALSE(HeadlessRun::Shows(shop, "shop.video"));
    EXPECT_FALSE(shop["ads"]["videoReady"]);
    EXPECT_EQ(shop["ads"]["awardType"], 0);
}

}  // namespace
}  // namespace orbrail
