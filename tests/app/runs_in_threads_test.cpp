// Whole-game headless runs on threads of one process: each binds its own wall clock, saved
// game, services and hooks, so two at once end exactly as each ends alone.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/headless_runner.h"
#include "platform/wall_clock.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// The daily gift claimed on the map, then asked for again `days` later by the script's clock:
// a second gift two days on, none one day on. What the run ends with depends on its clock.
std::string GiftScript(int days) {
    return R"({"t":0.5,"do":"tap","control":"home.play"}
{"t":2.0,"do":"tap","control":"map.gift"}
{"t":2.5,"do":"tap","control":"sign.get"}
{"t":3.0,"do":"tap","control":"sign.award.awardBack"}
{"t":3.5,"do":"advanceClock","seconds":)" +
           std::to_string(days * 86400) + R"(}
{"t":3.5,"do":"tap","control":"sign.close"}
{"t":4.0,"do":"tap","control":"map.gift"}
{"t":4.5,"do":"tap","control":"sign.get"}
)";
}

// The whole output of a run (every 10th frame and the summary) on a fresh data folder.
std::string PlayGiftsIn(const fs::path& dir, double clock, int days) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "gifts.jsonl";
    std::ofstream(script) << GiftScript(days);
    HeadlessRunOptions o;
    o.dataDir = dir;
    o.script = script;
    o.dump = "-";
    o.dumpEvery = 10;
    o.frames = 330;
    o.clock = clock;
    o.seed = 3;
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessLevel(o, out, err), 0) << err.str();
    fs::remove_all(dir);
    return out.str();
}

TEST(RunsInThreads, WholeGameRunsAtOnceEndAsEachAlone) {
    const fs::path base = fs::path(testing::TempDir()) / ("orbrail_runs_" + std::to_string(getpid()));
    const std::array<double, 2> clocks = {1798761600.0, 1798761600.0 + 5 * 86400.0 + 3600.0};
    const std::array<int, 2> days = {2, 1};
    const std::array<std::string, 2> alone = {PlayGiftsIn(base / "a", clocks[0], days[0]),
                                              PlayGiftsIn(base / "b", clocks[1], days[1])};
    ASSERT_NE(alone[0].find("\"signDays\":2"), std::string::npos) << "two days claimed";
    ASSERT_EQ(alone[1].find("\"signDays\":2"), std::string::npos) << "one day claimed";
    std::array<std::string, 2> together;
    std::thread first([&] { together[0] = PlayGiftsIn(base / "c", clocks[0], days[0]); });
    std::thread second([&] { together[1] = PlayGiftsIn(base / "d", clocks[1], days[1]); });
    first.join();
    second.join();
    // Whole dumps compared by their hashes, so a difference does not print both.
    EXPECT_EQ(StateHash(together[0]), StateHash(alone[0]));
    EXPECT_EQ(StateHash(together[1]), StateHash(alone[1]));
    EXPECT_FALSE(WallClock::IsSet()) << "the process's clock is untouched";
    fs::remove_all(base);
}

}  // namespace
}  // namespace orbrail
