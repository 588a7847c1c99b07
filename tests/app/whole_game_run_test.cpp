// The whole game headless, as `orbrail --headless` without a level runs it: a script walks
// home -> map -> level by control names on a saved game in a data folder, and a second run
// on the same folder finds what the first one changed.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

HeadlessRun PlayWholeGame(const fs::path& dataDir, const std::string& script, int frames) {
    HeadlessRunOptions o = ScriptedRun(dataDir, script, frames);
    o.seed = 4;
    return RunHeadless(o);
}

TEST(WholeGameRun, AScriptWalksHomeMapAndLevelAndTheNextRunKeepsWhatItChanged) {
    const TempFolder dir("orbrail_whole_game_run");
    const HeadlessRun first = PlayWholeGame(dir,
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
        for (const auto& s : f["sounds"]) sounds.insert(s.get<std::string>());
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

}  // namespace
}  // namespace orbrail
