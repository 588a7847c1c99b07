/*
 * Holds pixels as premultiplied colour in floats, so layers add up by simple arithmetic, and
 * converts them to 8-bit straight alpha in one last step, ToImage. Blit goes the other way,
 * premultiplying a finished picture's bytes as it lays them over the surface. The distance
 * functions return negative values inside a shape, which the canvas's fill templates turn into
 * coverage. The noise functions rest on one integer hash, so equal inputs and seeds give equal
 * pictures and no state is kept between calls.
 */
#include "art/canvas.h"

#include <algorithm>
#include <numbers>

#include <glm/geometric.hpp>

namespace orbrail::art {

// Splits the colour wheel into six sectors, with f the position inside one. Whole turns drop out,
// so -0.25 equals 0.75. Hue 0.5 gives h = 3, f = 0 and q = value, hence {p, value, value}, a cyan.
Color Hsv(float hue, float saturation, float value, float alpha) {
    const float h = (hue - std::floor(hue)) * 6.0f;
    // A tiny negative hue can round up to a full turn, making h exactly 6; the remainder brings
    // that back to sector 0.
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
        case 0:
            return {value, t, p, alpha};
        case 1:
            return {q, value, p, alpha};
        case 2:
            return {p, value, t, alpha};
        case 3:
            return {p, q, value, alpha};
        case 4:
            return {t, p, value, alpha};
        default:
            return {value, p, q, alpha};
    }
}

// At least one pixel each way keeps Aspect() and PixelSize() from dividing by zero. px_ is sized
// from the clamped members, so it must stay declared after them.
Canvas::Canvas(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      px_(static_cast<std::size_t>(width_) * height_, glm::vec4(0.0f)) {}

void Canvas::Blit(const Image& image, int x, int y, Color tint) {
    for (int row = 0; row < image.height; ++row) {
        const int ty = y + row;
        // Parts of the picture off the surface are skipped, so x and y may be negative.
        if (ty < 0 || ty >= height_) continue;
        for (int col = 0; col < image.width; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= width_) continue;
            const std::uint8_t* s = image.Pixel(col, row);
            const float a = static_cast<float>(s[3]) / 255.0f * tint.a;
            if (a <= 0.0f) continue;
            glm::vec4& d = px_[static_cast<std::size_t>(ty) * width_ + tx];
            const glm::vec4 src(static_cast<float>(s[0]) / 255.0f * tint.r * a,
                                static_cast<float>(s[1]) / 255.0f * tint.g * a,
                                static_cast<float>(s[2]) / 255.0f * tint.b * a, a);
            // Source-over for premultiplied colour: white at alpha 0.5 over opaque black gives
            // (0.5, 0.5, 0.5, 1).
            d = src + d * (1.0f - a);
        }
    }
}

// Scales colour along with alpha because pixels are premultiplied; with alpha alone reduced,
// ToImage would divide by less and brighten the colours.
void Canvas::FadeAll(float k) {
    for (glm::vec4& p : px_)
        p *= k;
}

namespace {

// std::lround of a value in [0, 255], to the same byte, without the library call (a large
// part of turning a canvas into an image): v minus its whole part is exact there.
std::uint8_t RoundToByte(float v) {
    // The cast truncates, which is the whole part only for v >= 0. 255 has no fraction, so the
    // result can't reach 256.
    const int whole = static_cast<int>(v);
    return static_cast<std::uint8_t>(v - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

}  // namespace

// Undoes the premultiplication: a pixel (0.25, 0, 0, 0.5) becomes red 0.25 / 0.5 * 255 = 127.5,
// stored as 128, with alpha 128.
Image Canvas::ToImage() const {
    Image out(width_, height_);
    for (std::size_t i = 0; i < px_.size(); ++i) {
        const glm::vec4 p = glm::clamp(px_[i], glm::vec4(0.0f), glm::vec4(1.0f));
        std::uint8_t* d = out.rgba.data() + i * 4;
        // Such an alpha would round to byte 0 anyway (255 / 512 is below 0.5), and leaving here
        // avoids dividing by zero.
        if (p.a <= 1.0f / 512.0f) {
            d[0] = d[1] = d[2] = d[3] = 0;
            continue;
        }
        // The quotient can pass 1 where a colour exceeds its alpha, so it is clamped to stay in
        // RoundToByte's range.
        const auto channel = [&](float premultiplied) {
            return RoundToByte(std::clamp(premultiplied / p.a, 0.0f, 1.0f) * 255.0f);
        };
        d[0] = channel(p.r);
        d[1] = channel(p.g);
        d[2] = channel(p.b);
        d[3] = RoundToByte(p.a * 255.0f);
    }
    return out;
}

namespace sdf {

// Keeps the smallest squared distance to an edge and flips the sign at each edge crossed by a
// horizontal ray from p. The points may run either way round; count must be at least 1.
float Polygon(glm::vec2 p, const glm::vec2* points, int count) {
    // Exact signed distance to a simple polygon (winding test for the sign).
    float d = glm::dot(p - points[0], p - points[0]);
    float sign = 1.0f;
    // j trails i, starting at the last point, so the closing edge is included.
    for (int i = 0, j = count - 1; i < count; j = i, ++i) {
        const glm::vec2 e = points[j] - points[i];
        const glm::vec2 w = p - points[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Each edge owns its lower end but not its upper one, so a ray through a shared corner
        // isn't counted twice.
        const bool c1 = p.y >= points[i].y, c2 = p.y<points[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// Even corners are tips, odd ones notches, starting straight up. Five points make 10 corners, 36
// degrees apart. n is capped at 16 because pts holds 32.
float Star(glm::vec2 p, glm::vec2 c, float r, int n, float inner) {
    glm::vec2 pts[32];
    const int count = std::min(n, 16) * 2;
    for (int i = 0; i < count; ++i) {
        const float angle = std::numbers::pi_v<float> * 0.5f + static_cast<float>(i) *
                                                                   std::numbers::pi_v<float> *
                                                                   2.0f / static_cast<float>(count);
        const float radius = (i % 2 == 0) ? r : r * inner;
        pts[i] = c + glm::vec2(std::cos(angle), std::sin(angle)) * radius;
    }
    return Polygon(p, pts, count);
}

float Triangle(glm::vec2 p, glm::vec2 c, float r) {
    const glm::vec2 pts[3] = {c + glm::vec2(0.0f, r), c + glm::vec2(-0.866f * r, -0.5f * r),
                              c + glm::vec2(0.866f * r, -0.5f * r)};
    return Polygon(p, pts, 3);
}

// Works on a heart of unit size, then multiplies by r so the distance is back in picture units, as
// edge antialiasing needs.
float Heart(glm::vec2 p, glm::vec2 c, float r) {
    // Two lobes and a point below, joined smoothly enough for icons.
    const glm::vec2 q = (p - c) / r;
    const float lobes =
        std::min(Circle(q, {-0.45f, 0.25f}, 0.52f), Circle(q, {0.45f, 0.25f}, 0.52f));
    const glm::vec2 point[3] = {{-0.93f, 0.05f}, {0.0f, -0.95f}, {0.93f, 0.05f}};
    return std::min(lobes, Polygon(q, point, 3)) * r;
}

}  // namespace sdf

namespace {

// Unsigned arithmetic wraps, so negative cells are fine. The shifts carry high bits down into the
// low ones that Lattice keeps.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 24 bits fit a float exactly, so both 0 and 1 can occur.
float Lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xffffffu) / static_cast<float>(0xffffff);
}

}  // namespace

float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return Lattice(x, y, seed);
}

float Noise(glm::vec2 p, std::uint32_t seed) {
    // Floor, not a plain cast, keeps cells even across zero: -0.25 lies in cell -1 at 0.75.
    const float fx = std::floor(p.x), fy = std::floor(p.y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const float tx = p.x - fx, ty = p.y - fy;
    // These weights have zero slope at 0 and 1, so no crease shows at cell borders.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Dividing by the summed amplitudes keeps the result in range: three octaves weigh 0.5 + 0.25 +
// 0.125 = 0.875. At least one octave is needed, or this is 0 / 0.
float Fbm(glm::vec2 p, std::uint32_t seed, int octaves) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(p, seed + static_cast<std::uint32_t>(i) * 131u) * amplitude;
        total += amplitude;
        p = p * 2.03f + glm::vec2(17.1f, -9.7f);
        amplitude *= 0.5f;
    }
    return sum / total;
}

float Spots(glm::vec2 p, float density, float chance, float radius, std::uint32_t seed) {
    const glm::vec2 q = p * density;
    const glm::vec2 cell = glm::floor(q);
    float best = 0.0f;
    // A spot can spill out of its cell, so the neighbours are searched too. Centres stay 0.1 from
    // cell borders and sizes reach 1.5 * radius, so radii up to about 0.73 are never cut off.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const glm::vec2 k = cell + glm::vec2(dx, dy);
            const auto kx = static_cast<std::int32_t>(k.x), ky = static_cast<std::int32_t>(k.y);
            if (Hash01(kx, ky, seed) > chance) continue;
            const glm::vec2 centre =
                k + glm::vec2(Hash01(kx, ky, seed + 1), Hash01(kx, ky, seed + 2)) * 0.8f +
                glm::vec2(0.1f);
            const float size = radius * (0.5f + Hash01(kx, ky, seed + 3));
            const float d = glm::length(q - centre) / size;
            // Solid out to 60% of the spot's size, then fading to 0; taking the maximum keeps
            // overlaps within 1.
            best = std::max(best, 1.0f - Smoothstep(0.6f, 1.0f, d));
        }
    }
    return best;
}

}  // namespace orbrail::art
