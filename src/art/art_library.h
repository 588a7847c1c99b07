#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "art/picture_art.h"

namespace orbrail::art {

// Draws each picture once per pixel size and keeps it: the game asks for pictures by name
// and size every frame, and drawing them is far too slow for that.
class ArtLibrary {
  public:
    explicit ArtLibrary(PictureOptions options = {}) : options_(std::move(options)) {}

    // The picture at that size; an empty image for an unknown name. The reference stays
    // valid until SetSymbols or Clear.
    const Image& Get(std::string_view name, int width, int height);

    // Switching the colour-blind symbols redraws the marble pictures on next use.
    void SetSymbols(bool on);
    bool Symbols() const { return options_.symbols; }
    const PictureOptions& Options() const { return options_; }

    void Clear() { cache_.clear(); }
    std::size_t Size() const { return cache_.size(); }

  private:
    PictureOptions options_;
    std::map<std::tuple<std::string, int, int>, Image, std::less<>> cache_;
};

}  // namespace orbrail::art
