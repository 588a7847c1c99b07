// Whole-level scenarios: each tests/scenarios/*.json names a level file, a seed, a script
// and the facts the per-frame dumps and the summary must show. Every scenario is played by
// the orbrail program headless with --record, then replayed from the recording, which must
// end in the same state (same summary and state hash).
//
// Scenario members: "level" (path from tests/scenarios), "seed", "frames" (the most to
// run), "untilEnd" (default true), "script" (events as the --script lines), "summary"
// (members the summary must have), "settings" (the data folder's settings.json, when given),
// "facts" (below).
//
// Facts, P and Q being partial snapshots (objects match member by member, arrays element
// by element, numbers within 1e-4; {"$gte": n} / {"$lte": n} compare numbers and
// {"$minSize": n} the length of an array):
//   {"at": T, "match": P}                 the first frame at or after T seconds matches P
//   {"never": P} / {"sometime": P}
//   {"first": P, "within": [lo, hi]}     the first frame matching P is in [lo, hi] seconds
//   {"whenFirst": P, "match": Q}          the first frame matching P also matches Q
//   {"first": P, "after": S, "atLeast": s, "atMost": s}
//                                         seconds from S to the first frame matching P;
//                                         S is {"first": Q}, {"last": Q} or
//                                         {"lastChange": "member"} (last frame it changed)
// Every fact has a "why" that is printed when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/program.h"

namespace orbrail {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(ORBRAIL_SOURCE_DIR) / "tests" / "scenarios";

struct PlayResult {
    int code = 0;
    json summary;
    std::vector<json> frames;
    std::string out;
};

PlayResult Play(const json& scenario, const fs::path& dir, const fs::path& script,
                const std::optional<fs::path>& record) {
    const fs::path dump = dir / (record ? "dump.jsonl" : "replay_dump.jsonl");
    std::string cmd = OrbrailCommand(
        "--headless --seed " + std::to_string(scenario.value("seed", 1)) + " --frames " +
        std::to_string(scenario.value("frames", 3600)) + " --level-file " +
        ShellQuote((kScenarios / scenario["level"].get<std::string>()).string()) + " --data-dir " +
        ShellQuote((dir / "data").string()) + " --dump " + ShellQuote(dump.string()) +
        " --script " + ShellQuote(script.string()));
    if (scenario.value("untilEnd", true)) cmd += " --until-end";
    if (record) cmd += " --record " + ShellQuote(record->string());
    cmd += " 2>" + ShellQuote((dir / "stderr.txt").string());
    const ProgramRun run = RunShell(cmd);
    PlayResult r;
    r.code = run.code;
    r.out = run.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '{') r.summary = json::parse(line);
    }
    r.frames = ReadJsonLines(dump);
    return r;
}

bool Matches(const json& want, const json& got) {
    if (want.is_object()) {
        if (want.contains("$gte")) return got.is_number() && got.get<double>() >= want["$gte"];
        if (want.contains("$lte")) return got.is_number() && got.get<double>() <= want["$lte"];
        if (want.contains("$minSize")) return got.is_array() && got.size() >= want["$minSize"];
        if (!got.is_object()) return false;
        for (const auto& [key, value] : want.items()) {
            if (!got.contains(key) || !Matches(value, got[key])) return false;
        }
        return true;
    }
    if (want.is_array()) {
        if (!got.is_array() || got.size() != want.size()) return false;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!Matches(want[i], got[i])) return false;
        return true;
    }
    if (want.is_number() && got.is_number())
        return std::abs(want.get<double>() - got.get<double>()) <= 1e-4;
    return want == got;
}

// Index of the first (or last) frame matching `p`; -1 when none.
long Find(const std::vector<json>& frames, const json& p, bool last = false) {
    long found = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (Matches(p, frames[i])) {
            found = static_cast<long>(i);
            if (!last) break;
        }
    }
    return found;
}

double TimeOf(const std::vector<json>& frames, long i) {
    return frames[static_cast<std::size_t>(i)]["time"].get<double>();
}

long Selector(const std::vector<json>& frames, const json& s) {
    if (s.contains("first")) return Find(frames, s["first"]);
    if (s.contains("last")) return Find(frames, s["last"], true);
    const std::string member = s["lastChange"];
    long changed = -1;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i][member] != frames[i - 1][member]) changed = static_cast<long>(i);
    return changed;
}

// Empty when the fact holds, else what was seen.
std::string Check(const json& fact, const std::vector<json>& frames) {
    if (fact.contains("at")) {
        const double at = fact["at"];
        for (const json& f : frames) {
            if (f["time"].get<double>() + 1e-9 < at) continue;
            return Matches(fact["match"], f) ? "" : "frame was " + f.dump();
        }
        return "the run ended before that time";
    }
    if (fact.contains("never")) {
        const long i = Find(frames, fact["never"]);
        return i < 0 ? "" : "matched at " + std::to_string(TimeOf(frames, i)) + " s";
    }
    if (fact.contains("sometime")) return Find(frames, fact["sometime"]) >= 0 ? "" : "never seen";
    if (fact.contains("whenFirst")) {
        const long i = Find(frames, fact["whenFirst"]);
        if (i < 0) return "never seen";
        const json& f = frames[static_cast<std::size_t>(i)];
        return Matches(fact["match"], f) ? "" : "frame was " + f.dump();
    }
    const long i = Find(frames, fact["first"]);
    if (i < 0) return "never seen";
    const double t = TimeOf(frames, i);
    if (fact.contains("within")) {
        const json& w = fact["within"];
        const bool ok =
            t + 1e-9 >= w[0].get<double>() && (w[1].is_null() || t <= w[1].get<double>() + 1e-9);
        return ok ? "" : "first seen at " + std::to_string(t) + " s";
    }
    const long from = Selector(frames, fact["after"]);
    if (from < 0) return "the reference frame was never seen";
    const double gap = t - TimeOf(frames, from);
    if (fact.contains("atLeast") && gap + 1e-9 < fact["atLeast"].get<double>())
        return "only " + std::to_string(gap) + " s after it";
    if (fact.contains("atMost") && gap > fact["atMost"].get<double>() + 1e-9)
        return std::to_string(gap) + " s after it";
    return "";
}

std::vector<fs::path> ScenarioFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kScenarios))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Scenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(Scenario, PlaysAsWrittenAndReplaysFromItsRecording) {
    std::ifstream in(GetParam());
    const json scenario = json::parse(in);
    const fs::path dir =
        fs::temp_directory_path() /
        ("orbrail_scenario_" + GetParam().stem().string() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The data folder's settings.json, when the scenario gives one (as a player's folder may).
    if (scenario.contains("settings")) {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "settings.json") << scenario["settings"].dump();
    }
    const fs::path script = dir / "script.jsonl";
    {
        std::ofstream s(script);
        for (const json& e : scenario.value("script", json::array()))
            s << e.dump() << "\n";
    }

    const PlayResult run = Play(scenario, dir, script, dir / "recorded.jsonl");
    ASSERT_EQ(run.code, 0) << run.out;
    ASSERT_FALSE(run.frames.empty());
    EXPECT_TRUE(Matches(scenario.value("summary", json::object()), run.summary))
        << "summary was " << run.summary.dump();
    for (const json& fact : scenario.value("facts", json::array())) {
        const std::string seen = Check(fact, run.frames);
        EXPECT_EQ(seen, "") << fact.value("why", fact.dump());
    }

    const PlayResult replay = Play(scenario, dir, dir / "recorded.jsonl", std::nullopt);
    ASSERT_EQ(replay.code, 0) << replay.out;
    EXPECT_EQ(replay.summary, run.summary) << "the recorded run did not replay identically";
    EXPECT_EQ(replay.frames.size(), run.frames.size());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(ScenarioFiles()),
                         [](const ::testing::TestParamInfo<fs::path>& p) {
                             std::string name = p.param.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace orbrail
