// Pictures of effects (drawn once; the game scales and fades them) and of the power-up items.
#include <cmath>
#include <numbers>

#include "art/marble_shader.h"
#include "art/picture_art.h"

namespace orbrail::art::detail {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

float Radius(glm::vec2 p) {
    return glm::length(p);
}

// Adds a soft core, then rays with a white spark at each tip. The noise depends only on i and
// seed, so a seed always gives the same burst.
void DrawBurst(Canvas& c, Color core, Color rays, int count, std::uint32_t seed) {
    c.Glow(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 1.0f);
        },
        [=](glm::vec2 p) {
            const float r = Radius(p);
            // Alpha reaches 0 exactly at the disc's edge, so no outline shows; halfway out it is
            // about 0.22.
            return WithAlpha(core, std::pow(1.0f - std::clamp(r, 0.0f, 1.0f), 2.2f));
        });
    for (int i = 0; i < count; ++i) {
        // Jitter moves a ray by at most 0.6 of the spacing, so rays keep their order: with 12
        // rays, 30 degrees apart, gaps stay at 12 degrees or more.
        const float jitter = Noise({static_cast<float>(i) * 1.7f, 0.3f}, seed);
        const float a =
            (static_cast<float>(i) + jitter * 0.6f) * 2.0f * PI / static_cast<float>(count);
        const glm::vec2 dir(std::cos(a), std::sin(a));
        // Tips land between 0.55 and 0.95 from the centre.
        const float len = 0.55f + 0.4f * Noise({static_cast<float>(i) * 2.3f, 5.1f}, seed);
        const float thick = 0.03f + 0.03f * jitter;
        c.Glow([=](glm::vec2 p) { return sdf::Segment(p, dir * 0.25f, dir * len, thick); },
               [=](glm::vec2 p) {
                   // t is the position along the ray, 1 at its tip. The light is gone there, so
                   // the capsule's round end beyond it adds nothing.
                   const float t = glm::dot(p, dir) / len;
                   return WithAlpha(rays, 0.9f * (1.0f - Smoothstep(0.3f, 1.0f, t)));
               });
        const glm::vec2 spark = dir * (len + 0.03f);
        // The reach must cover the star's 0.07 radius; 0.1 does, and spares visiting the whole
        // canvas for each spark.
        c.Fill([=](glm::vec2 p) { return sdf::Star(p, spark, 0.07f, 4, 0.3f); },
               Hex(0xffffff, 0.9f), spark, 0.1f);
    }
}

// Scatters eleven shards around the centre, each a triangle pointing outwards, and then adds a
// flash over them.
void DrawBreakIce(Canvas& c) {
    for (int i = 0; i < 11; ++i) {
        const float a = static_cast<float>(i) * 2.0f * PI / 11.0f + 0.2f;
        const float d = 0.45f + 0.4f * Noise({static_cast<float>(i) * 1.3f, 2.0f}, 5u);
        const glm::vec2 at = glm::vec2(std::cos(a), std::sin(a)) * d;
        const float size = 0.1f + 0.1f * Noise({static_cast<float>(i) * 4.1f, 8.0f}, 6u);
        // The tip lies 1.6 sizes out and the other corners one size away, turned 2.2 radians
        // (about 126 degrees) to either side. The reach of 2 sizes below therefore holds the whole
        // shard.
        const glm::vec2 tri[3] = {at + glm::vec2(std::cos(a), std::sin(a)) * size * 1.6f,
                                  at + glm::vec2(std::cos(a + 2.2f), std::sin(a + 2.2f)) * size,
                                  at + glm::vec2(std::cos(a - 2.2f), std::sin(a - 2.2f)) * size};
        c.Fill([&](glm::vec2 p) { return sdf::Polygon(p, tri, 3); },
               [&](glm::vec2 p) {
                   // Shading follows height above the shard's own centre, so all shards look lit
                   // from above whichever way they point.
                   return Mix(Hex(0xa8dcff, 0.9f), Hex(0xffffff, 0.95f),
                              Smoothstep(-0.1f, 0.1f, p.y - at.y));
               },
               at, size * 2.0f);
    }
    // Comes last so that its light adds to the shards; drawn earlier, they would cover it. It
    // fades to nothing at 0.6, the circle's own radius.
    c.Glow(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 0.6f);
        },
        [](glm::vec2 p) {
            return Hex(0xdff4ff, 0.6f * (1.0f - Smoothstep(0.0f, 0.6f, Radius(p))));
        });
}

// Star i stands i / 20 of a turn round and takes that as its hue, so stars and ring agree in
// colour at the same angle.
void DrawColourFx(Canvas& c) {
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 2.0f * PI / 20.0f;
        // Odd stars sit at 0.82 and even ones at 0.62, giving a zigzag.
        const glm::vec2 at =
            glm::vec2(std::cos(a), std::sin(a)) * (0.62f + 0.2f * static_cast<float>(i % 2));
        const Color col = Hsv(static_cast<float>(i) / 20.0f, 0.7f, 1.0f);
        c.Fill([=](glm::vec2 p) { return sdf::Star(p, at, 0.12f, 4, 0.35f); }, col, at, 0.15f);
    }
    c.Fill(
        [](glm::vec2 p) {
            // atan2 yields -0.5 to 0.5 turns and Hsv wraps the negative half: straight down is
            // -0.25, the hue 0.75 that star 15 has.
            return sdf::Ring(p, {0, 0}, 0.5f, 0.05f);
        },
        [](glm::vec2 p) { return Hsv(std::atan2(p.y, p.x) / (2.0f * PI), 0.6f, 1.0f, 0.85f); });
}

// Paints a ragged fireball, hot yellow through orange to dark red, and puts a burst on top.
void DrawBombFx(Canvas& c) {
    c.Fill(
        [](glm::vec2 p) {
            // Noise is sampled on a circle, by direction only, so the outline closes without a
            // seam. The tiny offset keeps normalize from a zero vector at the exact centre. The
            // wobble stays within 0.175 either way.
            const float wobble =
                (Fbm(glm::normalize(p + glm::vec2(1e-4f)) * 2.5f, 31u, 3) - 0.5f) * 0.35f;
            return Radius(p) - (0.9f + wobble);
        },
        [](glm::vec2 p) {
            const float r = Radius(p);
            const float n = Fbm(p * 4.0f, 32u, 4);
            const Color hot =
                Mix(Hex(0xfff2a0), Hex(0xff8a1a), Smoothstep(0.0f, 0.5f, r + n * 0.2f));
            const Color edge = Mix(hot, Hex(0xb0200c), Smoothstep(0.45f, 0.9f, r + n * 0.15f));
            // Opacity ends at 0.95, so where the outline bulges past that the extra rim is
            // invisible.
            return WithAlpha(edge, 1.0f - Smoothstep(0.75f, 0.95f, r));
        });
    // Must follow the fireball, whose opaque middle would otherwise hide the core and rays.
    DrawBurst(c, Hex(0xffe9a0), Hex(0xffd060), 12, 33u);
}

// Builds the cloud from overlapping translucent discs: the first, larger one in the middle, the
// others 0.42 out.
void DrawSmoke(Canvas& c) {
    for (int i = 0; i < 7; ++i) {
        const float a = static_cast<float>(i) * 2.0f * PI / 7.0f;
        const glm::vec2 at = (i == 0) ? glm::vec2(0) : glm::vec2(std::cos(a), std::sin(a)) * 0.42f;
        const float r = i == 0 ? 0.5f : 0.38f;
        c.Fill([=](glm::vec2 p) { return sdf::Circle(p, at, r); },
               [=](glm::vec2 p) {
                   const float t = glm::length(p - at) / r;
                   const float shade = Smoothstep(-0.5f, 0.5f, p.y - at.y);
                   // Mixing from a colour with zero alpha fades opacity and tint together: alpha
                   // is 0.55 in the middle of a puff and 0 at its rim.
                   return Mix(Hex(0x8e8a98, 0.0f), Mix(Hex(0x9c98a6), Hex(0xe6e4ec), shade),
                              0.55f * (1.0f - Smoothstep(0.4f, 1.0f, t)));
               },
               at, r);
    }
}

// The star goes over the glow; its four tips point up, left, down and right, with notches at 0.8 *
// 0.18 = 0.144.
void DrawSparkle(Canvas& c) {
    c.Glow(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 1.0f);
        },
        [](glm::vec2 p) {
            return Hex(0xfff0b0, std::pow(1.0f - std::clamp(Radius(p), 0.0f, 1.0f), 3.0f));
        });
    c.Fill([](glm::vec2 p) { return sdf::Star(p, {0, 0}, 0.8f, 4, 0.18f); }, Hex(0xffffff, 0.95f));
}

// The aim line's dot: a white disc with a dark rim, tinted by its sprite.
void DrawAimDot(Canvas& c) {
    // The dark disc goes first; the white one then covers all but a translucent rim 0.25 wide.
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.95f); }, Hex(0x202020, 0.55f));
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.7f); }, Hex(0xffffff));
}

// The aim line's ring: a white ring with a soft glow on both sides, tinted by its sprite.
void DrawAimRing(Canvas& c) {
    c.Glow(
        [](glm::vec2 p) {
            return sdf::Ring(p, {0, 0}, 0.8f, 0.04f);
        },
        [](glm::vec2 p) {
            const float off = std::abs(Radius(p) - 0.8f) / 0.2f;
            return Hex(0xffffff, 0.6f * std::pow(1.0f - std::clamp(off, 0.0f, 1.0f), 2.0f));
        });
    // The dark ring is wider than the white one over it, leaving 0.035 of outline on both sides so
    // the ring shows on light ground.
    c.Fill([](glm::vec2 p) { return sdf::Ring(p, {0, 0}, 0.8f, 0.1f); }, Hex(0x202020, 0.6f));
    c.Fill([](glm::vec2 p) { return sdf::Ring(p, {0, 0}, 0.8f, 0.065f); }, Hex(0xffffff));
}

void DrawPauseIcon(Canvas& c) {
    for (float x : {-0.2f, 0.2f}) {
        c.Fill(
            [=](glm::vec2 p) {
                // Half extents of 0.11 around x = -0.2 and 0.2 leave a gap of 0.18 between the
                // bars.
                return sdf::Box(p, {x, 0}, {0.11f, 0.36f}, 0.05f);
            },
            Hex(0xffffff));
    }
}

void DrawBackwardIcon(Canvas& c) {
    for (float x : {-0.2f, 0.16f}) {
        const glm::vec2 tri[3] = {{x - 0.26f, 0.0f}, {x + 0.18f, -0.32f}, {x + 0.18f, 0.32f}};
        // Subtracting 0.03 from the distance grows the triangle and rounds its corners. The two
        // arrows overlap slightly, which doesn't show as both are the same opaque white.
        c.Fill([&](glm::vec2 p) { return sdf::Polygon(p, tri, 3) - 0.03f; }, Hex(0xffffff));
    }
}

// Draws three drops in marble colours, so they follow the palette of MarbleColour. The upper drop
// comes last and lies over the other two.
void DrawColourIcon(Canvas& c) {
    const glm::vec2 at[3] = {{-0.27f, -0.12f}, {0.27f, -0.12f}, {0.0f, 0.22f}};
    const int colours[3] = {0, 3, 2};
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 k = at[i];
        const Color col = MarbleColour(colours[i]);
        c.Fill(
            [=](glm::vec2 p) {
                // A drop is a circle joined to a triangle, in units of 0.25; the result is
                // multiplied by 0.25 again because Fill expects picture units. The tip is 1.45 *
                // 0.25 = 0.36 above k, inside the reach of 0.5.
                const glm::vec2 q = (p - k) / 0.25f;
                const glm::vec2 tri[3] = {{-0.86f, 0.1f}, {0.86f, 0.1f}, {0.0f, 1.45f}};
                return std::min(sdf::Circle(q, {0, -0.25f}, 0.88f), sdf::Polygon(q, tri, 3)) *
                       0.25f;
            },
            [=](glm::vec2 p) {
                return Mix(Scale(col, 0.75f), Mix(col, Hex(0xffffff), 0.3f),
                           Smoothstep(-0.2f, 0.2f, p.y - k.y));
            },
            k, 0.5f);
    }
}

// Each bomb's trail runs up and to the left and is painted before the bomb, which then covers its
// lower end.
void DrawRainIcon(Canvas& c) {
    const glm::vec2 at[3] = {{-0.28f, 0.05f}, {0.1f, 0.28f}, {0.22f, -0.22f}};
    for (const glm::vec2 k : at) {
        c.Fill([=](glm::vec2 p) { return sdf::Segment(p, k, k + glm::vec2(-0.28f, 0.42f), 0.05f); },
               [=](glm::vec2 p) {
                   // The trail is about 0.5 long, and its light fades to 0 at that distance from
                   // the bomb.
                   return Hex(0xffc060, 0.8f * (1.0f - Smoothstep(0.0f, 0.5f, glm::length(p - k))));
               },
               k, 0.6f);
        DrawBombIcon(c, k, 0.14f);
    }
}

// The gold disc sits 0.02 higher than the dark one, so the edge shows 0.04 thick at the bottom and
// not at all at the top, like a coin seen slightly from above.
void DrawCoinIcon(Canvas& c) {
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.52f); }, Hex(0x9a6410));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0.02f}, 0.5f);
        },
        [](glm::vec2 p) {
            // Subtracting half of x tilts the gradient, putting the brightest gold at the upper
            // left.
            return Mix(Hex(0xe09a1c), Hex(0xffe27a), Smoothstep(-0.5f, 0.5f, p.y - p.x * 0.5f));
        });
    c.Fill([](glm::vec2 p) { return sdf::Ring(p, {0, 0.02f}, 0.4f, 0.025f); }, Hex(0xb57614));
    c.Fill([](glm::vec2 p) { return sdf::Star(p, {0, 0.0f}, 0.26f, 5, 0.45f); }, Hex(0xfff6c8));
}

// The badge is painted first in each case, as its face would cover the symbol. An unknown kind
// ends up as a coin, so the caller has to filter names beforehand.
void DrawItem(Canvas& c, std::string_view kind) {
    if (kind == "ItemBomb") {
        DrawBadge(c, Hex(0xe8543a));
        DrawBombIcon(c, {0.0f, -0.08f}, 0.32f);
    } else if (kind == "ItemColor") {
        DrawBadge(c, Hex(0xf1f1f1));
        DrawColourIcon(c);
    } else if (kind == "ItemMultiColor") {
        DrawBadge(c, Hex(0x7a4ae0));
        // The result is dereferenced directly, so this must remain a name that RollingMarbleLook
        // knows.
        const auto look = RollingMarbleLook("marble/MultiColor");
        // Unlike the shapes, Blit works in pixels. A canvas 128 high gives a ball of 53 (53.76 cut
        // down), placed 37 from the top; the minimum of 2 matters only on tiny canvases.
        const int size = std::max(2, static_cast<int>(static_cast<float>(c.Height()) * 0.42f));
        const Image ball = MarblePicture(*look, size, true);
        c.Blit(ball, (c.Width() - size) / 2, (c.Height() - size) / 2);
    } else if (kind == "ItemPause") {
        DrawBadge(c, Hex(0x2a9cf0));
        DrawPauseIcon(c);
    } else if (kind == "ItemBackward") {
        DrawBadge(c, Hex(0x28b56a));
        DrawBackwardIcon(c);
    } else if (kind == "ItemRain") {
        DrawBadge(c, Hex(0x3a3f7a));
        DrawRainIcon(c);
    } else {
        DrawBadge(c, Hex(0xffb428));
        DrawCoinIcon(c);
    }
}

}  // namespace

// Layers from back to front: a shadow shifted to the lower right, a nearly white rim, the shaded
// face and a highlight. The rim is what the 0.8 face leaves of the 0.9 disc.
void DrawBadge(Canvas& c, Color colour) {
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0.04f, -0.06f}, 0.92f); }, Hex(0x000000, 0.3f));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 0.9f);
        },
        Mix(Hex(0xffffff), colour, 0.15f));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 0.8f);
        },
        [=](glm::vec2 p) {
            return Mix(Scale(colour, 0.7f), Mix(colour, Hex(0xffffff), 0.25f),
                       Smoothstep(-0.8f, 0.8f, p.y));
        });
    c.Fill(
        [](glm::vec2 p) {
            // Multiplying by -1 turns the second circle inside out, so the highlight is the part
            // of the face above it, from y = 0.45 to 0.74 on the middle line.
            return sdf::Intersect(sdf::Circle(p, {0, 0}, 0.74f),
                                  sdf::Circle(p, {0, -0.9f}, 1.35f) * -1.0f);
        },
        Hex(0xffffff, 0.22f));
}

// Returns false for a name it doesn't know, before anything is drawn, so the canvas is left as it
// was. The options have no effect here.
bool DrawEffectPicture(std::string_view name, Canvas& c, const PictureOptions&) {
    constexpr std::string_view item = "item/";
    // substr shortens itself to what is there, so names shorter than the prefix just fail to
    // match.
    if (name.substr(0, item.size()) == item) {
        const std::string_view kind = name.substr(item.size());
        // This list and the branches of DrawItem must change together: a kind added only here
        // would be drawn as a coin, and one added only there would never be reached.
        if (kind != "ItemBomb" && kind != "ItemColor" && kind != "ItemMultiColor" &&
            kind != "ItemPause" && kind != "ItemBackward" && kind != "ItemRain" &&
            kind != "ItemCoin") {
            return false;
        }
        DrawItem(c, kind);
        return true;
    }
    if (name == "fx/explode")
        DrawBurst(c, Hex(0xfff6d8), Hex(0xffe28a), 14, 11u);
    else if (name == "fx/breakIce")
        DrawBreakIce(c);
    else if (name == "fx/color")
        DrawColourFx(c);
    else if (name == "fx/bomb")
        DrawBombFx(c);
    else if (name == "fx/smoke")
        DrawSmoke(c);
    else if (name == "fx/sparkle")
        DrawSparkle(c);
    else if (name == "fx/aimDot")
        DrawAimDot(c);
    else if (name == "fx/aimRing")
        DrawAimRing(c);
    else
        return false;
    return true;
}

}  // namespace orbrail::art::detail
