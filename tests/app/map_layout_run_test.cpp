// The map's layout in the whole game headless, read from the snapshot: the row of buttons
// under the map shares one centre line and height, keeps clear of the screen's edges and
// keeps its places when the video button hides; the player's marble stands clear of every
// level button at each level it can stand at; the gift button's badge shows exactly while a
// claim is possible, and otherwise the wait for the next gift is told.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/prefs_command.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The design area: 9 × 16 world units centred on the origin.
constexpr double HALF_W = 4.5, HALF_H = 8.0;

struct Box {
    double x, y, w, h;
};
Box BoxOf(const json& j) {
    return {j["x"].get<double>(), j["y"].get<double>(), j["w"].get<double>(), j["h"].get<double>()};
}
bool Overlap(const Box& a, const Box& b) {
    return std::abs(a.x - b.x) < (a.w + b.w) / 2.0 && std::abs(a.y - b.y) < (a.h + b.h) / 2.0;
}

// The row's controls shown in `frame`, by name.
std::map<std::string, Box> RowControls(const json& frame) {
    std::map<std::string, Box> row;
    for (const auto& c : frame["controls"]) {
        const std::string name = c["name"];
        if (name == "map.video" || name == "map.social" || name == "map.invite" ||
            name == "map.share" || name == "map.gift")
            row[name] = BoxOf(c);
    }
    return row;
}

TEST(MapLayoutRun, TheBottomRowIsOneLineClearOfTheEdgesAndKeepsItsPlacesWhenTheVideoGoes) {
    const TempFolder dir("orbrail_map_row");
    std::ofstream(fs::path(dir) / "settings.json")
        << R"({"adLoadDelayMs": 200, "adFillPercent": 100})";
    // The map, home and the map again: the video loaded meanwhile, so its button shows; the
    // video watched to its end pays, and the button hides.
    HeadlessRunOptions o = ScriptedRun(dir,
                                       TapAt(0.2, "home.play") + TapAt(1.5, "map.home") +
                                           TapAt(2.5, "home.play") + TapAt(4.0, "map.video"),
                                       60 * 12, 6);
    o.seed = 4;
    const HeadlessRun run = RunHeadless(o);
    ASSERT_EQ(run.code, 0) << run.err;
    const json& with = run.At(3.8);
    const json& without = run.At(11.5);
    ASSERT_TRUE(HeadlessRun::Shows(with, "map.video"));
    ASSERT_FALSE(HeadlessRun::Shows(without, "map.video")) << "paid: the button hides";
    ASSERT_EQ(without["scene"]["name"], "Map");

    const auto full = RowControls(with);
    ASSERT_EQ(full.size(), 4u) << with["controls"].dump();
    const Box& first = full.begin()->second;
    for (const auto& [name, b] : full) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(b.y, first.y, 1e-3) << "one centre line";
        EXPECT_NEAR(b.h, first.h, 1e-3) << "one height";
        EXPECT_GE(b.x - b.w / 2.0, -HALF_W + 0.1);
        EXPECT_LE(b.x + b.w / 2.0, HALF_W - 0.1);
        EXPECT_GE(b.y - b.h / 2.0, -HALF_H + 0.1);
        for (const auto& [other, c] : full) {
            if (other != name) {
                EXPECT_FALSE(Overlap(b, c)) << other;
            }
        }
    }
    const auto rest = RowControls(without);
    EXPECT_EQ(rest.size(), 3u) << without["controls"].dump();
    for (const auto& [name, b] : rest) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(full.contains(name));
        EXPECT_NEAR(b.x, full.at(name).x, 1e-3) << "nothing moves into the empty slot";
        EXPECT_NEAR(b.y, full.at(name).y, 1e-3);
        EXPECT_NEAR(b.w, full.at(name).w, 1e-3);
    }
}

TEST(MapLayoutRun, ThePlayersMarbleStandsClearOfEveryLevelButtonAtEachLevel) {
    const TempFolder dir("orbrail_map_avatar");
    {
        // Rated already: the rating question, asked on the map every few levels, stays away.
        std::ostringstream out, err;
        ASSERT_EQ(RunPrefs({"set", "rate_game", "1", ""}, dir, out, err), 0) << err.str();
    }
    for (int level = 1; level <= 50; ++level) {
        SCOPED_TRACE("unlocked level " + std::to_string(level));
        std::ostringstream out, err;
        DevArgs dev;
        dev.unlockLevel = level;
        ASSERT_EQ(RunDev(dev, dir, out, err), 0) << err.str();
        // The marble walks from the last level it stood at for 3 s; it rests by 5 s.
        const HeadlessRun run = RunHeadless(ScriptedRun(dir, TapAt(0.2, "home.play"), 330, 30));
        ASSERT_EQ(run.code, 0) << run.err;
        const json& last = run.frames.back();
        ASSERT_EQ(last["scene"]["name"], "Map");
        ASSERT_TRUE(last["dialog"].is_null()) << last["dialog"].dump();
        const json& avatar = last["map"]["avatar"];
        ASSERT_TRUE(avatar.is_object());
        EXPECT_FALSE(avatar["walking"]);
        const Box marble = BoxOf(avatar);
        EXPECT_GE(marble.x - marble.w / 2.0, -HALF_W);
        EXPECT_LE(marble.x + marble.w / 2.0, HALF_W);
        bool ownShown = false;
        for (const auto& c : last["controls"]) {
            const std::string name = c["name"];
            if (name.rfind("map.", 0) != 0) continue;
            if (name == "map.level." + std::to_string(level)) ownShown = true;
            EXPECT_FALSE(Overlap(marble, BoxOf(c))) << name << " under " << avatar.dump();
        }
        EXPECT_TRUE(ownShown) << "its own level's button is in view";
    }
}

TEST(MapLayoutRun, TheGiftBadgeShowsExactlyWhileAClaimIsPossible) {
    const TempFolder dir("orbrail_map_badge");
    const double newYear = 1798761600.0;  // 2027-01-01 00:00 local time
    HeadlessRunOptions o = ScriptedRun(dir, R"({"t":0.2,"do":"tap","control":"home.play"}
{"t":2.0,"do":"tap","control":"map.gift"}
{"t":2.5,"do":"tap","control":"sign.get"}
{"t":3.0,"do":"tap","control":"sign.close"}
{"t":4.0,"do":"advanceClock","seconds":86400}
{"t":6.0,"do":"advanceClock","seconds":86399}
{"t":8.0,"do":"advanceClock","seconds":1}
{"t":10.0,"do":"tap","control":"map.gift"}
{"t":10.5,"do":"tap","control":"sign.get"}
{"t":11.0,"do":"tap","control":"sign.close"}
)",
                                       60 * 12, 3);
    o.clock = newYear;
    const HeadlessRun run = RunHeadless(o);
    ASSERT_EQ(run.code, 0) << run.err;
    const struct {
        double t;
        int signDays;
        bool badge;
        const char* next;  // null: no line
    } expected[] = {
        {1.9, 0, true, nullptr},                // a fresh game: day 1 waits
        {3.3, 1, false, "Next gift in 48 h"},   // claimed: the line at once, no badge
        {5.5, 1, false, "Next gift in 24 h"},   // one day on, seen within a second
        {7.5, 1, false, "Next gift in 1 min"},  // a second short of two whole days
        {9.5, 1, true, nullptr},                // two whole days: day 2 waits
        {11.5, 2, false, "Next gift in 48 h"},  // claimed again
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.t);
        const json& f = run.At(e.t);
        ASSERT_EQ(f["scene"]["name"], "Map");
        EXPECT_EQ(f["signDays"], e.signDays);
        const json& gift = f["map"]["gift"];
        EXPECT_EQ(gift["badge"], e.badge);
        EXPECT_EQ(gift["ready"], e.badge);
        if (e.next == nullptr)
            EXPECT_TRUE(gift["next"].is_null()) << gift.dump();
        else
            EXPECT_EQ(gift["next"], e.next);
    }

    // A later run on the same saved game, a day after the second claim: told at once.
    HeadlessRunOptions later = ScriptedRun(dir, TapAt(0.2, "home.play"), 120, 3);
    later.clock = newYear + 3 * 86400.0;
    const HeadlessRun next = RunHeadless(later);
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(next.frames.back()["map"]["gift"]["next"], "Next gift in 24 h");
    EXPECT_FALSE(next.frames.back()["map"]["gift"]["badge"]);
}

}  // namespace
}  // namespace orbrail
