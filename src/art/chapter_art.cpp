// The map's chapter bands: one tall picture per chapter of ten levels, drawn behind that
// stretch of the road. Each is one per-pixel function of the position in map units (the
// band is 9 wide; its height comes from the picture's aspect), so its motifs keep their
// size whatever the band's height, in mid tones so the road and its buttons stand out.
#include <cmath>

#include "art/picture_art.h"

namespace orbrail::art::detail {

namespace {

// Fir trees standing in rows: 1 inside a tree's silhouette, 0 outside (soft at the edge).
float Firs(glm::vec2 p, std::uint32_t seed) {
    const float row = std::floor(p.y / 1.6f);
    const float cell = std::floor(p.x / 1.3f + row * 0.37f);
    const auto r = static_cast<std::int32_t>(row), c = static_cast<std::int32_t>(cell);
    if (Hash01(c, r, seed) > 0.55f) return 0.0f;
    const float cx = (cell + 0.5f - row * 0.37f) * 1.3f + (Hash01(c, r, seed + 1) - 0.5f) * 0.4f;
    const float base = row * 1.6f + 0.2f;
    const float h = 0.9f + Hash01(c, r, seed + 2) * 0.5f;
    const float up = (p.y - base) / h;  // 0 at the foot, 1 at the tip
    if (up < 0.0f || up > 1.0f) return 0.0f;
    const float half = 0.32f * (1.0f - up) + 0.03f;
    return 1.0f - Smoothstep(half - 0.04f, half, std::abs(p.x - cx));
}

// `q` in map units from the band's centre, `t` 0 at its bottom and 1 at its top.
Color Band(int chapter, glm::vec2 q, float t) {
    const float n = Fbm(q * 0.45f, 300u + static_cast<std::uint32_t>(chapter), 4);
    switch (chapter) {
        case 1: {  // meadow: grass in soft patches, scattered flowers
            Color c = Lerp3(Hex(0x3d7a3a), Hex(0x5a9a48), Hex(0x7fb65a), t);
            c = Mix(c, Hex(0x2f6630), Smoothstep(0.45f, 0.75f, n) * 0.45f);
            const float flowers = Spots(q, 2.2f, 0.07f, 0.16f, 11u);
            const float yellow = Spots(q + glm::vec2(0.4f), 1.8f, 0.06f, 0.15f, 12u);
            return Mix(Mix(c, Hex(0xf8f4d8), flowers * 0.55f), Hex(0xf2d040), yellow * 0.6f);
        }
        case 2: {  // shore: the sea on the left, a winding beach on the right, surf between
            const float coast = 0.6f + std::sin(q.y * 0.45f) * 1.2f + (n - 0.5f) * 1.4f;
            const float d = q.x - coast;  // > 0 on the sand
            const Color sea = Mix(Hex(0x0f5a80), Hex(0x2b9cb4), Smoothstep(-4.0f, 0.0f, d));
            const float waves = std::sin(q.y * 4.0f + std::sin(q.x * 1.3f + n * 5.0f) * 1.8f);
            const Color water = Mix(sea, Hex(0xa8e8ea), Smoothstep(0.8f, 1.0f, waves) * 0.25f);
            const Color sand = Mix(Hex(0xd8bc7c), Hex(0xeed8a0), n);
            const float surf = 1.0f - Smoothstep(0.0f, 0.25f, std::abs(d + 0.1f));
            const Color c = Mix(water, sand, Smoothstep(-0.05f, 0.05f, d));
            const float shells = Spots(q, 3.0f, 0.06f, 0.12f, 23u) * Smoothstep(0.3f, 0.6f, d);
            return Mix(Mix(c, Hex(0xffffff), surf * 0.75f), Hex(0xf8e8e0), shells * 0.8f);
        }
        case 3: {  // desert: warm dunes in ridges, a few dark stones
            Color c = Lerp3(Hex(0xb86a30), Hex(0xd89a50), Hex(0xeec480), t);
            const float ridges = std::sin((q.y + std::sin(q.x * 0.5f + n * 3.0f) * 0.8f) * 1.7f);
            c = Mix(c, Hex(0x8a4a22), Smoothstep(0.5f, 1.0f, ridges) * 0.3f);
            c = Mix(c, Hex(0xf8dca0), Smoothstep(-1.0f, -0.7f, -ridges) * 0.12f);
            return Mix(c, Hex(0x6a3a1c), Spots(q, 1.8f, 0.05f, 0.12f, 31u) * 0.6f);
        }
        case 4: {  // forest at dusk: a violet to amber sky behind rows of dark firs, fireflies
            Color c = Lerp3(Hex(0x6a3050), Hex(0x8a4a5a), Hex(0xc87a50), 1.0f - t);
            c = Mix(c, Hex(0x3a1c40), Smoothstep(0.4f, 0.8f, n) * 0.35f);
            c = Mix(c, Hex(0x1e1630), Firs(q, 41u) * 0.75f);
            return Mix(c, Hex(0xfff0a0), Spots(q, 2.4f, 0.06f, 0.1f, 42u) * 0.85f);
        }
        default: {  // night sky: deep blue, a milky band, stars and a glow at the top
            Color c = Lerp3(Hex(0x0a0c2a), Hex(0x141c4a), Hex(0x24306a), t);
            const float milky = Smoothstep(0.3f, 0.9f, n) *
                                (1.0f - Smoothstep(0.0f, 3.0f, std::abs(q.x + q.y * 0.25f)));
            c = Mix(c, Hex(0x5a5aa0), milky * 0.45f);
            const float stars =
                std::max(Spots(q, 6.0f, 0.1f, 0.1f, 51u), Spots(q, 2.0f, 0.05f, 0.1f, 52u));
            c = Mix(c, Hex(0xfff8e0), stars * 0.95f);
            return Mix(c, Hex(0x8a7ad0), Smoothstep(0.75f, 1.0f, t) * 0.3f);
        }
    }
}

}  // namespace

void DrawChapterBand(int chapter, Canvas& canvas) {
    const float aspect = canvas.Aspect();
    // Map units per picture unit: the band is 9 map units wide.
    const float scale = 4.5f / aspect;
    canvas.Fill([](glm::vec2) { return -1.0f; },
                [=](glm::vec2 p) {
                    const glm::vec2 q = p * scale;
                    const Color c = Band(chapter, q, (p.y + 1.0f) * 0.5f);
                    // Shaded towards the sides, and a little at the band's ends so that
                    // one chapter's ground meets the next at a soft seam.
                    const float side = 1.0f - 0.25f * Smoothstep(2.5f, 4.6f, std::abs(q.x));
                    const float end = 1.0f - 0.2f * Smoothstep(scale - 0.8f, scale, std::abs(q.y));
                    const float v = side * end;
                    return Color{c.r * v, c.g * v, c.b * v, 1.0f};
                });
}

}  // namespace orbrail::art::detail
