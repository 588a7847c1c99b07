// Where the toast stands, in the whole game headless: in every dumped frame that shows one,
// its panel overlaps no visible pressable control and lies inside the screen. The cases
// are those where its one fixed place covered what the player needed: the shop's purchase
// and "Not enough rubies" (over the fourth row and "Watch a video"), the daily gifts'
// video bonus (over the last days and the row of buttons) and the social rewards on the
// map (over a level button). The daily gifts' Claim sits in the middle when alone.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

constexpr double NEW_YEAR = 1'798'761'600.0;  // 2027-01-01 00:00 local time

HeadlessRun Play(const fs::path& dir, const std::string& settings, const std::string& script,
                 int frames) {
    std::ofstream(dir / "settings.json") << settings;
    HeadlessRunOptions o = ScriptedRun(dir, script, frames, 1);
    o.seed = 5;
    o.clock = NEW_YEAR;
    return RunHeadless(o);
}

bool Overlaps(const nlohmann::json& a, const nlohmann::json& b) {
    // The members are rounded: a shared edge is no overlap.
    constexpr double SLACK = 0.01;
    const auto apart = [](double c1, double s1, double c2, double s2) {
        return std::abs(c1 - c2) >= (s1 + s2) / 2.0 - SLACK;
    };
    return !apart(a["x"], a["w"], b["x"], b["w"]) && !apart(a["y"], a["h"], b["y"], b["h"]);
}

// Checks every frame of `run` with a toast; returns the messages seen.
std::set<std::string> CheckToasts(const HeadlessRun& run) {
    std::set<std::string> seen;
    for (const auto& f : run.frames) {
        if (f["toast"].is_null()) {
            EXPECT_TRUE(f["toastBox"].is_null()) << "t=" << f["time"];
            continue;
        }
        const std::string message = f["toast"];
        seen.insert(message);
        const auto& box = f["toastBox"];
        EXPECT_TRUE(box.is_object()) << "t=" << f["time"] << " " << message;
        if (!box.is_object()) continue;
        SCOPED_TRACE("t=" + f["time"].dump() + " \"" + message + "\" at " + box.dump());
        EXPECT_LE(box["w"].get<double>(), 9.0);
        EXPECT_LE(std::abs(box["x"].get<double>()) + box["w"].get<double>() / 2.0, 4.5);
        EXPECT_LE(std::abs(box["y"].get<double>()) + box["h"].get<double>() / 2.0, 8.0);
        for (const auto& c : f["controls"])
            EXPECT_FALSE(Overlaps(box, c)) << "covers " << c.dump();
    }
    return seen;
}

const nlohmann::json* ControlIn(const nlohmann::json& frame, const std::string& name) {
    for (const auto& c : frame["controls"])
        if (c["name"] == name) return &c;
    return nullptr;
}

const std::string ADS = R"({"adLoadDelayMs": 200, "adFillPercent": 100})";

TEST(ToastPlaceRun, TheShopsPurchaseAndNotEnoughRubiesCoverNoControl) {
    const TempFolder dir("orbrail_toast_shop");
    // 10 rubies: the bomb pack (+3 Bombs) spends them, the next press finds too few and
    // turns to the free-rubies page with its video button.
    const HeadlessRun run = Play(dir, ADS,
                                 TapAt(0.2, "home.play") + TapAt(2.0, "map.shop") +
                                     TapAt(2.6, "shop.buy.1") + TapAt(3.2, "shop.buy.2"),
                                 60 * 6);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.At(2.9)["toast"], "+3 Bombs");
    const auto& poor = run.At(3.5);
    EXPECT_EQ(poor["toast"], "Not enough rubies, please buy more.");
    EXPECT_TRUE(HeadlessRun::Shows(poor, "shop.video")) << "the free-rubies page";
    EXPECT_EQ(CheckToasts(run),
              (std::set<std::string>{"+3 Bombs", "Not enough rubies, please buy more."}));
}

TEST(ToastPlaceRun, TheDailyGiftsVideoBonusCoversNoControlAndClaimSitsInTheMiddle) {
    const TempFolder dir("orbrail_toast_gift");
    const HeadlessRun run = Play(dir, ADS,
                                 TapAt(0.2, "home.play") + TapAt(2.0, "map.gift") +
                                     TapAt(2.6, "sign.get") + TapAt(3.2, "sign.video"),
                                 60 * 11);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& pair = run.At(2.5);
    const nlohmann::json* claim = ControlIn(pair, "sign.get");
    const nlohmann::json* video = ControlIn(pair, "sign.video");
    ASSERT_TRUE(claim != nullptr && video != nullptr) << pair["controls"];
    EXPECT_NEAR(claim->at("x").get<double>(), -video->at("x").get<double>(), 0.01)
        << "the two either side of the middle";

    const auto& paid = run.At(10.0);
    ASSERT_EQ(paid["dialog"]["type"], "DailyGift");
    EXPECT_FALSE(HeadlessRun::Shows(paid, "sign.video")) << "the bonus was paid";
    claim = ControlIn(paid, "sign.get");
    ASSERT_NE(claim, nullptr);
    EXPECT_NEAR(claim->at("x").get<double>(), 0.0, 0.01) << "alone, Claim sits in the middle";
    EXPECT_TRUE(CheckToasts(run).count("You got 2 free rubies"));
    // Nor does it hide the calendar's days, which lie between its close button and its row
    // of buttons (it sat over days 9 and 10).
    const nlohmann::json* close = ControlIn(paid, "sign.close");
    ASSERT_NE(close, nullptr);
    for (const auto& f : run.frames) {
        if (f["toastBox"].is_null() || f["dialog"]["type"] != "DailyGift") continue;
        const double y = f["toastBox"]["y"], h = f["toastBox"]["h"];
        const double below = claim->at("y").get<double>() - claim->at("h").get<double>() / 2.0;
        const double above = close->at("y").get<double>() + close->at("h").get<double>() / 2.0;
        EXPECT_TRUE(y + h / 2.0 <= below + 0.01 || y - h / 2.0 >= above - 0.01)
            << "t=" << f["time"] << " " << f["toastBox"];
    }
}

TEST(ToastPlaceRun, TheSocialRewardsOnTheMapCoverNoLevelButton) {
    const TempFolder dir("orbrail_toast_social");
    const HeadlessRun run =
        Play(dir, R"({"adFillPercent": 0})",
             TapAt(0.2, "home.play") + TapAt(2.0, "map.social") + TapAt(2.5, "social.login") +
                 TapAt(4.0, "map.share") + TapAt(4.5, "social.post") + TapAt(7.5, "map.invite") +
                 TapAt(8.5, "invite.all") + TapAt(9.0, "invite.send"),
             60 * 13);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::set<std::string> seen = CheckToasts(run);
    EXPECT_TRUE(seen.count("You got 3 free rubies")) << run.At(6.0)["toast"];
    EXPECT_TRUE(seen.count("Invitations sent")) << run.At(10.0)["toast"];
}

}  // namespace
}  // namespace orbrail
