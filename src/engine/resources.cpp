#include "engine/resources.h"

#include <fstream>
#include <sstream>

namespace orbrail {
namespace {

// The game data of the installation, the process's: set from --asset-dir before any run
// starts, read by every run alike (a run's own files are its data folder's).
std::filesystem::path& TheRoot() {
    static std::filesystem::path root(ORBRAIL_ASSET_DIR);
    return root;
}

// A name is a relative path of plain parts; anything else could reach outside the root.
bool Acceptable(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    const std::filesystem::path p{std::string(name)};
    // On Windows a name such as C:x is not absolute yet has a root name, so each form is tested.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == ".." || part == ".") return false;
    return true;
}

}  // namespace

const std::filesystem::path& Resources::Root() {
    return TheRoot();
}

void Resources::SetRoot(std::filesystem::path root) {
    TheRoot() = std::move(root);
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name) {
    if (!Acceptable(name)) return std::nullopt;
    const std::filesystem::path base = TheRoot() / std::string(name);
    for (const char* ext : {".json", ".txt", ""}) {
        std::filesystem::path p = base;
        // Appends to the whole name rather than replacing an extension: a.b is tried as a.b.json,
        // a.b.txt, then a.b.
        p += ext;
        // With an error code, a path that cannot be queried counts as no match instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view name) {
    return Find(name).has_value();
}

std::optional<std::string> Resources::TryLoadText(std::string_view name) {
    const auto path = Find(name);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Resources::LoadText(std::string_view name) {
    // TryLoadText returns nothing for a refused name and a missing file alike, so refusal is
    // tested first to get its own message.
    if (!Acceptable(name))
        throw Error("resource '" + std::string(name) +
                    "': not a relative asset name (absolute, empty or with '.' or '..')");
    if (auto text = TryLoadText(name)) return std::move(*text);
    throw Error("resource '" + std::string(name) +
                "' not found: " + (TheRoot() / std::string(name)).string() + ".json");
}

}  // namespace orbrail
