// The eight level backgrounds. Each is one per-pixel function of the picture position: a
// gradient, a theme pattern and a vignette, kept in mid tones so marbles and track stand out.
#include <cmath>

#include "art/picture_art.h"

namespace orbrail::art::detail {

namespace {

// Subtracting the floor keeps the result in 0..1 for negative input too: -0.25 gives 0.75, so a
// tiled pattern runs on unbroken through the middle of the picture.
glm::vec2 Fract(glm::vec2 v) {
    return v - glm::floor(v);
}

// Colour of one theme at one picture position. The theme number is part of the noise seed, so n
// differs from theme to theme, and t climbs from 0 at the bottom to 1 at the top to drive the
// gradient. A number outside 1 to 7 gets the last theme.
Color Theme(int theme, glm::vec2 p) {
    const float n = Fbm(p * 2.2f, 100u + static_cast<std::uint32_t>(theme), 4);
    const float t = Smoothstep(-1.0f, 1.0f, p.y);
    switch (theme) {
        case 1: {  // meadow
            Color c = Lerp3(Hex(0x2f6b3a), Hex(0x4f8f45), Hex(0x86b860), t);
            c = Mix(c, Hex(0x9ccf6a), (n - 0.5f) * 0.5f + 0.1f);
            const float flowers = Spots(p, 14.0f, 0.12f, 0.12f, 11u);
            return Mix(c, Hex(0xf6f0b0), flowers * 0.35f);
        }
        case 2: {  // lagoon
            Color c = Lerp3(Hex(0x0b3d5c), Hex(0x126b84), Hex(0x3aa7b0), t);
            // Crests lie about 0.17 apart (2 pi / 38). The inner sine and the noise bend them, and
            // the Smoothstep below keeps only values above 0.75, the top of each crest.
            const float waves = std::sin(p.y * 38.0f + std::sin(p.x * 9.0f + n * 6.0f) * 1.6f);
            return Mix(c, Hex(0x9fe6e6),
                       Smoothstep(0.75f, 1.0f, waves) * 0.18f + (n - 0.5f) * 0.15f);
        }
        case 3: {  // dunes
            Color c = Lerp3(Hex(0x9a5a2c), Hex(0xc98a4a), Hex(0xe8c07e), t);
            const float ridges = std::sin((p.y + std::sin(p.x * 3.0f + n * 4.0f) * 0.12f) * 26.0f);
            return Mix(c, Hex(0x7a3f1e), Smoothstep(0.4f, 1.0f, ridges) * 0.22f);
        }
        case 4: {  // night
            Color c = Lerp3(Hex(0x0d0b2a), Hex(0x221a52), Hex(0x3d2b78), t);
            c = Mix(c, Hex(0x6a4fb0), Smoothstep(0.45f, 0.8f, n) * 0.35f);
            const float stars = Spots(p, 45.0f, 0.08f, 0.12f, 21u);
            return Mix(c, Hex(0xfff8e0), stars * 0.9f);
        }
        case 5: {  // autumn
            Color c = Lerp3(Hex(0x5a2410), Hex(0x9a4418), Hex(0xd07a2c), t);
            const float leaves = Smoothstep(0.58f, 0.64f, Fbm(p * 6.0f, 55u, 3));
            return Mix(Mix(c, Hex(0xe8a33a), leaves * 0.35f), Hex(0x3a1408), (0.5f - n) * 0.3f);
        }
        case 6: {  // glacier
            Color c = Lerp3(Hex(0x4f7fa6), Hex(0x7fb2d0), Hex(0xc6e4f0), t);
            // Faint hexagonal tiles.
            const glm::vec2 q = p * 9.0f;
            const glm::vec2 r(1.0f, 1.732f);
            const glm::vec2 a = Fract(q / r) * r - r * 0.5f;
            const glm::vec2 b = Fract((q - r * 0.5f) / r) * r - r * 0.5f;
            // a and b are offsets from the nearest centre in two rectangular grids shifted by half
            // a cell; taking the shorter one gives the honeycomb.
            const glm::vec2 g = glm::dot(a, a) < glm::dot(b, b) ? a : b;
            const glm::vec2 h = glm::abs(g);
            const float edge = std::max(h.x * 0.866f + h.y * 0.5f, h.y);
            return Mix(c, Hex(0xffffff), Smoothstep(0.42f, 0.5f, edge) * 0.22f + (n - 0.5f) * 0.2f);
        }
        case 7: {  // ember
            Color c = Lerp3(Hex(0x140c0c), Hex(0x2c1614), Hex(0x472420), t);
            // The fold peaks at 1 where the noise is 0.5. With the 0.93 threshold below, a crack
            // shows only for noise between 0.465 and 0.535, which traces thin winding lines.
            const float ridge = 1.0f - std::abs(Fbm(p * 3.0f, 77u, 4) * 2.0f - 1.0f);
            const float cracks = Smoothstep(0.93f, 0.985f, ridge);
            return Mix(c, Hex(0xff7a2a), cracks * 0.75f);
        }
        default: {  // blossom
            Color c = Lerp3(Hex(0x5a2a4a), Hex(0x8c4a6e), Hex(0xd490a8), t);
            const float petals = Spots(p, 11.0f, 0.2f, 0.16f, 88u);
            return Mix(Mix(c, Hex(0xffd6e4), petals * 0.3f), Hex(0x3a1830), (0.5f - n) * 0.25f);
        }
    }
}

}  // namespace

void DrawBackground(int theme, Canvas& canvas) {
    const float aspect = canvas.Aspect();
    // A constant -1 counts as inside everywhere, so the colour function covers the whole canvas.
    canvas.Fill([](glm::vec2) { return -1.0f; },
                [=](glm::vec2 p) {
                    const Color c = Theme(theme, p);
                    // Vignette: darker corners draw the eye to the middle of the board.
                    const glm::vec2 q(p.x / aspect, p.y);
                    // Nothing darkens within 0.5 of the centre; at a corner, where q is (1, 1)
                    // with length 1.41, v is about 0.65.
                    const float v = 1.0f - 0.35f * Smoothstep(0.5f, 1.45f, glm::length(q));
                    return Color{c.r * v, c.g * v, c.b * v, 1.0f};
                });
}

}  // namespace orbrail::art::detail
