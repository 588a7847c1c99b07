#include "art/marble_shader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

namespace orbrail::art {

namespace {

constexpr int MASK = 64;  // symbol mask resolution over one face, [-1, 1] in u and v

// Fill and outline coverage of a symbol over one cube face.
struct SymbolMask {
    std::array<float, MASK * MASK> fill{};
    std::array<float, MASK * MASK> edge{};
    float extent = 0.0f;  // max(|u|, |v|) of every marked texel: beyond it nothing is drawn
    // Both in one word for the eight-wide path (one load a pixel): fill in the low 16 bits,
    // outline in the high 16, each as 0..65535.
    std::array<std::uint32_t, MASK * MASK> packed{};
};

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
            const float hook = std::max(arc, -lowerLeft);
            const float stem = sdf::Segment(p, {0.02f, -0.06f}, {0.02f, -0.22f}, 0.1f);
            const float dot = sdf::Circle(p, {0.02f, -0.5f}, 0.12f);
            return std::min({hook, stem, dot});
        }
        case MarbleSymbol::Drop: {
            const float round = sdf::Circle(p, {0.0f, -0.14f}, 0.36f);
            const glm::vec2 tri[3] = {{-0.31f, -0.0f}, {0.31f, -0.0f}, {0.0f, 0.62f}};
            return std::min(round, sdf::Polygon(p, tri, 3));
        }
        case MarbleSymbol::Ring:
            return sdf::Ring(p, o, 0.36f, 0.1f);
    }
    return 1.0f;
}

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
                    masks[s].fill[y * MASK + x] = std::clamp(0.5f - d / px, 0.0f, 1.0f);
                    const float edge = std::clamp(0.5f - (d - 0.09f) / px, 0.0f, 1.0f);
                    masks[s].edge[y * MASK + x] = edge;
                    masks[s].packed[y * MASK + x] =
                        static_cast<std::uint32_t>(
                            std::lround(masks[s].fill[y * MASK + x] * 65535.0f)) |
                        (static_cast<std::uint32_t>(std::lround(edge * 65535.0f)) << 16);
                    if (edge > 0.0f) {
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

constexpr std::array<MarbleSymbol, 5> COLOUR_SYMBOLS = {MarbleSymbol::Triangle, MarbleSymbol::Star,
                                                        MarbleSymbol::Diamond, MarbleSymbol::Square,
                                                        MarbleSymbol::Plus};

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Color MarbleColour(int index) {
    return Hex(PALETTE[static_cast<std::size_t>(index) % 5]);
}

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
    if (const int i = indexAfter("Color"); i >= 0) {
        return MarbleLook{Hex(0xf2eee8), MarbleColour(i), MarbleSymbol::Drop, false, 1.1f, false};
    }
    return std::nullopt;
}

MarbleShader::MarbleShader(int size) : size_(std::max(2, size)), stride_((size_ + 7) / 8 * 8) {
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.62f, -0.6f));
    const glm::vec3 view(0.0f, 0.0f, -1.0f);
    const glm::vec3 half = glm::normalize(light + view);
    const float radius = static_cast<float>(size_) * 0.5f - 0.5f;  // half a pixel of margin
    const float centre = static_cast<float>(size_) * 0.5f;
    const std::size_t count = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(size_);
    for (auto* v : {&nx_, &ny_, &nz_, &diffuse_, &specular_, &rim_})
        v->assign(count, 0.0f);
    alpha_.assign(count, 0);
    first_.assign(static_cast<std::size_t>(size_), 0);
    end_.assign(static_cast<std::size_t>(size_), 0);
    for (int y = 0; y < size_; ++y) {
        int lo = size_, hi = 0;
        for (int x = 0; x < size_; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - centre) / radius;
            const float dy = (centre - static_cast<float>(y) - 0.5f) / radius;
            const float r2 = dx * dx + dy * dy;
            const float dist = std::sqrt(r2) * radius;
            const float coverage = std::clamp(radius - dist + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            const float clamped = std::min(r2, 0.9999f);
            const glm::vec3 n = glm::normalize(glm::vec3(dx, dy, -std::sqrt(1.0f - clamped)));
            const float lambert = std::max(0.0f, glm::dot(n, light));
            const float facing = -n.z;
            // Ambient occlusion towards the rim keeps the ball round without an outline.
            const float diffuse = (0.30f + 0.82f * lambert) * (0.78f + 0.22f * facing);
            const float nh = std::max(0.0f, glm::dot(n, half));
            const float specular = std::pow(nh, 70.0f) * 0.95f + std::pow(nh, 9.0f) * 0.12f;
            const float rim =
                std::pow(1.0f - facing, 3.0f) * 0.35f * std::max(0.0f, 0.6f - n.y * 0.4f);
            const std::size_t i = static_cast<std::size_t>(y) * stride_ + x;
            nx_[i] = n.x;
            ny_[i] = n.y;
            nz_[i] = n.z;
            diffuse_[i] = diffuse;
            specular_[i] = specular;
            rim_[i] = rim;
            alpha_[i] = ToByte(coverage);
            lo = std::min(lo, x);
            hi = std::max(hi, x + 1);
        }
        if (lo < hi) {
            first_[static_cast<std::size_t>(y)] = lo / 8 * 8;
            end_[static_cast<std::size_t>(y)] = (hi + 7) / 8 * 8;
        }
    }
}

namespace {

// What a shading needs besides the geometry: the turn into body axes and the paint.
struct Paint {
    glm::mat3 toBody;
    glm::vec3 base, ink, outline;
    float gloss;
    const SymbolMask* mask;
};

Paint MakePaint(const MarbleLook& look, const glm::mat3& orientation, bool symbols) {
    const MarbleSymbol symbol = (look.colourSymbol && !symbols) ? MarbleSymbol::Dot : look.symbol;
    const glm::vec3 base(look.base.r, look.base.g, look.base.b);
    // Outline of the symbol: a darker shade of the surface, so the mark is crisp on any colour.
    return {glm::transpose(orientation),
            base,
            glm::vec3(look.ink.r, look.ink.g, look.ink.b),
            base * 0.55f,
            look.gloss,
            &Mask(symbol)};
}

const glm::vec3 SKY(0.80f, 0.90f, 1.0f);

// Eight pixels at once through GCC's vector extensions: the same code becomes AVX2 and FMA
// where the processor has them and pairs of SSE2 operations where it does not. The vector
// types never cross a call that is not inlined (the helpers are inlined even without
// optimisation, as each clone calls them with its own register widths), so the ABI notes
// about them do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"  // to the end of the file: GCC reports it there
using F8 = float __attribute__((vector_size(32)));
using I8 = std::int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline F8 Load(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline F8 Abs(const F8& v) {
    return v < 0.0f ? -v : v;
}
[[gnu::always_inline]] inline F8 Max(const F8& a, const F8& b) {
    return a > b ? a : b;
}
// Whether any lane of a comparison's result is set.
[[gnu::always_inline]] inline bool Any(const I8& mask) {
    std::uint64_t w[4];
    std::memcpy(w, &mask, sizeof w);
    return (w[0] | w[1] | w[2] | w[3]) != 0;
}
[[gnu::always_inline]] inline F8 Min(const F8& a, const F8& b) {
    return a < b ? a : b;
}
[[gnu::always_inline]] inline I8 ByteOf(const F8& v) {
    const F8 c = Max(Min(v, F8{} + 1.0f), F8{});
    return __builtin_convertvector(c * 255.0f + 0.5f, I8);
}

// Channel `c` of eight pixels as bytes: the surface colour with the symbol's outline
// (`marks[0]`) and fill (`marks[1]`) over it, lit.
[[gnu::always_inline]] inline I8 Channel(const Paint& paint, const glm::vec3& edgeMix, int c,
                                         const F8 (&marks)[2], const F8& diffuse, const F8& rim,
                                         const F8& shine) {
    const F8 marked = paint.base[c] + edgeMix[c] * marks[0];
    const F8 albedo = marked + (paint.ink[c] - marked) * marks[1];
    return ByteOf(albedo * diffuse + SKY[c] * rim + shine);
}

struct Geometry {
    const float *nx, *ny, *nz, *diffuse, *specular, *rim;
    const std::int32_t* alpha;
    const int *first, *end;
    int size, stride;
};

// GCC clones the loop for AVX2 processors. Clang (the fuzz build's compiler) refuses the
// clone's calls to the inlined helpers, which it checks for the ABI before inlining them, so
// there the loop is built once, for the default target.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
// The geometry and the paint come by value: stores through `out` (bytes, which may alias
// anything) then cannot make the compiler load them again for every group.
void ShadeEightWide(const Geometry g, const Paint paint, std::uint8_t* out, int pitch) {
    const glm::mat3 m = paint.toBody;
    const float extent = paint.mask->extent;
    const std::uint32_t* marksOf = paint.mask->packed.data();
    const glm::vec3 edgeMix = (paint.outline - paint.base) * 0.55f;
    for (int y = 0; y < g.size; ++y) {
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
        std::memset(row, 0, static_cast<std::size_t>(g.size) * 4);
        const int end = g.end[y];
        for (int x = g.first[y]; x < end; x += 8) {
            const std::size_t i = static_cast<std::size_t>(y) * g.stride + x;
            const F8 nx = Load(g.nx + i), ny = Load(g.ny + i), nz = Load(g.nz + i);
            // The normal in body axes (glm is column-major: row k of toBody is m[.][k]).
            const F8 bx = m[0][0] * nx + m[1][0] * ny + m[2][0] * nz;
            const F8 by = m[0][1] * nx + m[1][1] * ny + m[2][1] * nz;
            const F8 bz = m[0][2] * nx + m[1][2] * ny + m[2][2] * nz;
            const F8 ax = Abs(bx), ay = Abs(by), az = Abs(bz);
            // The cube face the normal points through: (u, v) = (p, q) / m on it.
            const I8 zFace = (az >= ax) & (az >= ay);
            const I8 xFace = ~zFace & (ax >= ay);
            const F8 p = xFace ? bz : bx;
            const F8 q = (zFace | xFace) ? by : bz;
            const F8 major = zFace ? az : (xFace ? ax : ay);
            const I8 inside = Max(Abs(p), Abs(q)) < extent * major;
            F8 edge{}, fill{};
            if (Any(inside)) {
                const F8 inv = 1.0f / major;
                const I8 mx = __builtin_convertvector((p * inv * 0.5f + 0.5f) * MASK, I8);
                const I8 my = __builtin_convertvector((q * inv * 0.5f + 0.5f) * MASK, I8);
                const I8 cx = mx < 0 ? I8{} : (mx > MASK - 1 ? I8{} + (MASK - 1) : mx);
                const I8 cy = my < 0 ? I8{} : (my > MASK - 1 ? I8{} + (MASK - 1) : my);
                const I8 texel = cy * MASK + cx;
                I8 word;
                for (int k = 0; k < 8; ++k)
                    word[k] = static_cast<std::int32_t>(marksOf[texel[k]]);
                word = inside ? word : I8{};
                constexpr float UNIT = 1.0f / 65535.0f;
                fill = __builtin_convertvector(word & 0xffff, F8) * UNIT;
                edge = __builtin_convertvector((word >> 16) & 0xffff, F8) * UNIT;
            }
            const F8 diffuse = Load(g.diffuse + i), rim = Load(g.rim + i);
            const F8 shine = Load(g.specular + i) * paint.gloss;
            const F8 marks[2] = {edge, fill};
            I8 alpha;
            std::memcpy(&alpha, g.alpha + i, sizeof alpha);
            const I8 rgba = Channel(paint, edgeMix, 0, marks, diffuse, rim, shine) |
                            (Channel(paint, edgeMix, 1, marks, diffuse, rim, shine) << 8) |
                            (Channel(paint, edgeMix, 2, marks, diffuse, rim, shine) << 16) |
                            (alpha << 24);
            std::uint8_t* to = row + static_cast<std::ptrdiff_t>(x) * 4;
            if (x + 8 <= g.size) {
                std::memcpy(to, &rgba, sizeof rgba);
            } else {
                std::memcpy(to, &rgba, static_cast<std::size_t>(g.size - x) * 4);
            }
        }
    }
}

}  // namespace

void MarbleShader::Shade(const MarbleLook& look, const glm::mat3& orientation, bool symbols,
                         std::uint8_t* out, int pitch) const {
    if (look.wedges) {
        ShadeEachPixel(look, orientation, symbols, out, pitch);
        return;
    }
    const Geometry g{nx_.data(),       ny_.data(),  nz_.data(),    diffuse_.data(),
                     specular_.data(), rim_.data(), alpha_.data(), first_.data(),
                     end_.data(),      size_,       stride_};
    ShadeEightWide(g, MakePaint(look, orientation, symbols), out, pitch);
}

void MarbleShader::ShadeEachPixel(const MarbleLook& look, const glm::mat3& orientation,
                                  bool symbols, std::uint8_t* out, int pitch) const {
    const Paint paint = MakePaint(look, orientation, symbols);
    const SymbolMask& mask = *paint.mask;
    std::array<glm::vec3, 5> wedges{};
    for (int i = 0; i < 5; ++i) {
        const Color c = MarbleColour(i);
        wedges[static_cast<std::size_t>(i)] = {c.r, c.g, c.b};
    }
    for (int y = 0; y < size_; ++y) {
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
        std::fill_n(row, size_ * 4, std::uint8_t{0});
        for (int x = 0; x < size_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * stride_ + x;
            if (alpha_[i] == 0) continue;
            const glm::vec3 b = paint.toBody * glm::vec3(nx_[i], ny_[i], nz_[i]);
            const glm::vec3 a = glm::abs(b);
            // The cube face the normal points through: (u, v) = (p, q) / m on it.
            const bool zFace = a.z >= a.x && a.z >= a.y;
            const bool xFace = !zFace && a.x >= a.y;
            const float p = xFace ? b.z : b.x;
            const float q = (zFace || xFace) ? b.y : b.z;
            const float m = zFace ? a.z : (xFace ? a.x : a.y);
            glm::vec3 albedo = paint.base;
            if (look.wedges) {
                const float turn = std::atan2(b.z, b.x) * 0.159154943f + 0.5f;  // [0, 1)
                const int w = std::min(4, static_cast<int>(turn * 5.0f));
                albedo = wedges[static_cast<std::size_t>(w)];
                // A soft white seam between wedges.
                const float f = turn * 5.0f - static_cast<float>(w);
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
                if (!look.wedges) albedo = glm::mix(albedo, paint.outline, edge * 0.55f);
                albedo = glm::mix(albedo, paint.ink, fill);
            }
            const glm::vec3 c =
                albedo * diffuse_[i] + SKY * rim_[i] + glm::vec3(specular_[i] * paint.gloss);
            std::uint8_t* px = row + static_cast<std::ptrdiff_t>(x) * 4;
            px[0] = ToByte(c.r);
            px[1] = ToByte(c.g);
            px[2] = ToByte(c.b);
            px[3] = static_cast<std::uint8_t>(alpha_[i]);
        }
    }
}

Image MarblePicture(const MarbleLook& look, int size, bool symbols) {
    const MarbleShader shader(size);
    Image image(size, size);
    glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), 0.30f, glm::vec3(1.0f, 0.0f, 0.0f));
    tilt = glm::rotate(tilt, -0.35f, glm::vec3(0.0f, 1.0f, 0.0f));
    shader.Shade(look, glm::mat3(tilt), symbols, image.rgba.data(), size * 4);
    return image;
}

}  // namespace orbrail::art
