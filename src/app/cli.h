#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/options.h"

namespace orbrail {

// A subcommand of orbrail. Its adder makes the CLI11 subcommand under `app` (with
// fallthrough already set on the parent, so global options may follow the subcommand's
// name) and returns it with the function that runs it once parsing is done; `options` is
// filled in by then. The result is the process exit code.
struct Command {
    CLI::App* app = nullptr;
    std::function<int()> run;
    // The command plays something from the random generator, so its seed is worth telling
    // (the saved-game and checking commands draw nothing).
    bool usesSeed = true;
};
using CommandAdder = std::function<Command(CLI::App& app, const GlobalOptions& options)>;

// Parses the command line, prints the seed (stderr) unless the chosen command draws nothing
// random, and runs the chosen subcommand, or
// the game (headless or windowed) when none is given. Returns the exit code.
int RunCli(int argc, char** argv, const std::vector<CommandAdder>& commands);

// The game without a subcommand: headless runs an empty scene for the frames asked and
// prints {"summary":true,"frames":N,"seed":S} on stdout.
int RunGame(const GlobalOptions& options);

// The --seed text as a seed: decimal digits only, 0 to 2^64-1; nothing otherwise (a sign,
// a number past the range, any other character).
std::optional<std::uint64_t> ParseSeed(std::string_view text);

// The exit code once standard output is flushed: `result`, or 1 with a message on `err`
// when anything written to `out` was lost (a closed stream, a full disk).
int CheckedStandardOutput(int result, std::ostream& out, std::ostream& err);

// Opens /dev/null read-only on each standard stream that is closed, so that no file the
// run opens takes its number and writes to it still fail.
void KeepStandardStreamsOpen();

}  // namespace orbrail
