#pragma once

#include "app/cli.h"

namespace orbrail {

// The options of the windowed game and of screenshots on the orbrail command itself:
//   --level N | --level-file FILE   the level to open (else the art demo scene)
//   --screenshot OUT.png --at SECONDS [--script FILE] [--size WxH]
//   --software, --no-vsync, --no-symbols, --window-size WxH, --bench-frames N
// It includes the headless level options (AddHeadlessLevelOptions). Its run plays in a
// window, writes the screenshot, or, with --headless, hands over to the headless run. Add
// it after every subcommand's adder: it runs when none of them was named.
Command AddWindowCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail
