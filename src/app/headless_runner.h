#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli.h"

namespace orbrail {

// A headless play of one level scene: no window, frames of exactly 1/60 s.
struct HeadlessRunOptions {
    std::optional<int> level;                        // --level N: the asset "Level_N"
    std::optional<std::filesystem::path> levelFile;  // --level-file FILE
    std::uint64_t seed = 0;
    int frames = 600;                             // the most frames to run
    std::optional<std::string> dump;              // --dump FILE, or "-" for standard output
    int dumpEvery = 1;                            // --dump-every K: frames K, 2K, 3K ...
    std::optional<std::filesystem::path> script;  // --script FILE: timed player actions
    std::optional<std::filesystem::path> record;  // --record FILE: the actions played
    bool untilEnd = false;  // --until-end: stop at the frame the level is won or lost
    bool autoplay = false;  // --autoplay: the bot plays (through the pointer) instead of a script
    // --random-taps: random taps of the visible controls, back keys and presses (RandomTaps,
    // from the seed) instead of a script; for soaking the whole game.
    bool randomTaps = false;
    // --check: watch the play for faults (PlayCheck); the summary gains "faults", a list of
    // one line per fault found.
    bool check = false;
    // Where the analytics stand-in appends its events (analytics.jsonl); none: in memory.
    std::optional<std::filesystem::path> dataDir;
    // --clock SECONDS: the wall clock (local date and time as seconds since 1970) starts
    // there and stands still but for the script's advanceClock; none: the machine's clock.
    std::optional<double> clock;
};

// Plays the level and writes one snapshot line per dumped frame (see snapshot.h), then the
// summary line
//   {"summary":true,"result":R,"frames":F,"seed":S,"level":"...","score":N,"stars":N,
//    "hash":"<16 hex digits>"}
// on `out`. R is "won" or "lost" once the level has ended (a loss that opened the revive
// offer counts as lost), else "running"; F is the number of frames run; hash is the FNV-1a
// hash of the last frame's snapshot, equal for runs that end in the same state. The run
// starts from an empty saved game in memory, so it depends only on the level, the seed and
// the script. A level or script that cannot be read is reported on `err` (file and member)
// with exit code 2; a dump or record file that cannot be written, with exit code 1.
int RunHeadlessLevel(const HeadlessRunOptions& options, std::ostream& out, std::ostream& err);

// The --clock value: seconds since 1970, 0 to 3.2e10; none for any other text.
std::optional<double> ParseClock(std::string_view text);

// FNV-1a, 64 bits, as 16 lower-case hex digits.
std::string StateHash(const std::string& text);

// Adds --level N, --level-file FILE, --dump FILE|-, --dump-every K, --script FILE,
// --record FILE, --until-end, --autoplay, --random-taps and --check to the orbrail command.
// Its run plays the level headless when --headless and a level are given, and otherwise hands
// over to RunGame; list it last, after the real subcommands.
Command AddHeadlessLevelOptions(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail
