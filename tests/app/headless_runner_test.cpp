#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "support/files.h"
#include "support/headless_run.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

using nlohmann::json;

const std::filesystem::path kLevelDir = ORBRAIL_SOURCE_DIR "/assets/levels";

// Options for the S-curve level. With every at 1 each frame is dumped; with 10, 900 frames give 90
// frame lines.
HeadlessRunOptions SCurve(std::uint64_t seed, int frames, int every = 1) {
    HeadlessRunOptions o;
    o.levelFile = kLevelDir / "test_s_curve.json";
    o.seed = seed;
    o.frames = frames;
    o.dump = "-";
    o.dumpEvery = every;
    return o;
}

// Whole-level invariants of the S-curve level over 40 s, frame by frame.
TEST(HeadlessRunner, SCurveLevelKeepsTheChainInvariantsAndHoldsWhenLost) {
    const HeadlessRun r = RunHeadless(SCurve(7, 2400));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2401u);
    std::map<std::uint64_t, std::string> kindOfId;
    float fastestHead = 0.0f;
    for (std::size_t f = 0; f < 2400; ++f) {
        const json& frame = r.lines[f];
        ASSERT_EQ(frame["frame"], f + 1);
        const json& marbles = frame["paths"][0]["marbles"];
        std::map<std::string, int> census;
        for (std::size_t i = 0; i < marbles.size(); ++i) {
            const json& m = marbles[i];
            const auto id = m["id"].get<std::uint64_t>();
            const auto type = m["type"].get<std::string>();
            // Ids name one marble for the whole run.
            const auto [it, added] = kindOfId.emplace(id, type);
            ASSERT_EQ(it->second, type) << "id " << id << " reused";
            if (type.rfind("Sphere", 0) == 0) ++census[type];
            if (type == "Hidden") ++census[m["hiddenType"].get<std::string>()];
            // Linked marbles are list neighbours and the links agree both ways.
            if (!m["follower"].is_null()) {
                ASSERT_LT(i + 1, marbles.size());
                ASSERT_EQ(marbles[i + 1]["id"], m["follower"]);
                ASSERT_EQ(marbles[i + 1]["leader"], m["id"]);
                const float dx = marbles[i + 1]["x"].get<float>() - m["x"].get<float>();
                const float dy = marbles[i + 1]["y"].get<float>() - m["y"].get<float>();
                // A placed follower sits one spacing behind its leader along the path (chords
                // shorten it at bends); one made this frame still waits at the entrance.
                if (marbles[i + 1]["pathIndex"].get<int>() > 0) {
                    EXPECT_LE(std::hypot(dx, dy), 0.52f + 1e-3f) << "frame " << f + 1;
                    EXPECT_GE(std::hypot(dx, dy), 0.45f) << "frame " << f + 1;
                }
            } else if (i + 1 < marbles.size()) {
                ASSERT_TRUE(marbles[i + 1]["leader"].is_null());
            }
            // A pusher being replaced moves its new head faster; otherwise heads enter at most
            // at the entry speed.
            const bool replacing = std::find(frame["states"].begin(), frame["states"].end(),
                                             "ReplacingPusher") != frame["states"].end();
            if (m["leader"].is_null() && !replacing)
                fastestHead = std::max(fastestHead, m["speed"].get<float>());
            if (type == "Pusher" && m["leader"].is_null()) {
                // A pusher rides at the back of its wave until the wave has drained.
                ASSERT_EQ(i, 0u) << "frame " << f + 1;
            }
        }
        std::map<std::string, int> reported = frame["census"].get<std::map<std::string, int>>();
        ASSERT_EQ(census, reported) << "frame " << f + 1;
    }
    EXPECT_FLOAT_EQ(fastestHead, 4.0f);  // waves enter at 4.0
    const json& last = r.lines[2399];
    EXPECT_TRUE(last["paths"][0]["completeSpawning"]);
    // The revive offer holds the chains from 0.5 s after the loss and the fail form after
    // it: the board waits for a revive as it was, nothing drains.
    EXPECT_FALSE(last["paths"][0]["marbles"].empty());
    EXPECT_EQ(last["fallen"], 5);
    EXPECT_EQ(last["completedPaths"], 0);
    const json& summary = r.lines.back();
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["result"], "lost");  // the fifth marble lost it
    EXPECT_EQ(summary["frames"], 2400);
    EXPECT_EQ(summary["seed"], 7);
}

// The whole output must repeat for one seed. The third run, with another seed, shows that the seed
// reaches the level at all; otherwise equal dumps would prove little.
TEST(HeadlessRunner, SameSeedSameDump) {
    const HeadlessRun a = RunHeadless(SCurve(42, 900, 10));
    const HeadlessRun b = RunHeadless(SCurve(42, 900, 10));
    const HeadlessRun c = RunHeadless(SCurve(43, 900, 10));
    ASSERT_EQ(a.lines.size(), 91u);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

TEST(HeadlessRunner, TwoPathLevelPlaysBothPaths) {
    HeadlessRunOptions o;
    o.levelFile = kLevelDir / "test_two_paths.json";
    o.frames = 1800;
    o.dump = "-";
    o.dumpEvery = 6;
    const HeadlessRun r = RunHeadless(o);
    ASSERT_EQ(r.code, 0) << r.err;
    int firstFrame[2] = {0, 0};
    for (std::size_t f = 0; f + 1 < r.lines.size(); ++f) {
        const json& paths = r.lines[f]["paths"];
        ASSERT_EQ(paths.size(), 2u);
        for (int p = 0; p < 2; ++p) {
            if (firstFrame[p] == 0 && !paths[p]["marbles"].empty()) {
                firstFrame[p] = r.lines[f]["frame"];
            }
        }
    }
    ASSERT_GT(firstFrame[0], 0);
    EXPECT_GE(firstFrame[1] - firstFrame[0], 4 * 60 - 6);  // the second path starts later
    // Lost: both paths' marbles wait behind the fail form.
    const json& last = r.lines[r.lines.size() - 2];
    EXPECT_EQ(last["status"], "Completed");
    EXPECT_EQ(last["completedPaths"], 0);
    for (int p = 0; p < 2; ++p)
        EXPECT_FALSE(last["paths"][p]["marbles"].empty()) << "path " << p;
}

// Bad input must end in code 2 with a message naming the file or level. One options object serves
// all three runs, so levelFile and level are reset in turn and only one of them is set at a time.
TEST(HeadlessRunner, BrokenOrMissingLevelsAreReportedNotCrashed) {
    const TempFolder dir("orbrail_headless_test");
    std::ofstream(dir / "broken.json") << R"({"paths": "s_curve", "numPaths": 5})";
    std::ofstream(dir / "inline.json")
        << R"({"paths": {"paths": [[[-3, 0], [3, 0]]]}, "attacks": [{"listBalls": "1 2"}]})";
    HeadlessRunOptions o;
    o.frames = 10;
    o.levelFile = dir / "broken.json";
    HeadlessRun r = RunHeadless(o);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("broken.json: numPaths"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    o.levelFile.reset();
    o.level = 9999;
    r = RunHeadless(o);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Level_9999"), std::string::npos) << r.err;

    o.level.reset();
    o.levelFile = dir / "inline.json";  // a path set carried inline
    o.frames = 300;
    r = RunHeadless(o);
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(HeadlessRunner, CommandLineWritesDumpFile) {
    const TempFolder dir("orbrail_headless_dump");
    const auto file = dir / "dump.jsonl";
    const ProgramRun run = RunShell(OrbrailCommand(
        "--headless --level-file " + (kLevelDir / "test_straight.json").string() +
        " --seed 3 --frames 20 --dump-every 5 --dump " + file.string() + " 2>/dev/null"));
    EXPECT_EQ(run.code, 0);
    const json summary = json::parse(run.out);
    EXPECT_EQ(summary["frames"], 20);
    EXPECT_EQ(summary["seed"], 3);
    std::vector<int> frames;
    for (const json& line : ReadJsonLines(file))
        frames.push_back(line["frame"]);
    EXPECT_EQ(frames, (std::vector<int>{5, 10, 15, 20}));
}

}  // namespace
}  // namespace orbrail

namespace orbrail {
namespace {

// A script taps controls by name; a name that is not on screen stops the run.
TEST(HeadlessRunner, TapsPressControlsByNameAndAnUnknownNameStopsTheRun) {
    const TempFolder dir("orbrail_headless_tap");
    std::ofstream(dir / "pause.jsonl") << R"({"t":0.5,"do":"tap","control":"level.pause"})";
    std::ofstream(dir / "unknown.jsonl") << R"({"t":0.5,"do":"tap","control":"shop.nope"})";
    HeadlessRunOptions o = SCurve(1, 60, 60);
    o.script = dir / "pause.jsonl";
    HeadlessRun r = RunHeadless(o);
    ASSERT_EQ(r.code, 0) << r.err;
    const json& last = r.lines.at(0);
    EXPECT_EQ(last["dialog"]["type"], "Pause");
    std::set<std::string> names;
    for (const json& c : last["controls"])
        names.insert(c["name"].get<std::string>());
    EXPECT_TRUE(names.contains("pause.continue")) << last["controls"];
    EXPECT_FALSE(names.contains("level.pause")) << "under the dialog's dimming it is not pressable";

    o.script = dir / "unknown.jsonl";
    r = RunHeadless(o);
    EXPECT_EQ(r.code, 2);
    // The message lists what could have been tapped, so a mistyped name in a script is easy to
    // correct.
    EXPECT_NE(r.err.find("\"shop.nope\" (visible: level.pause"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orbrail

namespace orbrail {
namespace {

// The tap on yes at 1.5 s falls at frame 90. The run was allowed 600 frames, so ending between 90
// and 120 shows that the dialog stopped it and not the frame limit.
TEST(HeadlessRunner, TheQuitDialogsYesEndsTheRun) {
    const TempFolder dir("orbrail_headless_quit");
    std::ofstream(dir / "quit.jsonl") << R"({"t":0.5,"do":"tap","control":"home.quit"}
{"t":1.5,"do":"tap","control":"quit.yes"})";
    HeadlessRunOptions o;
    o.frames = 600;
    o.dataDir = dir;
    o.script = dir / "quit.jsonl";
    const HeadlessRun r = RunHeadless(o);
    ASSERT_EQ(r.code, 0) << r.err;
    const json& summary = r.lines.back();
    EXPECT_LT(summary["frames"], 120) << summary;
    EXPECT_GT(summary["frames"], 90) << summary;
}

}  // namespace
}  // namespace orbrail
