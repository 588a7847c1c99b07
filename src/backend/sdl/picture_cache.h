#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "art/canvas.h"

namespace orbrail::sdl {

// Pictures that cost much to draw and depend on nothing but their name and size (the
// level backgrounds and the levels' tracks, "track/" and the 16 hex digits of
// art::TrackPictureName, a few tens of milliseconds each at a window's size), kept as files in
// a folder between runs, so that a start shows its first frame without drawing them. A
// file's name carries the art's PICTURE_VERSION; one of the wrong length or size (cut
// short by a crash, say, or altered) is not used and is drawn and kept anew.
class PictureCache {
  public:
    explicit PictureCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Whether pictures of that name are kept at all.
    static bool Keeps(std::string_view name);
    // The kept picture of that name at width x height pixels, if there is a sound one.
    std::optional<art::Image> Load(std::string_view name, int width, int height) const;
    // Keeps `image` as the picture of that name at its size (errors are ignored: the
    // picture is drawn again next time). Safe to call from several threads at once. Only
    // the most recently used tracks are kept (a dozen): the oldest go as new ones come.
    void Store(std::string_view name, const art::Image& image) const;
    // The file a picture of that name and size is kept in.
    std::filesystem::path File(std::string_view name, int width, int height) const;

  private:
    // Removes the least recently used kept tracks beyond the ones a folder holds.
    void PruneTracks() const;

    std::filesystem::path dir_;
};

}  // namespace orbrail::sdl
