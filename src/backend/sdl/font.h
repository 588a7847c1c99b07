#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "art/canvas.h"

struct _TTF_Font;

namespace orbrail::sdl {

// The file of a system font found through fontconfig ("DejaVu Sans:style=Bold"), or none.
std::optional<std::string> FindFontFile(std::string_view pattern);

// One typeface opened at any pixel size on demand (SDL2_ttf must be initialised). Without a
// font file every call returns an empty image, so the game runs without words rather than
// failing.
class Fonts {
  public:
    // Finds the game's face, DejaVu Sans Bold, through fontconfig.
    Fonts();
    explicit Fonts(std::optional<std::string> file);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool Available() const { return file_.has_value(); }
    const std::optional<std::string>& File() const { return file_; }

    // The text as white pixels with coverage in alpha; `pixelHeight` is the line height.
    art::Image Render(std::string_view text, int pixelHeight);

  private:
    _TTF_Font* Open(int pixelHeight);

    std::optional<std::string> file_;
    std::map<int, _TTF_Font*> open_;
};

}  // namespace orbrail::sdl
