#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "art/canvas.h"

namespace orbrail::art {

// The mark painted on the six faces of a marble's surface (like the pips of a die), so that
// the roll is visible and colour-blind players can tell the colours apart by shape.
enum class MarbleSymbol { Dot, Triangle, Star, Diamond, Square, Plus, Question, Cross, Drop, Ring };

// How a rolling marble looks: its surface colour, the ink of its symbol, and whether the
// surface is the joker's five colour wedges.
struct MarbleLook {
    Color base;
    Color ink;
    MarbleSymbol symbol = MarbleSymbol::Dot;
    bool wedges = false;       // joker: five colour wedges around the body's y axis
    float gloss = 1.0f;        // strength of the highlight
    bool colourSymbol = true;  // symbol is the colour's own (switched off with the setting)
};

// The five marble colours, by colour index 0-4.
Color MarbleColour(int index);

// The look of a rolling marble picture ("marble/Sphere1".."marble/Sphere5",
// "marble/MultiColor", "marble/Hidden", "marble/Black", "marble/Color",
// "marble/Color1".."marble/Color5"); none for any other name.
std::optional<MarbleLook> RollingMarbleLook(std::string_view picture);

// Shades marbles of one pixel size with a fixed light from the upper left while the surface
// (colour, symbols) follows the marble's 3D orientation. The per-pixel geometry is computed
// once per size, one array per quantity; Shade then works through eight pixels at a time
// and is safe to call from several threads at once.
class MarbleShader {
  public:
    explicit MarbleShader(int size);

    int Size() const { return size_; }

    // Writes size x size RGBA pixels (straight alpha; outside the disc alpha is 0) at `out`,
    // whose rows are `pitch` bytes apart. `orientation` turns body axes into world axes (the
    // world's x is right, y up, and the viewer looks along +z). With `symbols` false the
    // colour symbols become plain dots; the other marks stay.
    void Shade(const MarbleLook& look, const glm::mat3& orientation, bool symbols,
               std::uint8_t* out, int pitch) const;
    // The same picture worked out one pixel at a time: the joker's wedges always take this
    // path, and it is the reference the eight-wide path is held to (within one step of 255
    // per channel, from rounding).
    void ShadeEachPixel(const MarbleLook& look, const glm::mat3& orientation, bool symbols,
                        std::uint8_t* out, int pitch) const;

  private:
    int size_;
    int stride_;  // entries per row in the arrays below: size_ rounded up to eight
    // Per pixel, row by row: the world-space surface normal (z < 0 faces the viewer), the
    // light reaching the surface (ambient included), the highlight added as white, the sky
    // reflection towards the edge, and the antialiased coverage of the disc (0..255).
    // Pixels outside the disc, and the padding at the end of each row, have coverage 0.
    std::vector<float> nx_, ny_, nz_, diffuse_, specular_, rim_;
    std::vector<std::int32_t> alpha_;
    // Per row, the columns [first, end) that hold the disc, in whole groups of eight.
    std::vector<int> first_, end_;
};

// One marble drawn as a still picture (the orientation tips it slightly so the front symbol
// reads as on a ball).
Image MarblePicture(const MarbleLook& look, int size, bool symbols);

}  // namespace orbrail::art
