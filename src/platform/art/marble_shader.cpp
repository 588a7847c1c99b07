/*
 * Draws marbles as lit balls with a symbol on each face of an imaginary cube around them.
 * MarbleShader's constructor works out, once per size, the normal and light terms of each covered
 * pixel. Shade then turns those normals into the marble's own frame, takes the surface colour from
 * the look and the symbol mask, and applies the stored light, so the highlight stays still while
 * the marble rolls. RollingMarbleLook chooses a look by picture name, and MarblePicture renders
 * one still image.
 */
#include "platform/art/marble_shader.h"

#include <array>
#include <cmath>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

namespace orbrail::art {

namespace {

constexpr int MASK = 64;  // symbol mask resolution over one face, [-1, 1] in u and v

// Fill and outline coverage of a symbol over one cube face.
struct SymbolMask {
    // Both hold coverage from 0 to 1. The edge mask is the symbol grown by 0.09, so it also covers
    // the fill; Shade therefore lays the outline first and the ink over it.
    std::array<float, MASK * MASK> fill{};
    std::array<float, MASK * MASK> edge{};
    float extent = 0.0f;  // max(|u|, |v|) of every marked texel: beyond it nothing is drawn
};

// Signed distance to the symbol in face units, negative inside. Taking the min of two shapes joins
// them, the max intersects them, and subtracting a constant grows the shape and rounds its
// corners.
float SymbolSdf(MarbleSymbol symbol, glm::vec2 p) {
    const glm::vec2 o(0.0f);
    switch (symbol) {
        case MarbleSymbol::Dot:
            return sdf::Circle(p, o, 0.26f);
        case MarbleSymbol::Triangle:
            return sdf::Triangle(p, {0.0f, -0.06f}, 0.58f) - 0.04f;
        case MarbleSymbol::Star:
            return sdf::Star(p, o, 0.62f, 5, 0.45f) - 0.02f;
        case MarbleSymbol::Diamond: {
            const glm::vec2 q = glm::abs(p);
            // The outline crosses the axes at x = 0.46 / 0.92 = 0.5 and y = 0.46 / 0.7, about
            // 0.66. The factor 0.8 brings the slope from about 1.16 to 0.92, near the 1 of a true
            // distance, so the soft edge keeps its width.
            return (q.x * 0.92f + q.y * 0.7f - 0.46f) * 0.8f;
        }
        case MarbleSymbol::Square:
            return sdf::Box(p, o, {0.38f, 0.38f}, 0.06f);
        case MarbleSymbol::Plus:
            return std::min(sdf::Box(p, o, {0.52f, 0.15f}, 0.05f),
                            sdf::Box(p, o, {0.15f, 0.52f}, 0.05f));
        case MarbleSymbol::Cross: {
            const glm::vec2 q = sdf::Turn(p, o, 0.785398f);
            return std::min(sdf::Box(q, o, {0.5f, 0.12f}, 0.05f),
                            sdf::Box(q, o, {0.12f, 0.5f}, 0.05f));
        }
        case MarbleSymbol::Question: {
            // An arc over the top, a stem and a dot.
            const glm::vec2 c(0.0f, 0.2f);
            const float arc = sdf::Ring(p, c, 0.27f, 0.1f);
            const float lowerLeft = std::max(p.x - c.x, p.y - c.y);  // < 0 inside the gap
            // Cuts the quarter left of and below the centre out of the ring. At (-0.2, 0.1)
            // lowerLeft is max(-0.2, -0.1) = -0.1, so hook is at least 0.1, which is outside.
            const float hook = std::max(arc, -lowerLeft);
            const float stem = sdf::Segment(p, {0.02f, -0.06f}, {0.02f, -0.22f}, 0.1f);
            const float dot = sdf::Circle(p, {0.02f, -0.5f}, 0.12f);
            return std::min({hook, stem, dot});
        }
        case MarbleSymbol::Drop: {
            const float round = sdf::Circle(p, {0.0f, -0.14f}, 0.36f);
            // The triangle's base corners, at x = 0.31 and y = 0, lie just inside the circle,
            // which is about 0.33 wide there on each side, so the two shapes join without a notch.
            const glm::vec2 tri[3] = {{-0.31f, -0.0f}, {0.31f, -0.0f}, {0.0f, 0.62f}};
            return std::min(round, sdf::Polygon(p, tri, 3));
        }
        case MarbleSymbol::Ring:
            return sdf::Ring(p, o, 0.36f, 0.1f);
    }
    // A value outside the enumerators counts as far outside, which leaves its mask empty.
    return 1.0f;
}

// Builds the masks of all symbols on the first call; call_once makes other threads wait, and
// afterwards the masks are only read. The enum value is the index, so another symbol needs both
// the array size and the loop bound raised.
const SymbolMask& Mask(MarbleSymbol symbol) {
    static std::array<SymbolMask, 10> masks;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int s = 0; s < 10; ++s) {
            for (int y = 0; y < MASK; ++y) {
                for (int x = 0; x < MASK; ++x) {
                    const glm::vec2 p((static_cast<float>(x) + 0.5f) / MASK * 2.0f - 1.0f,
                                      (static_cast<float>(y) + 0.5f) / MASK * 2.0f - 1.0f);
                    const float d = SymbolSdf(static_cast<MarbleSymbol>(s), p);
                    const float px = 2.0f / MASK;
                    // Coverage falls from 1 to 0 across one texel centred on the outline. With px
                    // = 0.03125, a distance of 0 gives 0.5 and a quarter texel outside gives 0.25.
                    masks[s].fill[y * MASK + x] = std::clamp(0.5f - d / px, 0.0f, 1.0f);
                    const float edge = std::clamp(0.5f - (d - 0.09f) / px, 0.0f, 1.0f);
                    masks[s].edge[y * MASK + x] = edge;
                    if (edge > 0.0f) {
                        // Adding a whole texel to the centre's position covers the texel's full
                        // width, so the early test in Shade does not cut off a marked one.
                        masks[s].extent =
                            std::max({masks[s].extent, std::abs(p.x) + px, std::abs(p.y) + px});
                    }
                }
            }
        }
    });
    return masks[static_cast<int>(symbol)];
}

// Nearest texel: the mask has about three texels per marble pixel at game sizes, so the
// symbol's edge stays smooth without filtering.
int MaskIndex(float u, float v) {
    // The clamp matters at the border: u = 1 gives 64, one past the last column, and becomes 63.
    const int x = std::clamp(static_cast<int>((u * 0.5f + 0.5f) * MASK), 0, MASK - 1);
    const int y = std::clamp(static_cast<int>((v * 0.5f + 0.5f) * MASK), 0, MASK - 1);
    return y * MASK + x;
}

// Hues far apart and luminances spread (yellow, green, violet, red, blue from light to
// dark), so the colours differ even in grey.
constexpr std::array<std::uint32_t, 5> PALETTE = {
    0xe0303a,  // red
    0xffc21a,  // yellow
    0x38c055,  // green
    0x1a4fc8,  // blue
    0xb050e0,  // violet
};

// Indexed like PALETTE: red is a triangle, yellow a star, green a diamond, blue a square and
// violet a plus.
constexpr std::array<MarbleSymbol, 5> COLOUR_SYMBOLS = {MarbleSymbol::Triangle, MarbleSymbol::Star,
                                                        MarbleSymbol::Diamond, MarbleSymbol::Square,
                                                        MarbleSymbol::Plus};

std::uint8_t ToByte(float v) {
    // Adding 0.5 rounds to nearest, and clamping first keeps bright highlights from overflowing
    // the byte.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Color MarbleColour(int index) {
    return Hex(PALETTE[static_cast<std::size_t>(index) % 5]);
}

// Names must match whole, otherwise the result is empty. "marble/Sphere3" gives index 2, a green
// marble with a diamond, while "marble/Sphere12" and "marble/Sphere6" give nothing.
std::optional<MarbleLook> RollingMarbleLook(std::string_view picture) {
    constexpr std::string_view prefix = "marble/";
    if (picture.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view name = picture.substr(prefix.size());
    const auto indexAfter = [&](std::string_view stem) -> int {
        if (name.size() != stem.size() + 1 || name.substr(0, stem.size()) != stem) return -1;
        const char c = name.back();
        return (c >= '1' && c <= '5') ? c - '1' : -1;
    };
    if (const int i = indexAfter("Sphere"); i >= 0) {
        const Color base = MarbleColour(i);
        // Yellow is light: its symbol reads better in a deep ink than in white.
        const Color ink = i == 1 ? Hex(0x7a4a00) : Hex(0xfff8ec);
        // The last value marks the symbol as a mere colour cue, which Shade replaces with a dot
        // when symbols are off. The other looks pass false and keep their symbol.
        return MarbleLook{base,  ink,  COLOUR_SYMBOLS[static_cast<std::size_t>(i)],
                          false, 1.0f, true};
    }
    if (name == "MultiColor") {
        return MarbleLook{Hex(0xffffff), Hex(0xffffff), MarbleSymbol::Star, true, 1.0f, false};
    }
    if (name == "Hidden") {
        return MarbleLook{Hex(0x8d93a6), Hex(0xf4f4fa), MarbleSymbol::Question, false, 0.7f, false};
    }
    if (name == "Black") {
        return MarbleLook{Hex(0x202027), Hex(0x5a5a6a), MarbleSymbol::Ring, false, 1.2f, false};
    }
    if (name == "Color") {
        return MarbleLook{Hex(0xf2eee8), Hex(0xe040a0), MarbleSymbol::Drop, false, 1.1f, false};
    }
    // No clash with the plain "Color" above: indexAfter demands exactly one more character.
    // "Color4" gives index 3, a blue drop.
    if (const int i = indexAfter("Color"); i >= 0) {
        return MarbleLook{Hex(0xf2eee8), MarbleColour(i), MarbleSymbol::Drop, false, 1.1f, false};
    }
    return std::nullopt;
}

// The size is at least 2 because a size of 1 would make the radius 0 and the divisions below
// meaningless.
MarbleShader::MarbleShader(int size) : size_(std::max(2, size)) {
    // The viewer looks from negative z, so visible normals have a negative z and this light comes
    // from the upper left in front.
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.62f, -0.6f));
    const glm::vec3 view(0.0f, 0.0f, -1.0f);
    const glm::vec3 half = glm::normalize(light + view);
    const float radius = static_cast<float>(size_) * 0.5f - 0.5f;  // half a pixel of margin
    const float centre = static_cast<float>(size_) * 0.5f;
    texels_.reserve(static_cast<std::size_t>(size_) * size_);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - centre) / radius;
            // Rows run downwards but y points up on the ball, hence the swapped sign.
            const float dy = (centre - static_cast<float>(y) - 0.5f) / radius;
            const float r2 = dx * dx + dy * dy;
            const float dist = std::sqrt(r2) * radius;
            // Antialiases the rim. At size 32 the radius is 15.5; pixel (0, 16) has its centre
            // about 15.508 away, so its coverage is 0.492 and its alpha 125.
            const float coverage = std::clamp(radius - dist + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            // Rim pixels can have their centre beyond the radius; without the cap the square root
            // below would be taken of a negative number.
            const float clamped = std::min(r2, 0.9999f);
            const glm::vec3 n = glm::normalize(glm::vec3(dx, dy, -std::sqrt(1.0f - clamped)));
            const float lambert = std::max(0.0f, glm::dot(n, light));
            const float facing = -n.z;
            // Ambient occlusion towards the rim keeps the ball round without an outline.
            const float diffuse = (0.30f + 0.82f * lambert) * (0.78f + 0.22f * facing);
            const float nh = std::max(0.0f, glm::dot(n, half));
            // Two highlights are added: a small sharp one from the high power and a wide faint one
            // from the low power.
            const float specular = std::pow(nh, 70.0f) * 0.95f + std::pow(nh, 9.0f) * 0.12f;
            // Zero where the surface faces the viewer and strongest at the rim. The last factor
            // goes from 0.2 at the top of the ball to 1 at the bottom.
            const float rim =
                std::pow(1.0f - facing, 3.0f) * 0.35f * std::max(0.0f, 0.6f - n.y * 0.4f);
            texels_.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), n,
                               diffuse, specular, rim, ToByte(coverage)});
        }
    }
}

// The caller's buffer must hold size_ rows of pitch bytes, with pitch at least size_ * 4. It is
// cleared first because pixels outside the ball have no texel. Colours are written unmultiplied,
// with the rim's coverage only in alpha.
void MarbleShader::Shade(const MarbleLook& look, const glm::mat3& orientation, bool symbols,
                         std::uint8_t* out, int pitch) const {
    for (int y = 0; y < size_; ++y) {
        std::fill_n(out + static_cast<std::ptrdiff_t>(y) * pitch, size_ * 4, std::uint8_t{0});
    }
    // The transpose equals the inverse only for a pure rotation, so orientation must not contain
    // scale.
    const glm::mat3 toBody = glm::transpose(orientation);
    const MarbleSymbol symbol = (look.colourSymbol && !symbols) ? MarbleSymbol::Dot : look.symbol;
    const SymbolMask& mask = Mask(symbol);
    const glm::vec3 base(look.base.r, look.base.g, look.base.b);
    const glm::vec3 ink(look.ink.r, look.ink.g, look.ink.b);
    // Outline of the symbol: a darker shade of the surface, so the mark is crisp on any colour.
    const glm::vec3 outline = base * 0.55f;
    const glm::vec3 sky(0.80f, 0.90f, 1.0f);
    std::array<glm::vec3, 5> wedges{};
    for (int i = 0; i < 5; ++i) {
        const Color c = MarbleColour(i);
        wedges[static_cast<std::size_t>(i)] = {c.r, c.g, c.b};
    }
    for (const Texel& t : texels_) {
        const glm::vec3 b = toBody * t.normal;
        const glm::vec3 a = glm::abs(b);
        // The cube face the normal points through: (u, v) = (p, q) / m on it. Chosen with
        // selects, not branches: neighbouring pixels often lie on different faces.
        const bool zFace = a.z >= a.x && a.z >= a.y;
        const bool xFace = !zFace && a.x >= a.y;
        // For b of about (0.2, 0.9, -0.4) the y face wins: p = 0.2, q = -0.4, m = 0.9, so u is
        // 0.22 and v is -0.44. The sign of the largest component is not used, so opposite faces
        // share one mapping.
        const float p = xFace ? b.z : b.x;
        const float q = (zFace || xFace) ? b.y : b.z;
        const float m = zFace ? a.z : (xFace ? a.x : a.y);
        glm::vec3 albedo = base;
        if (look.wedges) {
            const float turn = std::atan2(b.z, b.x) * 0.159154943f + 0.5f;  // [0, 1)
            // The angle can reach the top of its range, where turn * 5 is 5; the min keeps that in
            // the last wedge.
            const int w = std::min(4, static_cast<int>(turn * 5.0f));
            albedo = wedges[static_cast<std::size_t>(w)];
            // A soft white seam between wedges.
            const float f = turn * 5.0f - static_cast<float>(w);
            // The seam reaches 1/14 of a wedge to either side of a border. At f = 0.03 it is 1 -
            // 0.42 = 0.58, which mixes in about 46% white.
            const float seam = 1.0f - std::clamp(std::min(f, 1.0f - f) * 14.0f, 0.0f, 1.0f);
            albedo = glm::mix(albedo, glm::vec3(1.0f), seam * 0.8f);
        }
        // Most of the surface lies outside the symbol: no need to sample there.
        // (|u| < extent without dividing: m > 0 is the largest of the three components.)
        if (std::max(std::abs(p), std::abs(q)) < mask.extent * m) {
            const float inv = 1.0f / m;
            const int texel = MaskIndex(p * inv, q * inv);
            const float edge = mask.edge[static_cast<std::size_t>(texel)];
            const float fill = mask.fill[static_cast<std::size_t>(texel)];
            // The outline is a shade of base, which a wedge look does not show, so it is left out
            // there.
            if (!look.wedges) albedo = glm::mix(albedo, outline, edge * 0.55f);
            albedo = glm::mix(albedo, ink, fill);
        }
        // Diffuse light scales the surface colour, while rim and highlight are added on top and so
        // show on a black marble too. Sums above 1 are clamped by ToByte.
        glm::vec3 c = albedo * t.diffuse + sky * t.rim + glm::vec3(t.specular * look.gloss);
        std::uint8_t* px = out + static_cast<std::ptrdiff_t>(t.y) * pitch + t.x * 4;
        px[0] = ToByte(c.r);
        px[1] = ToByte(c.g);
        px[2] = ToByte(c.b);
        px[3] = t.alpha;
    }
}

Image MarblePicture(const MarbleLook& look, int size, bool symbols) {
    const MarbleShader shader(size);
    Image image(size, size);
    glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), 0.30f, glm::vec3(1.0f, 0.0f, 0.0f));
    // Each rotate multiplies on the right, so the marble is turned about y first and then tipped
    // about x.
    tilt = glm::rotate(tilt, -0.35f, glm::vec3(0.0f, 1.0f, 0.0f));
    shader.Shade(look, glm::mat3(tilt), symbols, image.rgba.data(), size * 4);
    return image;
}

}  // namespace orbrail::art
