#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/cli.h"

namespace orbrail {

// A headless play of one level scene: no window, frames of exactly 1/60 s.
struct HeadlessRunOptions {
    std::optional<int> level;                        // --level N: the asset "Level_N"
    std::optional<std::filesystem::path> levelFile;  // --level-file FILE
    std::uint64_t seed = 0;
    int frames = 600;
    std::optional<std::string> dump;  // --dump FILE, or "-" for standard output
    int dumpEvery = 1;                // --dump-every K: frames K, 2K, 3K ...
};

// Plays the level and writes one snapshot line per dumped frame (see snapshot.h), then the
// summary line {"summary":true,"result":"running","frames":F,"seed":S,"level":"..."} on
// `out`. A level that cannot be loaded is reported on `err` (file and member) with exit
// code 2; a dump file that cannot be written, with exit code 1.
int RunHeadlessLevel(const HeadlessRunOptions& options, std::ostream& out, std::ostream& err);

// Adds --level N, --level-file FILE, --dump FILE|- and --dump-every K to the orbrail
// command. Its run plays the level headless when --headless and a level are given, and
// otherwise hands over to RunGame; list it last, after the real subcommands.
Command AddHeadlessLevelOptions(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail
