#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
// failing. Its calls may come from several threads (SDL_ttf is not made for that, so they
// take turns).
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

    // The width in pixels that Render's image of `text` would have, found from the glyphs'
    // advances without drawing anything; none without a font. The text is measured in
    // pieces of at most MEASURE_PIECE bytes (cut after a space where one is near the end
    // of a piece, else before a character) whose widths are added, so what measuring holds
    // stays the same however long the text is; only kerning across a cut is left out.
    std::optional<int> Measure(std::string_view text, int pixelHeight);
    static constexpr std::size_t MEASURE_PIECE = 256;

  private:
    _TTF_Font* Open(int pixelHeight);

    std::mutex lock_;
    std::optional<std::string> file_;
    std::map<int, _TTF_Font*> open_;
};

// The measure of TextRenderer (world units at a font size) for texts drawn in `fonts`:
// measured at MEASURE_HEIGHT pixels and scaled; the renderer's estimate once the fonts
// are gone or have no face.
std::function<float(std::string_view text, float fontSize)> TextMeasure(std::weak_ptr<Fonts> fonts);
inline constexpr int MEASURE_HEIGHT = 64;  // pixels of the line measured

}  // namespace orbrail::sdl
