#pragma once

#include <filesystem>

namespace orbrail {

// The default folder for saves: $XDG_DATA_HOME/orbrail when XDG_DATA_HOME is set to an
// absolute path, else $HOME/.local/share/orbrail, else ./orbrail-data.
std::filesystem::path DefaultDataDir();

}  // namespace orbrail
