#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace orbrail {

// Installed applications as the Linux desktop knows them: an application with the identifier
// ID is installed when a desktop entry ID.desktop exists in one of the XDG application
// folders ($XDG_DATA_HOME/applications, default ~/.local/share/applications, then
// applications/ under each folder of $XDG_DATA_DIRS, default /usr/local/share:/usr/share).
// An identifier that is not a plain name of letters, digits, '.', '_' and '-' (not starting
// with '.') is never installed.
bool IsDesktopAppInstalled(std::string_view id);

// The application folders, in lookup order, read from the environment at each call.
std::vector<std::filesystem::path> DesktopApplicationFolders();

}  // namespace orbrail
