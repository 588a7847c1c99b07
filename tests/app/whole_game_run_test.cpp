// The whole game headless, as `orbrail --headless` without a level runs it: a script walks
// home -> map -> level by control names on a saved game in a data folder, and a second run
// on the same folder finds what the first one changed.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/screenshot_command.h"
#include "support/headless_run.h"
#include "support/quota_vfs.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// The fixed seed lets a script repeat its run on an equal save. Calls given the same data folder
// share its saved game.
HeadlessRun PlayWholeGame(const fs::path& dataDir, const std::string& script, int frames) {
    HeadlessRunOptions o = ScriptedRun(dataDir, script, frames);
    o.seed = 4;
    return RunHeadless(o);
}

TEST(WholeGameRun, AScriptWalksHomeMapAndLevelAndTheNextRunKeepsWhatItChanged) {
    const TempFolder dir("orbrail_whole_game_run");
    const HeadlessRun first =
        PlayWholeGame(dir,
                      "{\"t\":0.2,\"do\":\"tap\",\"control\":\"home.settings\"}\n"
                      "{\"t\":0.4,\"do\":\"tap\",\"control\":\"settings.music\"}\n"
                      "{\"t\":0.6,\"do\":\"tap\",\"control\":\"settings.close\"}\n"
                      "{\"t\":0.8,\"do\":\"tap\",\"control\":\"home.play\"}\n"
                      "{\"t\":2.0,\"do\":\"tap\",\"control\":\"map.level.1\"}\n",
                      240);
    ASSERT_EQ(first.code, 0) << first.err;
    std::vector<std::string> scenes;
    std::set<std::string> faderStates, sounds;
    for (const auto& f : first.frames) {
        const std::string name = f["scene"]["name"];
        if (scenes.empty() || scenes.back() != name) scenes.push_back(name);
        faderStates.insert(f["fader"]["state"].get<std::string>());
        for (const auto& s : f["sounds"])
            sounds.insert(s.get<std::string>());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Home", "Map", "Level"}));
    EXPECT_TRUE(faderStates.count("fadingOut") && faderStates.count("fadingIn"));
    EXPECT_TRUE(sounds.count("Button")) << "the clicks are played";
    EXPECT_EQ(first.frames.back()["music"]["playing"], false) << "music was switched off";
    EXPECT_EQ(first.summary["scene"], "Level");

    const HeadlessRun second = PlayWholeGame(dir, "", 60);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.frames.back()["scene"]["name"], "Home");
    EXPECT_EQ(second.frames.back()["music"]["playing"], false) << "the setting was kept";
}

// A run whose last commit is refused (the disk filled after the save was opened) says so,
// naming the data folder, and ends with its own exit code rather than 0.
TEST(WholeGameRun, ARefusedLastCommitIsToldAndEndsTheRunWithItsCode) {
    const TempFolder dir("orbrail_whole_game_unsaved");
    ASSERT_EQ(PlayWholeGame(dir, "", 10).code, 0);
    const fs::path file = dir / "prefs.db";
    // Room for the file and its shared memory, not for one page of the log.
    const QuotaVfs full(static_cast<sqlite3_int64>(fs::file_size(file)) + 32768 + 1000);
    const HeadlessRun run = PlayWholeGame(dir, "", 30);
    EXPECT_EQ(run.code, 4) << run.err;
    EXPECT_NE(
        run.err.find(dir.path().string() + ": the last changes of this run could not be saved"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(run.summary.is_null()) << "the run itself is told as ever";
}

// A screenshot of the whole game ends the same way: the picture is made, and the refused
// last commit is told with the same code.
TEST(WholeGameRun, AScreenshotWhoseLastCommitIsRefusedSaysSo) {
    const TempFolder dir("orbrail_screenshot_unsaved");
    ASSERT_EQ(PlayWholeGame(dir, "", 10).code, 0);
    const fs::path file = dir / "prefs.db";
    const QuotaVfs full(static_cast<sqlite3_int64>(fs::file_size(file)) + 32768 + 1000);
    ScreenshotOptions o;
    o.out = dir / "shot.png";
    o.at = 0.5;
    o.seed = 4;
    o.dataDir = dir.path();
    std::ostringstream err;
    EXPECT_EQ(RunScreenshot(o, err), 4) << err.str();
    EXPECT_NE(
        err.str().find(dir.path().string() + ": the last changes of this run could not be saved"),
        std::string::npos)
        << err.str();
    EXPECT_TRUE(fs::exists(o.out));
}

TEST(WholeGameRun, NothingBeneathAMapDialogTakesATapTheTopBarIncluded) {
    const TempFolder dir("orbrail_whole_game_run_covered");
    // The map's own controls, where the map draws them (checked against the first map frame).
    const struct {
        const char* name;
        double x, y;
    } beneath[] = {{"map.home", -3.35, 7.3},    {"map.settings", -1.05, 7.3},
                   {"map.shop", 3.35, 7.3},     {"map.gift", 3.45, -7.3},
                   {"map.social", -0.55, -7.3}, {"map.share", 1.5, -7.3}};
    std::string script = TapAt(0.2, "home.play");
    const char* opens[] = {"map.settings", "map.shop", "map.gift"};
    const char* closes[] = {"settings.close", "shop.close", "sign.close"};
    double t = 1.5;
    for (int d = 0; d < 3; ++d) {
        script += TapAt(t, opens[d]);
        t += 0.8;
        for (const auto& b : beneath) {
            script += PressAt(t, b.x, b.y);
            t += 0.3;
        }
        script += TapAt(t, closes[d]);
        t += 0.8;
    }
    const HeadlessRun run = PlayWholeGame(dir, script, static_cast<int>(t * 60) + 30);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& map = run.At(1.4);
    for (const auto& b : beneath) {
        bool found = false;
        for (const auto& c : map["controls"])
            if (c["name"] == b.name) {
                found = true;
                EXPECT_NEAR(c["x"].get<double>(), b.x, 0.05) << b.name;
                EXPECT_NEAR(c["y"].get<double>(), b.y, 0.05) << b.name;
            }
        EXPECT_TRUE(found) << b.name;
    }
    const char* types[] = {"Settings", "Shop", "DailyGift"};
    for (int d = 0; d < 3; ++d) {
        const double open = 1.5 + d * (0.8 + 0.3 * 6 + 0.8);
        for (double at = open + 0.7; at < open + 0.8 + 0.3 * 6; at += 0.3) {
            SCOPED_TRACE(std::string(types[d]) + " at " + std::to_string(at));
            const auto& f = run.At(at);
            EXPECT_EQ(f["scene"]["name"], "Map");
            ASSERT_EQ(f["dialogs"].size(), 1u) << f["dialogs"];
            EXPECT_EQ(f["dialogs"][0]["type"], types[d]);
            EXPECT_TRUE(f["overlay"]);
            EXPECT_EQ(f["social"]["panel"], "none");
            EXPECT_TRUE(f["opened"].empty()) << f["opened"];
        }
    }
    EXPECT_TRUE(run.summary["scene"] == "Map");
}

}  // namespace
}  // namespace orbrail
