#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "support/script_lines.h"  // the scripts ScriptedRun plays

namespace orbrail {

// What a headless run wrote: its exit code, its JSON lines and its standard error.
struct HeadlessRun {
    int code = 0;
    std::vector<nlohmann::json> lines;   // every line of the dump, the summary last
    std::vector<nlohmann::json> frames;  // the dumped frames, without the summary
    nlohmann::json summary;              // null when the run wrote none
    std::string out, err;

    // The last dumped frame at or before `seconds` of game time (the first when none is).
    const nlohmann::json& At(double seconds) const {
        const nlohmann::json* found = &frames.front();
        for (const auto& f : frames)
            if (f["time"].get<double>() <= seconds + 1e-6) found = &f;
        return *found;
    }
    // The first dumped frame at or after `seconds` of game time (the last when none is).
    const nlohmann::json& From(double seconds) const {
        for (const auto& f : frames)
            if (f["time"].get<double>() >= seconds) return f;
        return frames.back();
    }
    // Whether `control` is among the frame's visible controls.
    static bool Shows(const nlohmann::json& frame, const std::string& control) {
        for (const auto& c : frame["controls"])
            if (c["name"] == control) return true;
        return false;
    }
};

// Runs the game headless with `options` and reads what it wrote to standard output.
inline HeadlessRun RunHeadless(const HeadlessRunOptions& options) {
    std::ostringstream out, err;
    HeadlessRun r;
    r.code = RunHeadlessLevel(options, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line);
        if (j.contains("summary")) {
            r.summary = j;
        } else {
            r.frames.push_back(j);
        }
        r.lines.push_back(std::move(j));
    }
    return r;
}

// The options of a whole-game run in `dataDir` playing `script` (written there as
// script.jsonl) for `frames` frames, every `dumpEvery`-th frame dumped to standard output.
inline HeadlessRunOptions ScriptedRun(const std::filesystem::path& dataDir,
                                      const std::string& script, int frames, int dumpEvery = 5) {
    HeadlessRunOptions o;
    o.dataDir = dataDir;
    const std::filesystem::path file = dataDir / "script.jsonl";
    std::ofstream(file) << script;
    o.script = file;
    o.dump = "-";
    o.dumpEvery = dumpEvery;
    o.frames = frames;
    return o;
}

}  // namespace orbrail
