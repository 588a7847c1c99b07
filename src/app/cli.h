#pragma once

#include <functional>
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
};
using CommandAdder = std::function<Command(CLI::App& app, const GlobalOptions& options)>;

// Parses the command line, prints the seed (stderr) and runs the chosen subcommand, or
// the game (headless or windowed) when none is given. Returns the exit code.
int RunCli(int argc, char** argv, const std::vector<CommandAdder>& commands);

// The game without a subcommand: headless runs an empty scene for the frames asked and
// prints {"summary":true,"frames":N,"seed":S} on stdout.
int RunGame(const GlobalOptions& options);

}  // namespace orbrail
