#pragma once

#include <string>
#include <string_view>

namespace orbrail {

// The game's texts by key, from the string table "strings/en" of the assets
// ({"KEY": "text", …}). A key the table lacks, or a table that cannot be read, gives the key
// itself (logged once per key), so a missing text shows as its key rather than as nothing.
class Language {
  public:
    static constexpr const char* TABLE = "strings/en";
    static std::string Get(std::string_view key);
};

}  // namespace orbrail
