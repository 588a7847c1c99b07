// Pictures of the board: marbles, the pusher, ice covers, shadows, the hole, the cannon and
// the track. Round pictures fill the unit circle of their square canvas.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "art/marble_shader.h"
#include "art/picture_art.h"

namespace orbrail::art::detail {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Vertical gradient from `bottom` at y0 to `top` at y1.
auto Vertical(Color bottom, Color top, float y0, float y1) {
    // The colour is flat below y0 and above y1, so callers pass the vertical extent of the shape
    // they fill.
    return [=](glm::vec2 p) { return Mix(bottom, top, Smoothstep(y0, y1, p.y)); };
}

// A lit sphere-like radial shade: light towards the upper left.
auto Ball(Color colour, glm::vec2 c, float r) {
    return [=](glm::vec2 p) {
        // Position in radii from the centre, so the shading looks the same at every size.
        const glm::vec2 d = (p - c) / r;
        // Brightest, at 0.75, up and to the left of the centre. It loses 0.55 per radius of
        // distance and reaches 0 at about 1.36 radii, so the far lower right edge gets the plain
        // dark shade.
        const float light =
            std::clamp(0.75f - glm::length(d - glm::vec2(-0.35f, 0.4f)) * 0.55f, 0.0f, 1.0f);
        return Mix(Scale(colour, 0.45f), Mix(colour, Hex(0xffffff), 0.15f), light);
    };
}

void DrawShadow(Canvas& c) {
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 1.0f);
        },
        [](glm::vec2 p) {
            const float r = glm::length(p);
            // Opacity holds at 0.5 out to r = 0.35 and fades to 0 at the rim, so the disc shows no
            // hard edge.
            return Color{0.02f, 0.03f, 0.06f, 0.5f * (1.0f - Smoothstep(0.35f, 1.0f, r))};
        });
}

// Later fills cover earlier ones, so the order matters: the wheels span x from 0.52 to 0.92 and
// the body, drawn after them to x = 0.6, hides their inner edges.
void DrawPusher(Canvas& c) {
    // Seen from above, driving up: two wheels, a bronze body with a bumper at the front.
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec2 w(side * 0.72f, -0.05f);
        c.Fill([=](glm::vec2 p) { return sdf::Box(p, w, {0.2f, 0.52f}, 0.12f); }, Hex(0x1d1f24));
        // Seven tread ribs, from 0.42 behind the wheel's centre to 0.42 ahead, inside its half
        // length of 0.52.
        for (int i = -3; i <= 3; ++i) {
            const glm::vec2 t(w.x, w.y + static_cast<float>(i) * 0.14f);
            c.Fill(
                [=](glm::vec2 p) {
                    return sdf::Box(p, t, {0.17f, 0.025f}, 0.01f);
                },
                Hex(0x3b3f48));
        }
        c.Fill(
            [=](glm::vec2 p) {
                return sdf::Box(p, w, {0.06f, 0.5f}, 0.03f);
            },
            Hex(0x8a8f99, 0.55f));
    }
    // This dark box is 0.05 larger on each side than the bronze one drawn over it, which leaves an
    // outline.
    c.Fill([](glm::vec2 p) { return sdf::Box(p, {0, 0.02f}, {0.6f, 0.7f}, 0.26f); }, Hex(0x4a2a10));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Box(p, {0, 0.04f}, {0.55f, 0.65f}, 0.22f);
        },
        [](glm::vec2 p) {
            const float t = Smoothstep(-0.6f, 0.7f, p.y - p.x * 0.4f);
            return Mix(Hex(0xa8561b), Hex(0xf2b04a), t);
        });
    // Front bumper that touches the marble ahead.
    c.Fill(
        [](glm::vec2 p) {
            // The max intersects the ring with the half plane y > 0.55, so only the front arc
            // remains.
            return std::max(sdf::Ring(p, {0, 0.02f}, 0.78f, 0.07f), 0.55f - p.y);
        },
        Vertical(Hex(0x9aa0ab), Hex(0xf4f6fa), 0.55f, 0.8f));
    // Cockpit dome and a stripe.
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Box(p, {0, -0.25f}, {0.08f, 0.35f}, 0.04f);
        },
        Hex(0xfff0c8, 0.55f));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0.12f}, 0.28f);
        },
        Ball(Hex(0x46c8ff), {0, 0.12f}, 0.28f));
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {-0.09f, 0.22f}, 0.08f); }, Hex(0xffffff, 0.8f));
}

// A wheel seen from above; its tread ribs move by `phase` (0..1) of their spacing, so the
// frames of one turn of a rib show it rolling.
void DrawWheel(Canvas& c, float phase) {
    constexpr float RIB = 0.16f;  // picture units between two ribs
    c.Fill([](glm::vec2 p) { return sdf::Box(p, {0, 0}, {0.42f, 0.95f}, 0.25f); }, Hex(0x1d1f24));
    // The range goes one rib past the visible tread so that a rib enters at the bottom as one
    // leaves at the top: rib -6 is skipped at phase 0 (y = -0.96) but drawn at phase 0.9 (y =
    // -0.816).
    for (int i = -6; i <= 6; ++i) {
        const float y = (static_cast<float>(i) + phase) * RIB;
        if (std::abs(y) > 0.84f) continue;
        c.Fill(
            [=](glm::vec2 p) {
                return sdf::Box(p, {0, y}, {0.36f, 0.035f}, 0.02f);
            },
            Hex(0x454a55));
    }
    // Light along the wheel's side: the rounded tyre.
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Box(p, {-0.22f, 0}, {0.08f, 0.8f}, 0.06f);
        },
        Hex(0xffffff, 0.08f));
}

void DrawBomb(Canvas& c) {
    // The body sits below the middle to make room for the fuse, whose end reaches y = -0.12 + 1.45
    // * 0.72, about 0.92.
    DrawBombIcon(c, {0.0f, -0.12f}, 0.72f);
}

void DrawTrace(Canvas& c) {
    c.Glow(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 1.0f);
        },
        [](glm::vec2 p) {
            const float r = glm::length(p);
            const float core = 1.0f - Smoothstep(0.0f, 0.45f, r);
            const float halo = std::pow(1.0f - Smoothstep(0.0f, 1.0f, r), 2.0f);
            // The wide halo and the small core add up to an opacity of 1 at the centre. At r = 0.5
            // the core is gone and the halo gives 0.25 * 0.8 = 0.2.
            return Color{0.55f + 0.45f * core, 0.9f + 0.1f * core, 1.0f, halo * 0.8f + core * 0.2f};
        });
}

void DrawIce(Canvas& c, int layers) {
    // Base opacity grows with the layers: 0.44, 0.60 and 0.76 for one, two and three. The rim and
    // the frost noise add to it below.
    const float thickness = 0.28f + 0.16f * static_cast<float>(layers);
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 0.98f);
        },
        [=](glm::vec2 p) {
            const float r = glm::length(p);
            const float frost = Fbm(p * 5.0f, 71u, 3);
            const float a = thickness + 0.25f * Smoothstep(0.6f, 0.98f, r) + 0.12f * frost;
            return Mix(Hex(0xbfe9ff, a), Hex(0xffffff, a), frost);
        });
    // Facets: pale wedges with bright edges.
    const int facets = 5 + layers * 2;
    for (int i = 0; i < facets; ++i) {
        const float a0 = static_cast<float>(i) * 2.0f * PI / static_cast<float>(facets) + 0.3f;
        const glm::vec2 dir(std::cos(a0), std::sin(a0));
        // The length comes from the facet's index and a fixed seed, so the wedges look irregular
        // yet come out the same at each redraw.
        const float len = 0.55f + 0.35f * Noise({static_cast<float>(i) * 3.1f, 1.7f}, 9u);
        c.Fill([=](glm::vec2 p) { return sdf::Segment(p, dir * 0.18f, dir * len, 0.018f); },
               Hex(0xffffff, 0.55f));
    }
    // One frost ring per layer, so the count of layers reads at a glance.
    for (int i = 0; i < layers; ++i) {
        // Rings step inwards from the rim: 0.9, 0.77, 0.64.
        const float r = 0.9f - static_cast<float>(i) * 0.13f;
        c.Fill([=](glm::vec2 p) { return sdf::Ring(p, {0, 0}, r, 0.025f); }, Hex(0xffffff, 0.75f));
    }
    // The glint fades to nothing exactly at its circle's radius of 0.2. Its centre and radius
    // appear in both functions and must change together.
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {-0.38f, 0.42f}, 0.2f);
        },
        [](glm::vec2 p) {
            return Hex(
                0xffffff,
                0.7f * (1.0f - Smoothstep(0.0f, 0.2f, glm::length(p - glm::vec2(-0.38f, 0.42f)))));
        });
}

void DrawCannon(Canvas& c) {
    // Seen from above, aiming up; slot 0 sits in the muzzle ring, slot 1 in the socket at
    // the back. The picture spans the unit circle; the barrel reaches y = 0.95.
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0.05f, -0.08f}, 0.86f); }, Hex(0x000000, 0.3f));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 0.8f);
        },
        [](glm::vec2 p) {
            const float t = Smoothstep(-0.8f, 0.8f, p.y - p.x * 0.5f);
            return Mix(Hex(0x2a3346), Hex(0x6d7d9c), t);
        });
    c.Fill([](glm::vec2 p) { return sdf::Ring(p, {0, 0}, 0.74f, 0.035f); }, Hex(0xc8d2e6, 0.8f));
    // Ten rivets, 36 degrees apart. The barrel is drawn afterwards and covers the two at 72 and
    // 108 degrees.
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 2.0f * PI / 10.0f;
        const glm::vec2 b = glm::vec2(std::cos(a), std::sin(a)) * 0.66f;
        c.Fill([=](glm::vec2 p) { return sdf::Circle(p, b, 0.04f); },
               Ball(Hex(0xd7dde8), b, 0.04f));
    }
    // Barrel.
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Box(p, {0, 0.45f}, {0.36f, 0.5f}, 0.12f);
        },
        [](glm::vec2 p) {
            // The highlight runs along x = -0.1 and fades to 0 at a distance of 0.4, so the
            // barrel's right edge (x = 0.36) needs the clamp below.
            const float t = 1.0f - std::abs(p.x + 0.1f) / 0.4f;
            return Mix(Hex(0x3a4660), Hex(0xa6b6d6), std::clamp(t, 0.0f, 1.0f));
        });
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Ring(p, {0, 0.42f}, 0.33f, 0.06f);
        },
        Vertical(Hex(0xb07a1c), Hex(0xffd56a), 0.1f, 0.75f));
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0.42f}, 0.27f); }, Hex(0x111622));
    // Socket for the next marble.
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, -0.42f}, 0.22f); }, Hex(0x111622));
    // The gradient limits are the ring's own lowest and highest points, -0.42 - 0.24 and -0.42 +
    // 0.24; moving the socket means moving them too.
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Ring(p, {0, -0.42f}, 0.24f, 0.04f);
        },
        Vertical(Hex(0xb07a1c), Hex(0xffd56a), -0.66f, -0.18f));
}

}  // namespace

// Paints the hole from the outside in: soft shade, stone rim, swirling pit, then a thin dark line
// over the seam between the last two. Sizes scale with the radius, so it serves both as a picture
// of its own and as the end of a track. The centre and radius that close each Fill enclose its
// shape; enlarge them along with it.
void DrawHole(Canvas& c, glm::vec2 centre, float radius) {
    const float r = radius;
    c.Fill([=](glm::vec2 p) { return sdf::Circle(p, centre, r * 1.05f); },
           [=](glm::vec2 p) {
               const float t = glm::length(p - centre) / r;
               return Hex(0x000000, 0.35f * (1.0f - Smoothstep(0.85f, 1.05f, t)));
           },
           centre, r * 1.1f);
    c.Fill([=](glm::vec2 p) { return sdf::Circle(p, centre, r * 0.92f); },
           [=](glm::vec2 p) {
               const glm::vec2 d = (p - centre) / r;
               const float t = Smoothstep(-0.9f, 0.9f, d.y - d.x * 0.3f);
               return Mix(Hex(0x4a3b2c), Hex(0xb39a78), t);
           },
           centre, r);
    c.Fill([=](glm::vec2 p) { return sdf::Circle(p, centre, r * 0.72f); },
           [=](glm::vec2 p) {
               const glm::vec2 d = (p - centre) / (r * 0.72f);
               const float len = glm::length(d);
               const float angle = std::atan2(d.y, d.x);
               // Three arms, twisted by the distance from the centre. The factor on the angle must
               // stay a whole number: atan2 jumps by 2 pi on the left side, and only whole turns
               // hide that jump from the sine.
               const float swirl = 0.5f + 0.5f * std::sin(angle * 3.0f + len * 9.0f);
               const float depth = 1.0f - Smoothstep(0.0f, 1.0f, len);
               const Color rim = Hex(0x2c2134);
               const Color deep = Hex(0x020104);
               // The weight 1 - depth removes the swirl at the centre, where the arms would crowd
               // together, and lets it reach 0.25 at the rim.
               return Mix(Mix(rim, deep, depth), Hex(0x5a3d72), swirl * 0.25f * (1.0f - depth));
           },
           centre, r);
    c.Fill([=](glm::vec2 p) { return sdf::Ring(p, centre, r * 0.72f, r * 0.02f); },
           Hex(0x000000, 0.6f), centre, r);
}

// Offsets and sizes are multiples of r, so the icon can be drawn anywhere at any scale.
void DrawBombIcon(Canvas& c, glm::vec2 k, float r) {
    c.Fill([=](glm::vec2 p) { return sdf::Circle(p, k, r); }, Ball(Hex(0x39404f), k, r), k, r);
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, k + glm::vec2(0, r * 0.95f), glm::vec2(r * 0.28f, r * 0.2f),
                            r * 0.05f);
        },
        Hex(0x7c8394), k, r * 1.5f);
    // The fuse starts at 1.12 r, inside the cap that ends at 1.15 r, so no gap shows. Its far end
    // f1 is also the centre of the spark's glow and star.
    const glm::vec2 f0 = k + glm::vec2(0, r * 1.12f), f1 = k + glm::vec2(r * 0.3f, r * 1.45f);
    c.Fill([=](glm::vec2 p) { return sdf::Segment(p, f0, f1, r * 0.07f); }, Hex(0xc9a66b), k,
           r * 2.0f);
    c.Glow([=](glm::vec2 p) { return sdf::Circle(p, f1, r * 0.3f); },
           [=](glm::vec2 p) {
               const float t = glm::length(p - f1) / (r * 0.3f);
               // The clamp keeps the base of pow from going negative, which with the exponent 1.5
               // would give NaN.
               return Hex(0xffb020, std::pow(1.0f - std::clamp(t, 0.0f, 1.0f), 1.5f));
           },
           f1, r * 0.35f);
    c.Fill([=](glm::vec2 p) { return sdf::Star(p, f1, r * 0.2f, 4, 0.35f); }, Hex(0xfff4c0), f1,
           r * 0.3f);
    const glm::vec2 h = k + glm::vec2(-0.38f, 0.38f) * r;
    c.Fill([=](glm::vec2 p) { return sdf::Circle(p, h, r * 0.16f); }, Hex(0xffffff, 0.55f), h,
           r * 0.2f);
}

// Draws the named picture, or returns false with the canvas untouched when the name is not one of
// the board's. Rolling marbles are tried first, and only they use the options.
bool DrawBoardPicture(std::string_view name, Canvas& c, const PictureOptions& options) {
    if (auto look = RollingMarbleLook(name)) {
        // The marble is made for the shorter side and centred: on a 40 by 30 canvas, a 30 pixel
        // image starts at x = 5.
        const Image image = MarblePicture(*look, std::min(c.Width(), c.Height()), options.symbols);
        c.Blit(image, (c.Width() - image.width) / 2, (c.Height() - image.height) / 2);
        return true;
    }
    // A wheel frame's name is the prefix plus exactly one digit below WHEEL_FRAMES. The digit over
    // the frame count is the phase, so it stays below 1 and the last frame leads back to frame 0.
    // A wheel name that fails these tests falls through to false.
    if (name == "marble/Pusher")
        DrawPusher(c);
    else if (name == "marble/Wheel")
        DrawWheel(c, 0.0f);
    else if (name.substr(0, WHEEL_FRAME.size()) == WHEEL_FRAME &&
             name.size() == WHEEL_FRAME.size() + 1 && name.back() >= '0' &&
             name.back() < '0' + WHEEL_FRAMES)
        DrawWheel(c, static_cast<float>(name.back() - '0') / static_cast<float>(WHEEL_FRAMES));
    else if (name == "marble/Bomb")
        DrawBomb(c);
    else if (name == "marble/Trace")
        DrawTrace(c);
    else if (name == "ice/1")
        DrawIce(c, 1);
    else if (name == "ice/2")
        DrawIce(c, 2);
    else if (name == "ice/3")
        DrawIce(c, 3);
    else if (name == "shadow")
        DrawShadow(c);
    else if (name == "hole")
        DrawHole(c, {0, 0}, 1.0f);
    else if (name == "cannon")
        DrawCannon(c);
    else
        return false;
    return true;
}

}  // namespace orbrail::art::detail

namespace orbrail::art {

namespace {
// Atomic so that tracks painted on several threads are all counted; relaxed order is enough
// because no other data depends on the count.
std::atomic<long> tracksPainted{0};
}  // namespace

long TracksPainted() {
    return tracksPainted.load(std::memory_order_relaxed);
}

std::string TrackPictureName(std::span<const std::vector<glm::vec2>> tracks, float width,
                             int version) {
    // FNV-1a over the exact bits: stable across runs of one build, and kept files are also
    // named by the size and the picture version.
    std::uint64_t h = 1469598103934665603ull;
    // Each call carries on from the hash so far, so the order of the calls, and of the paths, is
    // part of the name.
    const auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&version, sizeof version);
    mix(&width, sizeof width);
    for (const std::vector<glm::vec2>& t : tracks) {
        // Hashing the length before the points keeps apart paths that hold the same points split
        // differently, such as {A, B}, {C} and {A}, {B, C}.
        const std::uint64_t count = t.size();
        mix(&count, sizeof count);
        mix(t.data(), t.size() * sizeof(glm::vec2));
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string name = "track/";
    // Highest four bits first and leading zeros kept, so the name ends in exactly 16 digits; a
    // hash of 0x1f ends in 000000000000001f.
    for (int shift = 60; shift >= 0; shift -= 4)
        name += HEX[(h >> shift) & 0xfu];
    return name;
}

void DrawTrack(Canvas& c, std::span<const glm::vec2> pts, float width) {
    // A single point makes no segment, so nothing is drawn and the call is not counted.
    if (pts.size() < 2) return;
    tracksPainted.fetch_add(1, std::memory_order_relaxed);
    // Distance from every pixel near the track to the polyline, found segment by segment
    // over each segment's own neighbourhood; pixels far away keep a large distance.
    const int w = c.Width(), h = c.Height();
    const float ps = c.PixelSize();
    const float half = width * 0.5f;
    // Must exceed the widest layer painted below, the shadow at half * 1.25, with spare pixels for
    // its edge. With width 0.2, that is 0.16 plus three pixels against 0.125.
    const float reach = half * 1.6f + ps * 3.0f;
    // Added to the sampling position, so the shadow itself appears moved the opposite way, to the
    // right and down.
    const glm::vec2 shadowShift = glm::vec2(-0.04f, 0.05f) * width;
    std::vector<float> dist(static_cast<std::size_t>(w) * h, 1e9f);
    std::vector<float> shadow(dist.size(), 1e9f);
    // Picture units have their origin in the middle of the canvas with y up; pixels count from the
    // top left with y down.
    const auto toPixel = [&](glm::vec2 p) {
        return glm::vec2(p.x / ps + static_cast<float>(w) * 0.5f,
                         static_cast<float>(h) * 0.5f - p.y / ps);
    };
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const glm::vec2 a = pts[i - 1], b = pts[i];
        const glm::vec2 pa = toPixel(a), pb = toPixel(b);
        // The shadow's shift is included because the same box fills both fields; without it the
        // shadow could be cut off on one side.
        const float r = (reach + glm::length(shadowShift)) / ps + 1.0f;
        // Clamping to the canvas also deals with a segment wholly outside it: the first index then
        // passes the last and the loops do not run.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(pa.x, pb.x) - r)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(pa.x, pb.x) + r)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(pa.y, pb.y) - r)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(pa.y, pb.y) + r)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p =
                    c.ToUnits(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const std::size_t k = static_cast<std::size_t>(y) * w + x;
                // Keeping the smallest distance joins the segments into one shape, with round
                // corners and no seams at bends or crossings.
                dist[k] = std::min(dist[k], sdf::Segment(p, a, b, 0.0f));
                shadow[k] = std::min(shadow[k], sdf::Segment(p + shadowShift, a, b, 0.0f));
            }
        }
    }
    // Reads the field at the pixel containing p; positions on or beyond the border read the
    // nearest edge pixel.
    const auto at = [&](const std::vector<float>& field, glm::vec2 p) {
        const glm::vec2 q = toPixel(p);
        const int x = std::clamp(static_cast<int>(q.x), 0, w - 1);
        const int y = std::clamp(static_cast<int>(q.y), 0, h - 1);
        return field[static_cast<std::size_t>(y) * w + x];
    };
    // One fill for the whole path, so the translucent shadow does not darken twice where the track
    // crosses itself.
    c.Fill([&](glm::vec2 p) { return at(shadow, p) - half * 1.25f; }, Hex(0x000000, 0.28f));
    c.Fill([&](glm::vec2 p) { return at(dist, p) - half * 1.18f; },
           [&](glm::vec2 p) {
               // Rims: a light stone edge with a bevel.
               const float d = at(dist, p) / (half * 1.18f);
               // The groove painted next hides everything below d = 0.78 (0.92 / 1.18), so only
               // the bevel's outer part stays visible.
               return Mix(Hex(0xe9dcc4), Hex(0x8c7a62), Smoothstep(0.75f, 1.0f, d));
           });
    c.Fill([&](glm::vec2 p) { return at(dist, p) - half * 0.92f; },
           [&](glm::vec2 p) {
               const float d = at(dist, p) / (half * 0.92f);
               // The groove is darkest at its walls and lit along its floor.
               return Mix(Hex(0x6b5a48), Hex(0x3a2f26), Smoothstep(0.2f, 1.0f, d));
           });
    // Drawn last, over the track's end. The points must therefore run towards the hole, which is
    // centred on the last one.
    detail::DrawHole(c, pts.back(), width * 1.25f);
}

}  // namespace orbrail::art
