// Pictures of the level's interface: stars, the progress bar and the compliment banners.
#include <algorithm>
#include <array>
#include <cmath>

#include "art/picture_art.h"

namespace orbrail::art::detail {

namespace {

// Both states draw the same shapes, and `lit` changes only the colours and the highlight's alpha,
// so lighting a star never moves its outline. The fills are painted back to front: shadow, dark
// rim, face, highlight.
void DrawStar(Canvas& c, bool lit) {
    const Color dark = lit ? Hex(0xb86a00) : Hex(0x4a4f5c);
    const Color mid = lit ? Hex(0xffc21a) : Hex(0x7d8494);
    const Color light = lit ? Hex(0xfff1a0) : Hex(0xb4bac6);
    c.Fill(
        [](glm::vec2 p) {
            // The shadow is the rim's shape moved right and down (y points up here). Subtracting
            // 0.04 from the distance grows the star by that much and rounds its points.
            return sdf::Star(p, {0.03f, -0.05f}, 0.95f, 5, 0.48f) - 0.04f;
        },
        Hex(0x000000, 0.3f));
    c.Fill([](glm::vec2 p) { return sdf::Star(p, {0, 0}, 0.95f, 5, 0.48f) - 0.04f; }, dark);
    // The face is smaller than the dark star beneath, which leaves a rim, and sits 0.02 higher, so
    // the rim is thicker below. The shade follows p.y - p.x * 0.3, so the upper left is lightest;
    // at (0, 0.1) it is halfway from mid to light.
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Star(p, {0, 0.02f}, 0.8f, 5, 0.48f) - 0.03f;
        },
        [=](glm::vec2 p) { return Mix(mid, light, Smoothstep(-0.5f, 0.7f, p.y - p.x * 0.3f)); });
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {-0.22f, 0.28f}, 0.12f);
        },
        Hex(0xffffff, lit ? 0.7f : 0.35f));
}

// Bars span x in [-aspect, aspect] and y in [-1, 1].
void DrawProgressBack(Canvas& c) {
    const float w = c.Aspect();
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0, 0}, {w - 0.02f, 0.96f}, 0.9f);
        },
        Hex(0x1b2030, 0.85f));
    // The inset leaves 0.18 of the outer box showing at the ends and 0.24 above and below, at any
    // bar length.
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0, 0}, {w - 0.2f, 0.72f}, 0.7f);
        },
        [](glm::vec2 p) {
            return Mix(Hex(0x0c0f18), Hex(0x2a3044), Smoothstep(-0.7f, 0.7f, p.y));
        });
}

void DrawProgressFill(Canvas& c) {
    const float w = c.Aspect();
    c.Fill(
        [=](glm::vec2 p) {
            // This is the same box as the outer one in DrawProgressBack, so at equal aspect the
            // two outlines coincide. Change them together.
            return sdf::Box(p, {0, 0}, {w - 0.02f, 0.96f}, 0.9f);
        },
        [=](glm::vec2 p) {
            // The hue runs over the whole canvas width, green at the left end and yellow at the
            // right, with an even mix at x = 0. The second mix then shades that hue from dark
            // below to whitened above.
            const Color left = Hex(0x39d353), right = Hex(0xffd23a);
            const Color base = Mix(left, right, Smoothstep(-w, w, p.x));
            return Mix(Scale(base, 0.75f), Mix(base, Hex(0xffffff), 0.35f),
                       Smoothstep(-0.8f, 0.7f, p.y));
        });
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0, 0.45f}, {w - 0.5f, 0.18f}, 0.18f);
        },
        Hex(0xffffff, 0.35f));
}

// The mark's width does not follow the aspect: it is 0.16 of the height, so 16 pixels on a canvas
// 100 tall, and a wider canvas stays clear at the sides.
void DrawProgressMark(Canvas& c) {
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Box(p, {0, 0}, {0.16f * 1.0f, 0.95f}, 0.1f);
        },
        Hex(0xffffff, 0.9f));
}

// A small red dot with a white rim: something waits behind the button it sits on.
void DrawBadge(Canvas& c) {
    // This is an overload beside the DrawBadge that picture_art.h declares with a colour; the
    // number of arguments decides which one is called.
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.98f); }, Hex(0xffffff));
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.74f); }, Hex(0xe5282b));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {-0.22f, 0.26f}, 0.26f);
        },
        Hex(0xffffff, 0.35f));
}

// A flat white picture, tinted by its sprite (the dimming behind a panel).
void DrawPlain(Canvas& c) {
    // A distance of -1 everywhere means every pixel lies inside, with no edge to soften.
    // PictureIsFlat promises that one row of "ui/Plain" stands for all, so a gradient or border
    // here would break that promise.
    c.Fill([](glm::vec2) { return -1.0f; }, Hex(0xffffff));
}

// The card of a dialog: a dark blue body with a lighter rim and a soft top light.
void DrawPanel(Canvas& c) {
    const float w = c.Aspect();
    const float px = c.PixelSize();
    // The rim is 0.035 units but at least three pixels, so it stays visible on small cards. At 100
    // pixels tall a pixel is 0.02 units and the rim becomes 0.06; at 400 tall, three pixels are
    // 0.015 and 0.035 wins.
    const float rim = std::max(0.035f, 3.0f * px);
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0, 0}, {w - 0.01f, 0.99f}, 0.16f);
        },
        Hex(0x8fb6ff, 0.9f));
    // The corner radius shrinks by the same `rim` as the half-sizes, which keeps both corner arcs
    // on one centre and the rim equally wide around them.
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0, 0}, {w - 0.01f - rim, 0.99f - rim}, 0.16f - rim);
        },
        [](glm::vec2 p) {
            return Mix(Hex(0x141a2e), Hex(0x2a3660), Smoothstep(-1.0f, 1.0f, p.y));
        });
}

// A pill-shaped button; `on` false draws it greyed out.
void DrawButton(Canvas& c, bool on) {
    const float w = c.Aspect();
    const Color top = on ? Hex(0x5fe07a) : Hex(0x7a7f8c);
    const Color bottom = on ? Hex(0x1f9a3c) : Hex(0x474b55);
    // The shadow spans y from -0.96 to 0.84 and the body from -0.84 to 0.92, so a strip of 0.12
    // shows below the button and none above it.
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0.0f, -0.06f}, {w - 0.04f, 0.9f}, 0.85f);
        },
        Hex(0x000000, 0.35f));
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0.0f, 0.04f}, {w - 0.06f, 0.88f}, 0.84f);
        },
        [=](glm::vec2 p) { return Mix(bottom, top, Smoothstep(-0.8f, 0.8f, p.y)); });
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0.0f, 0.45f}, {w - 0.45f, 0.22f}, 0.22f);
        },
        Hex(0xffffff, on ? 0.3f : 0.15f));
}

// A day box of the sign-in calendar: a rounded card; `bright` ones are today's gift.
void DrawDayBox(Canvas& c, bool bright, bool large) {
    const float w = c.Aspect();
    const float rim = std::max(0.05f, 3.0f * c.PixelSize());
    const Color edge = bright ? Hex(0xffe14a) : Hex(0x8fb6ff, 0.8f);
    // `large` picks a deeper orange and has no effect unless `bright` is set; it does not alter
    // the box's size.
    const Color top = bright ? (large ? Hex(0xff9a3c) : Hex(0xffc857)) : Hex(0x34406e);
    const Color bottom = bright ? (large ? Hex(0xc2410c) : Hex(0xd9822b)) : Hex(0x1b223d);
    c.Fill([=](glm::vec2 p) { return sdf::Box(p, {0, 0}, {w - 0.01f, 0.99f}, 0.22f); }, edge);
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0, 0}, {w - 0.01f - rim, 0.99f - rim}, 0.22f - rim);
        },
        [=](glm::vec2 p) { return Mix(bottom, top, Smoothstep(-1.0f, 1.0f, p.y)); });
}

// The check mark of a claimed day: a green disc with a white tick.
void DrawDayCheck(Canvas& c) {
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.95f); }, Hex(0x1f9a3c, 0.92f));
    c.Fill(
        [](glm::vec2 p) {
            // Both strokes share the point (-0.15, -0.38), so their round ends merge into a corner
            // without a gap. Move that point in both segments together.
            return sdf::Union(sdf::Segment(p, {-0.5f, 0.02f}, {-0.15f, -0.38f}, 0.13f),
                              sdf::Segment(p, {-0.15f, -0.38f}, {0.52f, 0.4f}, 0.13f));
        },
        Hex(0xffffff));
}

struct BannerStyle {
    std::string_view type;
    std::string_view words;
    std::uint32_t ribbon;
    std::uint32_t text;
    // Counted per side: 3 puts six stars on the banner.
    int stars;  // decoration grows with the praise
};

// The array size is written out, so a new row needs it raised. A size larger than the number of
// rows would leave an entry with an empty type, which FindBanner would return for an empty name.
constexpr std::array<BannerStyle, 7> BANNERS = {{
    {"Threehit", "3 Hits!", 0x2a9cf0, 0xffffff, 0},
    {"Fourhit", "4 Hits!", 0x16b3a8, 0xffffff, 1},
    {"GoodJob", "Good Job!", 0x39b54a, 0xffffff, 1},
    {"Great", "Great!", 0xf28c1c, 0xffffff, 2},
    {"Welldone", "Well Done!", 0xe8463a, 0xffffff, 2},
    {"Excellent", "Excellent!", 0xa046e0, 0xffffff, 3},
    {"Awesome", "Awesome!", 0xf2c21a, 0x6a3a00, 3},
}};

// The match is exact, including case. The pointer leads into the constant table, so it stays valid
// for the whole run; null means the type is unknown.
const BannerStyle* FindBanner(std::string_view type) {
    for (const BannerStyle& b : BANNERS) {
        if (b.type == type) return &b;
    }
    return nullptr;
}

void DrawBanner(Canvas& c, const BannerStyle& style, const TextMask& text) {
    const float w = c.Aspect();
    const Color ribbon = Hex(style.ribbon);
    // Folded tails behind the ribbon's ends.
    for (float side : {-1.0f, 1.0f}) {
        // A swallow-tail end: a box with a notch cut into its outer edge.
        const glm::vec2 tail[5] = {{side * (w - 0.75f), 0.25f},
                                   {side * (w - 0.05f), 0.25f},
                                   {side * (w - 0.45f), -0.15f},
                                   {side * (w - 0.05f), -0.55f},
                                   {side * (w - 0.75f), -0.55f}};
        // The tail is captured by reference and lives for one turn of the loop, so the shape must
        // not be kept after Fill returns. Side -1 mirrors the points, which also reverses their
        // winding.
        c.Fill([&](glm::vec2 p) { return sdf::Polygon(p, tail, 5); }, Scale(ribbon, 0.62f));
    }
    c.Fill(
        [=](glm::vec2 p) {
            return sdf::Box(p, {0.04f, -0.08f}, {w - 0.5f, 0.5f}, 0.16f);
        },
        Hex(0x000000, 0.25f));
    c.Fill(
        [=](glm::vec2 p) {
            // Adding the bend to p.y lowers the ribbon by that amount: nothing at the centre, 0.02
            // halfway out and 0.08 at x = w, so its ends droop.
            const float bend = 0.08f * (p.x / w) * (p.x / w);
            return sdf::Box(p + glm::vec2(0, bend), {0, 0.05f}, {w - 0.55f, 0.5f}, 0.14f);
        },
        [=](glm::vec2 p) {
            return Mix(Scale(ribbon, 0.78f), Mix(ribbon, Hex(0xffffff), 0.3f),
                       Smoothstep(-0.45f, 0.5f, p.y));
        });
    c.Fill(
        [=](glm::vec2 p) {
            return std::abs(sdf::Box(p, {0, 0.05f}, {w - 0.65f, 0.4f}, 0.1f)) - 0.015f;
        },
        Hex(0xffffff, 0.55f));
    for (int i = 0; i < style.stars; ++i) {
        for (float side : {-1.0f, 1.0f}) {
            // Stars step inwards from each end, with odd ones 0.1 lower. For w = 4 and three stars
            // they sit at x = ±3.05, ±2.73 and ±2.41, with y = 0.72, 0.62 and 0.72.
            const glm::vec2 at(side * (w - 0.95f - static_cast<float>(i) * 0.32f),
                               0.72f - static_cast<float>(i % 2) * 0.1f);
            c.Fill([=](glm::vec2 p) { return sdf::Star(p, at, 0.2f, 5, 0.45f); }, Hex(0xffe14a), at,
                   0.25f);
        }
    }
    // Without a text backend the banner is complete except for its words, and DrawUiPicture still
    // reports it as drawn.
    if (!text) return;
    const int pixelHeight = std::max(4, static_cast<int>(static_cast<float>(c.Height()) * 0.42f));
    const Image words = text(style.words, pixelHeight);
    if (words.Empty()) return;
    const int x = (c.Width() - words.width) / 2;
    // Pixel rows count downwards, so subtracting moves the words up. The ribbon's centre is at y =
    // 0.05, which is a fortieth of the height: 5 pixels on a canvas 200 tall.
    const int y = (c.Height() - words.height) / 2 - c.Height() / 40;
    const int outline = std::max(1, c.Height() / 60);
    for (int dy = -outline; dy <= outline; ++dy) {
        for (int dx = -outline; dx <= outline; ++dx) {
            // Offsets outside a disc are skipped so that the outline has round corners. A height
            // of 200 gives a radius of 3, and 29 of the 49 offsets are drawn.
            if (dx * dx + dy * dy > outline * outline) continue;
            // The outline is lowered by half its radius, making it heavier beneath the letters.
            // The words must be drawn after this loop or these copies would cover them.
            c.Blit(words, x + dx, y + dy + outline / 2, Scale(ribbon, 0.4f));
        }
    }
    c.Blit(words, x, y, Hex(style.text));
}

// A person's picture that could not be had: a head and shoulders on a round backdrop.
void DrawAvatarPlaceholder(Canvas& c) {
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.96f); }, Hex(0x3d5a80));
    c.Fill(
        [](glm::vec2 p) {
            return sdf::Circle(p, {0, 0}, 0.86f);
        },
        [](glm::vec2 p) {
            return Mix(Hex(0x98c1d9), Hex(0x6d98ba), Smoothstep(-0.9f, 0.9f, -p.y));
        });
    const auto figure = [](glm::vec2 p) {
        const float head = sdf::Circle(p, {0, 0.22f}, 0.3f);
        // The maximum intersects a large shoulder circle with a disc of radius 0.86, so the
        // shoulders end along the backdrop's inner edge instead of spilling over it.
        const float body = std::max(sdf::Circle(p, {0, -0.78f}, 0.58f), -0.86f + glm::length(p));
        return std::min(head, body);
    };
    c.Fill(figure, Hex(0xe0fbfc));
}

// White that grows from clear at the top edge to opaque at the bottom, tinted by its sprite:
// laid over the bottom of a scrolling list, it says that more lies below.
void DrawFadeDown(Canvas& c) {
    // The Smoothstep edges are given in falling order, so alpha rises as y falls: 0 at the top,
    // 0.5 in the middle and 1 at the bottom.
    c.Fill([](glm::vec2) { return -1.0f; },
           [](glm::vec2 p) { return Hex(0xffffff, Smoothstep(1.0f, -1.0f, p.y)); });
}

// A white chevron pointing down, on a soft dark disc so that it reads on any backdrop.
void DrawChevron(Canvas& c) {
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {0, 0}, 0.96f); }, Hex(0x000000, 0.35f));
    c.Fill(
        [](glm::vec2 p) {
            return std::min(sdf::Segment(p, {-0.5f, 0.22f}, {0.0f, -0.3f}, 0.13f),
                            sdf::Segment(p, {0.5f, 0.22f}, {0.0f, -0.3f}, 0.13f));
        },
        Hex(0xffffff));
}

// A golden cup with two handles on a stepped foot, a star on its bowl: the map's goal.
void DrawTrophy(Canvas& c) {
    const Color dark = Hex(0xa05a00), mid = Hex(0xf5b820), light = Hex(0xfff0a0);
    // One distance function serves the shadow, the rim and the face, so a change to the cup's
    // shape reaches all three.
    const auto cup = [](glm::vec2 p) {
        // The bowl: a box rounded at the bottom, cut flat at the top.
        const float bowl = sdf::Intersect(sdf::Circle(p, {0.0f, 0.3f}, 0.62f),
                                          sdf::Box(p, {0.0f, 0.35f}, {0.7f, 0.55f}));
        const float handles = std::min(sdf::Ring(p, {-0.6f, 0.45f}, 0.22f, 0.06f),
                                       sdf::Ring(p, {0.6f, 0.45f}, 0.22f, 0.06f));
        const float stem = sdf::Box(p, {0.0f, -0.45f}, {0.1f, 0.2f});
        const float foot = std::min(sdf::Box(p, {0.0f, -0.7f}, {0.38f, 0.08f}, 0.03f),
                                    sdf::Box(p, {0.0f, -0.86f}, {0.5f, 0.09f}, 0.03f));
        return std::min(std::min(bowl, handles), std::min(stem, foot));
    };
    // Shifting the sample point by (-0.04, 0.05) moves the shape the opposite way, to the right
    // and down.
    c.Fill([=](glm::vec2 p) { return cup(p + glm::vec2(-0.04f, 0.05f)); }, Hex(0x000000, 0.3f));
    // Growing by 0.03 here and shrinking by 0.03 below leaves a dark rim. The growth also closes
    // the 0.05 gap between the bowl's bottom at y = -0.2 and the stem's top at -0.25.
    c.Fill([=](glm::vec2 p) { return cup(p) - 0.03f; }, dark);
    c.Fill([=](glm::vec2 p) { return cup(p) + 0.03f; },
           [=](glm::vec2 p) { return Mix(mid, light, Smoothstep(0.2f, -0.5f, p.x - p.y * 0.3f)); });
    c.Fill([](glm::vec2 p) { return sdf::Star(p, {0.0f, 0.32f}, 0.26f, 5, 0.45f); }, dark);
    c.Fill([](glm::vec2 p) { return sdf::Circle(p, {-0.3f, 0.55f}, 0.08f); }, Hex(0xffffff, 0.7f));
}

}  // namespace

// Returns false, with nothing drawn, for a name it does not know. `options` matters only to the
// banners, through its text mask.
bool DrawUiPicture(std::string_view name, Canvas& c, const PictureOptions& options) {
    constexpr std::string_view compliment = "compliment/";
    if (name.substr(0, compliment.size()) == compliment) {
        // The prefix has matched, so the name is long enough for this substr. "compliment/Great"
        // looks up "Great", while a bare "compliment/" looks up an empty type and finds nothing.
        const BannerStyle* style = FindBanner(name.substr(compliment.size()));
        if (style == nullptr) return false;
        DrawBanner(c, *style, options.text);
        return true;
    }
    // Names are compared whole. A new picture needs a branch before the final else, which is what
    // makes unknown names return false.
    if (name == "ui/Star")
        DrawStar(c, true);
    else if (name == "ui/StarEmpty")
        DrawStar(c, false);
    else if (name == "ui/ProgressBack")
        DrawProgressBack(c);
    else if (name == "ui/ProgressFill")
        DrawProgressFill(c);
    else if (name == "ui/ProgressMark")
        DrawProgressMark(c);
    else if (name == "ui/Plain")
        DrawPlain(c);
    else if (name == "ui/Badge")
        DrawBadge(c);
    else if (name == "ui/Panel")
        DrawPanel(c);
    else if (name == "ui/Button")
        DrawButton(c, true);
    else if (name == "ui/ButtonOff")
        DrawButton(c, false);
    else if (name == "ui/Avatar")
        DrawAvatarPlaceholder(c);
    else if (name == "ui/FadeDown")
        DrawFadeDown(c);
    else if (name == "ui/Chevron")
        DrawChevron(c);
    else if (name == "ui/Trophy")
        DrawTrophy(c);
    else if (name == "Skin/sign_doday_bg01")
        DrawDayBox(c, true, false);
    else if (name == "Skin/sign_doday_bg02")
        DrawDayBox(c, true, true);
    else if (name == "Skin/sign_day_bg_default" || name == "Skin/sign_more_bg_default")
        DrawDayBox(c, false, false);
    else if (name == "Skin/sign_check")
        DrawDayCheck(c);
    else
        return false;
    return true;
}

}  // namespace orbrail::art::detail

namespace orbrail::art {

// Takes the bare type without the "compliment/" prefix and reads the same table as the banners, so
// both show the same words. An unknown type gives an empty view.
std::string_view ComplimentWords(std::string_view type) {
    const detail::BannerStyle* style = detail::FindBanner(type);
    return style ? style->words : std::string_view{};
}

}  // namespace orbrail::art
