/*
 * Draws a picture on its first request and returns a reference into the map, which later
 * insertions leave valid.
 */
#include "art/art_library.h"

namespace orbrail::art {

const Image& ArtLibrary::Get(std::string_view name, int width, int height) {
    auto key = std::make_tuple(std::string(name), width, height);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        it = cache_.emplace(std::move(key), DrawPicture(name, width, height, options_)).first;
    }
    return it->second;
}

void ArtLibrary::SetSymbols(bool on) {
    // An unchanged setting keeps the cache and references already handed out.
    if (on == options_.symbols) return;
    options_.symbols = on;
    cache_.clear();
}

}  // namespace orbrail::art
