#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/compositor.h"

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

}  // namespace
}  // namespace orbrail::sdl
