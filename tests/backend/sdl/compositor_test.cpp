#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "backend/sdl/compositor.h"
#include "backend/sdl/workers.h"

namespace orbrail::sdl {
namespace {

// round(x / 255) for the integer blend sums.
int Div255(int x) {
    return (2 * x + 255) / 510;
}

// A picture drawn at its own size must come out as source-over of the tinted texels on the
// fill, rounded to the nearest byte, whatever the span's length (groups of four and the
// rest), the channel order, and whether texels are clear, opaque or in between.
TEST(CompositorTest, StraightDrawsBlendEveryTexelExactly) {
    constexpr int W = 23, H = 3;  // a width that leaves a remainder after groups of four
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(W) * H * 4);
    for (int i = 0; i < W * H; ++i) {
        std::uint8_t* p = &picture[static_cast<std::size_t>(i) * 4];
        p[0] = static_cast<std::uint8_t>(i * 37);
        p[1] = static_cast<std::uint8_t>(200 - i * 11);
        p[2] = static_cast<std::uint8_t>(i * 91 + 5);
        // Rows: a run of clear texels, a run of opaque ones, then a mixture.
        const int x = i % W;
        p[3] = static_cast<std::uint8_t>(x < 8 ? 0 : x < 16 ? 255 : (x * 53) % 256);
    }
    const glm::vec4 fill(0.2f, 0.5f, 0.8f, 1.0f);
    const int fillRgb[3] = {51, 128, 204};
    struct Case {
        bool bgra;
        glm::vec4 tint;
    };
    const Case cases[] = {{false, glm::vec4(1)},
                          {true, glm::vec4(1)},
                          {false, glm::vec4(0.5f, 1.0f, 0.25f, 0.75f)},
                          {true, glm::vec4(0.9f, 0.3f, 1.0f, 0.6f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bgra " << c.bgra << " tint " << c.tint.r << ","
                                        << c.tint.g << "," << c.tint.b << "," << c.tint.a);
        Compositor comp;
        comp.Resize(W + 4, H + 2, c.bgra);
        comp.Begin(0, 0, W + 4, H + 2, fill);
        Compositor::Op op;
        op.source = {picture.data(), W, H, W * 4};
        op.centre = glm::vec2(2.0f + W * 0.5f, 1.0f + H * 0.5f);
        op.size = glm::vec2(W, H);
        op.tint = c.tint;
        comp.Add(op);
        comp.Finish();
        const int t[4] = {static_cast<int>(c.tint.r * 256.0f), static_cast<int>(c.tint.g * 256.0f),
                          static_cast<int>(c.tint.b * 256.0f), static_cast<int>(c.tint.a * 256.0f)};
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* s = &picture[static_cast<std::size_t>(y * W + x) * 4];
                const int a = (s[3] * t[3]) >> 8;
                const std::uint32_t got =
                    comp.Pixels()[static_cast<std::size_t>(y + 1) * (W + 4) + x + 2];
                const int rShift = c.bgra ? 16 : 0, bShift = c.bgra ? 0 : 16;
                const int shifts[3] = {rShift, 8, bShift};
                for (int ch = 0; ch < 3; ++ch) {
                    const int src = (s[ch] * t[ch]) >> 8;
                    const int want = Div255(src * a + fillRgb[ch] * (255 - a));
                    ASSERT_EQ(static_cast<int>((got >> shifts[ch]) & 0xffu), want)
                        << "pixel " << x << "," << y << " channel " << ch;
                }
                ASSERT_EQ(got >> 24, 0xffu);
            }
        }
        // Outside the picture the fill is untouched.
        const std::uint32_t corner = comp.Pixels()[0];
        EXPECT_EQ((corner >> 8) & 0xffu, 128u);
    }
}

// A test picture whose texels differ in colour and in alpha (clear, opaque and between).
std::vector<std::uint8_t> Picture(int w, int h) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        std::uint8_t* t = &p[static_cast<std::size_t>(i) * 4];
        t[0] = static_cast<std::uint8_t>(i * 29 + 3);
        t[1] = static_cast<std::uint8_t>(250 - i * 7);
        t[2] = static_cast<std::uint8_t>(i * 61);
        t[3] = static_cast<std::uint8_t>(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : (i * 47) % 256);
    }
    return p;
}

std::vector<std::uint32_t> Composite(const std::vector<Compositor::Op>& ops, int w, int h,
                                     bool bgra, Workers* workers = nullptr, int stride = 0) {
    Compositor comp(workers);
    comp.Resize(w, h, bgra);
    comp.Begin(0, 0, w, h, glm::vec4(0.1f, 0.6f, 0.3f, 1.0f));
    for (const Compositor::Op& op : ops)
        comp.Add(op);
    if (stride == 0) {
        comp.Finish();
        return {comp.Pixels(), comp.Pixels() + static_cast<std::size_t>(w) * h};
    }
    std::vector<std::uint32_t> target(static_cast<std::size_t>(stride) * h, 0x12345678u);
    comp.Finish(target.data(), stride);
    std::vector<std::uint32_t> rows;
    for (int y = 0; y < h; ++y) {
        const auto* row = target.data() + static_cast<std::size_t>(y) * stride;
        rows.insert(rows.end(), row, row + w);
        for (int x = w; x < stride; ++x)
            EXPECT_EQ(row[x], 0x12345678u) << "wrote past the row end at " << x << "," << y;
    }
    return rows;
}

// A picture drawn at twice its size (nearest texel) is the same as its texels each copied
// into a 2 x 2 block and drawn at that size; a negative size mirrors it.
TEST(CompositorTest, ScaledDrawsMatchTheStraightDrawOfTheEnlargedPicture) {
    constexpr int W = 9, H = 5;
    const std::vector<std::uint8_t> small = Picture(W, H);
    for (bool mirrored : {false, true}) {
        std::vector<std::uint8_t> big(static_cast<std::size_t>(W) * H * 16);
        for (int y = 0; y < 2 * H; ++y) {
            for (int x = 0; x < 2 * W; ++x) {
                const int sx = mirrored ? W - 1 - x / 2 : x / 2;
                std::memcpy(&big[static_cast<std::size_t>(y * 2 * W + x) * 4],
                            &small[static_cast<std::size_t>((y / 2) * W + sx) * 4], 4);
            }
        }
        for (bool bgra : {false, true}) {
            for (const glm::vec4 tint : {glm::vec4(1), glm::vec4(0.7f, 0.2f, 1.0f, 0.5f)}) {
                Compositor::Op scaled;
                scaled.source = {small.data(), W, H, W * 4};
                scaled.centre = glm::vec2(15.0f, 8.0f);
                scaled.size = glm::vec2(mirrored ? -2.0f * W : 2.0f * W, 2.0f * H);
                scaled.tint = tint;
                Compositor::Op straight = scaled;
                straight.source = {big.data(), 2 * W, 2 * H, 2 * W * 4};
                straight.size = glm::vec2(2 * W, 2 * H);
                EXPECT_EQ(Composite({scaled}, 30, 16, bgra), Composite({straight}, 30, 16, bgra))
                    << "mirrored " << mirrored << " bgra " << bgra << " tint " << tint.a;
            }
        }
    }
}

// A picture turned a quarter clockwise is sampled on its texels' centres: it matches the
// straight draw of the picture turned in memory (to within the rounding of the weights).
TEST(CompositorTest, AQuarterTurnMatchesThePictureTurnedInMemory) {
    constexpr int W = 8, H = 6;
    const std::vector<std::uint8_t> picture = Picture(W, H);
    std::vector<std::uint8_t> turned(picture.size());
    for (int y = 0; y < W; ++y) {      // the turned picture is H wide and W tall:
        for (int x = 0; x < H; ++x) {  // its (x, y) is the picture's (y, H - 1 - x)
            std::memcpy(&turned[static_cast<std::size_t>(y * H + x) * 4],
                        &picture[static_cast<std::size_t>((H - 1 - x) * W + y) * 4], 4);
        }
    }
    Compositor::Op quarter;
    quarter.source = {picture.data(), W, H, W * 4};
    quarter.centre = glm::vec2(20.0f, 20.0f);
    quarter.size = glm::vec2(W, H);
    quarter.angle = 90.0f;
    Compositor::Op straight = quarter;
    straight.source = {turned.data(), H, W, H * 4};
    straight.size = glm::vec2(H, W);
    straight.angle = 0.0f;
    const auto a = Composite({quarter}, 40, 40, false);
    const auto b = Composite({straight}, 40, 40, false);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            ASSERT_NEAR(static_cast<int>((a[i] >> shift) & 0xffu),
                        static_cast<int>((b[i] >> shift) & 0xffu), 3)
                << "pixel " << i % 40 << "," << i / 40;
        }
    }
}

// A picture turned ahead (Turn) and then copied straight about the same centre lies where
// the picture turned in the frame does, and shows the same pixels to within the rounding
// of the kept bytes: any angle, both parities of size, mirrored, tinted. The turned copy
// is just large enough: its outermost rows and columns are clear.
TEST(CompositorTest, APictureTurnedAheadDrawsAsTheTurnedOp) {
    struct Case {
        int w, h;
        float angle;
        bool mirrored;
        glm::vec4 tint;
    };
    const Case cases[] = {{9, 9, 30.0f, false, glm::vec4(1)},
                          {8, 6, 137.0f, false, glm::vec4(1)},
                          {9, 7, -45.0f, true, glm::vec4(1)},
                          {10, 10, 212.0f, false, glm::vec4(0.6f, 1.0f, 0.3f, 0.7f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        const std::vector<std::uint8_t> picture = Picture(c.w, c.h);
        const Compositor::Source source{picture.data(), c.w, c.h, c.w * 4};
        const glm::vec2 size(c.mirrored ? -c.w : c.w, c.h);
        const Compositor::Turned t = Compositor::Turn(source, size, c.angle);
        ASSERT_EQ(t.width % 2, c.w % 2);
        ASSERT_EQ(t.height % 2, c.h % 2);
        for (int x = 0; x < t.width; ++x) {
            EXPECT_EQ(t.rgba[static_cast<std::size_t>(x) * 4 + 3], 0);
            EXPECT_EQ(t.rgba[(static_cast<std::size_t>(t.height - 1) * t.width + x) * 4 + 3], 0);
        }
        Compositor::Op turned;
        turned.source = source;
        turned.centre = glm::vec2(20.0f + 0.5f * static_cast<float>(c.w % 2),
                                  20.0f + 0.5f * static_cast<float>(c.h % 2));
        turned.size = size;
        turned.angle = c.angle;
        turned.tint = c.tint;
        Compositor::Op ahead = turned;
        ahead.source = {t.rgba.data(), t.width, t.height, t.width * 4};
        ahead.size = glm::vec2(t.width, t.height);
        ahead.angle = 0.0f;
        const auto a = Composite({turned}, 40, 40, false);
        const auto b = Composite({ahead}, 40, 40, false);
        for (std::size_t i = 0; i < a.size(); ++i) {
            for (int shift : {0, 8, 16}) {
                ASSERT_NEAR(static_cast<int>((a[i] >> shift) & 0xffu),
                            static_cast<int>((b[i] >> shift) & 0xffu), 2)
                    << "pixel " << i % 40 << "," << i / 40;
            }
        }
    }
}

// Bands shared out among threads, and rows wider than the frame, draw the same frame as one
// thread does, and where the band edges fall does not matter: ops of every kind,
// overlapping, crossing band edges and the frame's edges.
TEST(CompositorTest, BandsOnSeveralThreadsDrawTheSameFrame) {
    const std::vector<std::uint8_t> picture = Picture(40, 70);
    std::vector<Compositor::Op> ops;
    for (int i = 0; i < 60; ++i) {
        Compositor::Op op;
        op.source = {picture.data(), 40, 70, 40 * 4};
        op.centre = glm::vec2(static_cast<float>((i * 37) % 130) - 10.0f,
                              static_cast<float>((i * 53) % 220) - 10.0f);
        const float scale = i % 3 == 0 ? 1.0f : (i % 3 == 1 ? 1.6f : 0.7f);
        op.size = glm::vec2(40.0f * scale, 70.0f * scale);
        op.angle = i % 4 == 3 ? static_cast<float>(i * 13) : 0.0f;
        op.tint = glm::vec4(1.0f, 1.0f, 1.0f, i % 2 == 0 ? 1.0f : 0.6f);
        ops.push_back(op);
    }
    Workers team(3);
    const auto alone = Composite(ops, 120, 200, false);
    EXPECT_EQ(Composite(ops, 120, 200, false, &team), alone);
    EXPECT_EQ(Composite(ops, 120, 200, false, &team, 133), alone);
    // A lone turned picture is drawn out to its corners: 40 x 70 turned 45 degrees reaches
    // 38.9 rows above and below its centre.
    std::vector<std::uint8_t> opaque(40 * 70 * 4, 255);
    Compositor::Op turned;
    turned.source = {opaque.data(), 40, 70, 40 * 4};
    turned.centre = glm::vec2(60.0f, 100.0f);
    turned.size = glm::vec2(40.0f, 70.0f);
    turned.angle = 45.0f;
    const auto lone = Composite({turned}, 120, 200, false, &team);
    for (int row : {100 - 37, 100 + 36}) {
        int drawn = 0;
        for (int x = 0; x < 120; ++x)
            drawn += lone[static_cast<std::size_t>(row) * 120 + x] == 0xffffffffu;
        EXPECT_GT(drawn, 0) << "row " << row;
    }
    // Moved down by a number of rows that is no multiple of a band, every op still lands
    // whole: the frame is the same one moved down (the rows it still shows).
    constexpr int SHIFT = 13;
    for (Compositor::Op& op : ops)
        op.centre.y += SHIFT;
    const auto moved = Composite(ops, 120, 200 + SHIFT, false, &team);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 120; ++x) {
            ASSERT_EQ(moved[static_cast<std::size_t>(y + SHIFT) * 120 + x],
                      alone[static_cast<std::size_t>(y) * 120 + x])
                << x << "," << y;
        }
    }
}

// Frame after frame into the same buffer, only the tiles whose ops changed are drawn again
// and shown, and every frame is the one a fresh compositor draws whole; a frame like the
// last one draws nothing.
TEST(CompositorTest, LaterFramesDrawOnlyWhatChangedAndMatchAWholeFrame) {
    constexpr int W = 200, H = 300;
    std::vector<std::uint8_t> backdrop(static_cast<std::size_t>(W) * H * 4);
    for (std::size_t i = 0; i < backdrop.size(); ++i)
        backdrop[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i * 7) % 251);
    std::vector<std::uint8_t> picture = Picture(20, 20);
    std::vector<Compositor::Op> ops;
    Compositor::Op back;
    back.source = {backdrop.data(), W, H, W * 4};
    back.centre = glm::vec2(W * 0.5f, H * 0.5f);
    back.size = glm::vec2(W, H);
    ops.push_back(back);
    for (int i = 0; i < 24; ++i) {
        Compositor::Op op;
        op.source = {picture.data(), 20, 20, 20 * 4};
        op.centre = glm::vec2(static_cast<float>(15 + (i * 41) % 170),
                              static_cast<float>(15 + (i * 67) % 270));
        op.size = glm::vec2(i % 3 == 0 ? 27.0f : 20.0f);
        op.angle = i % 5 == 4 ? 30.0f : 0.0f;
        ops.push_back(op);
    }
    Workers team(3);
    Compositor kept(&team);
    kept.Resize(W, H, true);
    const auto area = [&] {
        long a = 0;
        for (const Compositor::Rect& r : kept.Changed())
            a += static_cast<long>(r.width) * r.height;
        return a;
    };
    const auto covered = [&](glm::vec2 p) {
        for (const Compositor::Rect& r : kept.Changed()) {
            if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) return true;
        }
        return false;
    };
    for (int frame = 0; frame < 6; ++frame) {
        const glm::vec2 before = ops[4].centre;
        if (frame == 1) ops[4].centre += glm::vec2(37.0f, 3.0f);  // moved
        if (frame == 3) ops[8].tint = glm::vec4(1.0f, 0.5f, 0.5f, 0.7f);
        if (frame == 4) ops.erase(ops.begin() + 12);
        if (frame == 5) {
            // The same picture drawn anew at the same address: its version tells.
            for (std::uint8_t& b : picture)
                b = static_cast<std::uint8_t>(255 - b);
            for (Compositor::Op& op : ops)
                if (op.source.pixels == picture.data()) op.version = 1;
        }
        kept.Begin(0, 0, W, H, glm::vec4(0.1f, 0.6f, 0.3f, 1.0f));
        for (const Compositor::Op& op : ops)
            kept.Add(op);
        kept.Finish();
        SCOPED_TRACE(frame);
        ASSERT_EQ(std::vector<std::uint32_t>(kept.Pixels(), kept.Pixels() + W * H),
                  Composite(ops, W, H, true));
        if (frame == 0) {
            EXPECT_EQ(area(), W * H);
        }
        if (frame == 1) {
            EXPECT_LT(area(), W * H / 5);
            EXPECT_TRUE(covered(before) && covered(ops[4].centre));
        }
        if (frame == 2) {
            EXPECT_TRUE(kept.Changed().empty());
        }
        if (frame == 3 || frame == 4) {
            EXPECT_GT(area(), 0);
            EXPECT_LT(area(), W * H / 5);
        }
    }
    // A target that may have lost the frame is drawn whole.
    kept.Invalidate();
    kept.Begin(0, 0, W, H, glm::vec4(0.1f, 0.6f, 0.3f, 1.0f));
    for (const Compositor::Op& op : ops)
        kept.Add(op);
    kept.Finish();
    EXPECT_EQ(area(), W * H);
}

// A picture that moves marks only the tiles its pixels reach: copied straight, the
// picture's own rectangle (not the circle it could sweep turned), turned, its whole reach;
// either way the kept frame is the one drawn whole.
TEST(CompositorTest, AMovedPictureMarksOnlyTheTilesItDrawsInto) {
    constexpr int W = 128, H = 128, T = Compositor::TILE_COLUMNS;
    static_assert(Compositor::BAND_ROWS == T, "square tiles");
    const std::vector<std::uint8_t> picture = Picture(28, 28);
    struct Case {
        float angle;
        long tiles;  // tiles changed by a move within the first tile
    };
    for (const Case c : {Case{0.0f, 1}, Case{45.0f, 4}}) {
        SCOPED_TRACE(c.angle);
        Compositor::Op op;
        op.source = {picture.data(), 28, 28, 28 * 4};
        op.size = glm::vec2(28.0f);
        op.angle = c.angle;
        op.centre = glm::vec2(T * 0.5f, T * 0.5f);
        Compositor kept;
        kept.Resize(W, H);
        for (int frame = 0; frame < 2; ++frame) {
            if (frame == 1) op.centre.x += 0.6f;
            kept.Begin(0, 0, W, H, glm::vec4(0.1f, 0.6f, 0.3f, 1.0f));
            kept.Add(op);
            kept.Finish();
        }
        long area = 0;
        for (const Compositor::Rect& r : kept.Changed())
            area += static_cast<long>(r.width) * r.height;
        EXPECT_EQ(area, c.tiles * T * T);
        EXPECT_EQ(std::vector<std::uint32_t>(kept.Pixels(), kept.Pixels() + W * H),
                  Composite({op}, W, H, false));
    }
}

}  // namespace
}  // namespace orbrail::sdl
