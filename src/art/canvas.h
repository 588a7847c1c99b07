#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace orbrail::art {

// An RGBA picture with straight (not premultiplied) alpha, 8 bits per channel, rows top to
// bottom, 4 bytes per pixel in the order R, G, B, A (SDL_PIXELFORMAT_RGBA32).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// A colour with straight alpha, every channel in [0, 1].
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

inline Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
inline Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
inline Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A colour from hue (turns, any real), saturation and value, all in [0, 1].
Color Hsv(float hue, float saturation, float value, float alpha = 1.0f);

// A float drawing surface in picture units: y runs from -1 (bottom) to +1 (top) and x from
// -Aspect() to +Aspect(), so a drawing keeps its shape at every pixel size. Pixels hold
// premultiplied colour; shapes are signed distance functions (negative inside) and their
// edges are antialiased over one pixel.
class Canvas {
  public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    // Length of one pixel in picture units.
    float PixelSize() const { return 2.0f / static_cast<float>(height_); }

    // Composites `paint(p)` over the pixels where the shape `sdf(p)` is inside, with
    // coverage from the distance. `paint` returns a Color; `sdf` a float in picture units.
    // `reach` bounds the shape (|p - centre| <= reach) so that only those pixels are visited;
    // a negative reach visits the whole canvas.
    template <class Sdf, class Paint>
    void Fill(Sdf&& sdf, Paint&& paint, glm::vec2 centre = {0, 0}, float reach = -1.0f);

    // Same with one colour.
    template <class Sdf>
    void Fill(Sdf&& sdf, Color color, glm::vec2 centre = {0, 0}, float reach = -1.0f) {
        Fill(
            std::forward<Sdf>(sdf), [color](glm::vec2) { return color; }, centre, reach);
    }

    // Adds light: `paint(p)` scaled by coverage is added to the colour (alpha grows too).
    template <class Sdf, class Paint>
    void Glow(Sdf&& sdf, Paint&& paint, glm::vec2 centre = {0, 0}, float reach = -1.0f);

    // Composites a straight-alpha image with its top-left corner at pixel (x, y).
    void Blit(const Image& image, int x, int y, Color tint = {1, 1, 1, 1});

    // Multiplies every pixel's alpha by `k` (for translucent layers drawn afterwards).
    void FadeAll(float k);

    glm::vec2 ToUnits(float px, float py) const {
        return {(px - static_cast<float>(width_) * 0.5f) * PixelSize(),
                (static_cast<float>(height_) * 0.5f - py) * PixelSize()};
    }

    Image ToImage() const;

  private:
    template <class Visit>
    void ForPixels(glm::vec2 centre, float reach, Visit&& visit);

    int width_;
    int height_;
    std::vector<glm::vec4> px_;
};

template <class Visit>
void Canvas::ForPixels(glm::vec2 centre, float reach, Visit&& visit) {
    int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
    if (reach >= 0.0f) {
        const float inv = 1.0f / PixelSize();
        const float cx = centre.x * inv + static_cast<float>(width_) * 0.5f;
        const float cy = static_cast<float>(height_) * 0.5f - centre.y * inv;
        const float r = reach * inv + 2.0f;
        x0 = std::max(0, static_cast<int>(std::floor(cx - r)));
        x1 = std::min(width_, static_cast<int>(std::ceil(cx + r)));
        y0 = std::max(0, static_cast<int>(std::floor(cy - r)));
        y1 = std::min(height_, static_cast<int>(std::ceil(cy + r)));
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            visit(px_[static_cast<std::size_t>(y) * width_ + x],
                  ToUnits(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }
}

template <class Sdf, class Paint>
void Canvas::Fill(Sdf&& sdf, Paint&& paint, glm::vec2 centre, float reach) {
    const float inv = 1.0f / PixelSize();
    ForPixels(centre, reach, [&](glm::vec4& dst, glm::vec2 p) {
        const float coverage = std::clamp(0.5f - sdf(p) * inv, 0.0f, 1.0f);
        if (coverage <= 0.0f) return;
        const Color c = paint(p);
        const float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
        dst = glm::vec4(c.r * a, c.g * a, c.b * a, a) + dst * (1.0f - a);
    });
}

template <class Sdf, class Paint>
void Canvas::Glow(Sdf&& sdf, Paint&& paint, glm::vec2 centre, float reach) {
    const float inv = 1.0f / PixelSize();
    ForPixels(centre, reach, [&](glm::vec4& dst, glm::vec2 p) {
        const float coverage = std::clamp(0.5f - sdf(p) * inv, 0.0f, 1.0f);
        if (coverage <= 0.0f) return;
        const Color c = paint(p);
        const float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
        dst = glm::min(dst + glm::vec4(c.r * a, c.g * a, c.b * a, a), glm::vec4(1.0f));
    });
}

// Signed distance functions in picture units (negative inside).
namespace sdf {

inline float Circle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}

inline float Ring(glm::vec2 p, glm::vec2 c, float r, float halfThickness) {
    return std::abs(glm::length(p - c) - r) - halfThickness;
}

// Axis-aligned box with half extents `half` and corner radius `radius`.
inline float Box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius = 0.0f) {
    const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A capsule around the segment a-b.
inline float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Rotates p about c by `angle` radians (counter-clockwise), for drawing turned shapes.
inline glm::vec2 Turn(glm::vec2 p, glm::vec2 c, float angle) {
    const float s = std::sin(-angle), co = std::cos(-angle);
    const glm::vec2 d = p - c;
    return c + glm::vec2(d.x * co - d.y * s, d.x * s + d.y * co);
}

// Convex polygon given counter-clockwise; exact outside distance is not needed for fills.
float Polygon(glm::vec2 p, const glm::vec2* points, int count);

// Regular star with `n` points, outer radius r, inner radius r * inner, one point up.
float Star(glm::vec2 p, glm::vec2 c, float r, int n, float inner);

// Equilateral triangle pointing up with circumradius r.
float Triangle(glm::vec2 p, glm::vec2 c, float r);

// A heart of about r half-width, point down.
float Heart(glm::vec2 p, glm::vec2 c, float r);

inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Subtract(float a, float b) {
    return std::max(a, -b);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}

}  // namespace sdf

// Smooth value noise in [0, 1] on a unit lattice; `seed` picks an independent field.
float Noise(glm::vec2 p, std::uint32_t seed);
// A uniform pseudo-random value in [0, 1] for an integer cell.
float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Fractal sum of `octaves` noise layers, in [0, 1].
float Fbm(glm::vec2 p, std::uint32_t seed, int octaves);

// From a (t = 0) through b (t = 0.5) to c (t = 1).
inline Color Lerp3(Color a, Color b, Color c, float t) {
    return t < 0.5f ? Mix(a, b, t * 2.0f) : Mix(b, c, t * 2.0f - 1.0f);
}

// Round soft spots on a jittered grid, in [0, 1]: `density` cells per unit of p, `chance` of a
// spot in a cell, `radius` in cells; `seed` .. `seed` + 3 pick the spots' fields.
float Spots(glm::vec2 p, float density, float chance, float radius, std::uint32_t seed);

inline float Smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace orbrail::art
