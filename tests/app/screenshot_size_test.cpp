/*
 * Checks that a size is read as width by height and that malformed, negative, empty or
 * out-of-range texts are refused.
 */
#include <gtest/gtest.h>

#include "app/screenshot_command.h"

namespace orbrail {
namespace {

TEST(ScreenshotSize, AcceptsWidthByHeightWithinBounds) {
    int w = 0, h = 0;
    EXPECT_TRUE(ParseSize("1080x1920", w, h));
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    for (const char* bad : {"1080", "x1920", "10x20", "5000x100", "540x960x2", "-540x960", ""}) {
        EXPECT_FALSE(ParseSize(bad, w, h)) << bad;
    }
}

}  // namespace
}  // namespace orbrail
