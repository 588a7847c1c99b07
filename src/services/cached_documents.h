#pragma once

#include <string>
#include <vector>

namespace orbrail {

// A document of the game's web service as the saved game caches it.
struct CachedDocument {
    std::string key;    // "game_config_" or "promotes_" + the API version
    std::string text;   // pretty-printed when it parses, else as stored
    std::string error;  // why it does not parse (the game then does not use it); empty if it does
    // For the promotion list: each picture address and whether its picture is cached.
    std::vector<std::pair<std::string, bool>> pictures;
};

// Every cached configuration and promotion document of the current saved game, in key order
// (pictures are looked up in ServiceSettings' data folder).
std::vector<CachedDocument> ListCachedDocuments();

}  // namespace orbrail
