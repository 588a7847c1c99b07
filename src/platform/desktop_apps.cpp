/*
 * Answers whether an application's desktop entry exists by probing the file system, without
 * opening the entry. The identifier is checked first, then the folder list is rebuilt from the
 * environment and tried in order until a regular file matches. Nothing is cached, so a new install
 * or a changed variable shows at the next call.
 */
#include "platform/desktop_apps.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

namespace orbrail {

namespace {

bool IsPlainAppId(std::string_view id) {
    if (id.empty() || id.size() > 200 || id.front() == '.') return false;
    for (const char c : id) {
        // isalnum is undefined for negative values, which a plain char can hold for a non-ASCII
        // byte.
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

std::string EnvOr(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : std::move(fallback);
}

}  // namespace

std::vector<std::filesystem::path> DesktopApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    std::string home = EnvOr("XDG_DATA_HOME", "");
    if (home.empty() || home.front() != '/') {
        const std::string user = EnvOr("HOME", "");
        home = user.empty() ? std::string() : user + "/.local/share";
    }
    if (!home.empty()) folders.emplace_back(std::filesystem::path(home) / "applications");
    const std::string dirs = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t begin = 0;
    // "/a:/b" gives the pieces 0 to 2 and 3 to 5, then begin is 6, past the size 5, and the loop
    // ends.
    while (begin <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', begin), dirs.size());
        const std::string dir = dirs.substr(begin, end - begin);
        if (!dir.empty() && dir.front() == '/')
            folders.emplace_back(std::filesystem::path(dir) / "applications");
        begin = end + 1;
    }
    return folders;
}

bool IsDesktopAppInstalled(std::string_view id) {
    if (!IsPlainAppId(id)) return false;
    const std::string file = std::string(id) + ".desktop";
    for (const auto& folder : DesktopApplicationFolders()) {
        // With the error_code form a missing or unreadable folder counts as no match instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / file, ec)) return true;
    }
    return false;
}

}  // namespace orbrail
