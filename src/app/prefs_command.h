#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/cli.h"

namespace orbrail {

// `orbrail prefs list | documents | get KEY | set KEY VALUE [--type T] | delete KEY | clear`:
// the saved game of the data folder as the game reads it (deciphered), the cached documents of
// the web service (with their pictures' cache state), and changes written in the form the
// game expects.
struct PrefsArgs {
    std::string action;  // list, documents, get, set, delete, clear
    std::string key;
    std::string value;
    std::string type;  // empty: the catalogue's type of the key
};
int RunPrefs(const PrefsArgs& args, const std::filesystem::path& dataDir, std::ostream& out,
             std::ostream& err);

// `orbrail dev [--clear-all-prefs] [--set-ruby N] [--unlock-level N]`: developer shortcuts on
// the saved game. Clearing comes first, so the other two apply to the cleared game.
struct DevArgs {
    std::optional<int> setRuby;
    std::optional<int> unlockLevel;
    bool clearAllPrefs = false;
};
int RunDev(const DevArgs& args, const std::filesystem::path& dataDir, std::ostream& out,
           std::ostream& err);

Command AddPrefsCommand(CLI::App& app, const GlobalOptions& options);
Command AddDevCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail
