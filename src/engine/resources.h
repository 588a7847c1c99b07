#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbrail {

// Authored data by name, read from the asset folder: LoadText("levels/Level_3") reads
// <root>/levels/Level_3.json (or .txt, or the name as given). Names are relative paths of
// plain parts: absolute names and ".." parts are refused, so data cannot reach outside.
class Resources {
  public:
    class Error : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    // The folder of the game data, ORBRAIL_ASSET_DIR until changed: the process's, shared by
    // every run. SetRoot only while no run reads it (the command line sets it before any).
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);

    // Throws Resources::Error naming the asset (and the file tried) when missing or when
    // the name is refused.
    static std::string LoadText(std::string_view name);
    static std::optional<std::string> TryLoadText(std::string_view name);
    static bool Exists(std::string_view name);
    // The file a name resolves to, when it exists.
    static std::optional<std::filesystem::path> Find(std::string_view name);
};

}  // namespace orbrail
