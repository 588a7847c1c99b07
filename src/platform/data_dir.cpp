#include "platform/data_dir.h"

#include <cstdlib>

namespace orbrail {

std::filesystem::path DefaultDataDir() {
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "orbrail";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "orbrail";
    return std::filesystem::path("orbrail-data");
}

}  // namespace orbrail
