#pragma once

#include <filesystem>
#include <iosfwd>
#include <utility>
#include <vector>

#include "app/cli.h"

namespace orbrail {

// `orbrail layout-check`: plays each walk of `walks` (a folder holding walks.json, the list
// of walks, and their scripts) headless and checks the layout (CheckLayout) of every screen
// the walk names, at each size. A walk is
//   {"name": "...", "script": "FILE" (in the folder), "level": N (optional: that level
//    alone, else the whole game on a fresh saved game), "seed": S, "clock": T (optional),
//    "settings": {...} (optional: the data folder's settings.json),
//    "checks": [{"t": SECONDS, "screen": "NAME"}, ...]}
// Failures listed in the folder's allow.txt ("<failure line> -- <reason>", one a line; #
// lines and blank lines skipped) are printed as allowed and do not fail the check.
// Prints one line per failure on `out`; exit code 0 when none (allowed ones aside), 1 when
// any, 2 when a walk, its script or the allow-list cannot be read or played.
int RunLayoutCheck(const std::filesystem::path& walks,
                   const std::vector<std::pair<int, int>>& sizes, std::ostream& out,
                   std::ostream& err);

Command AddLayoutCheckCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail
