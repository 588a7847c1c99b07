/*
 * Checks two text readers of the screenshot command. One turns lines of time, action and arguments
 * into input steps, throwing a message with file and line for a bad one; the other reads a width
 * and height and returns false when it refuses.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/screenshot_command.h"
#include "app/screenshot_script.h"

namespace orbrail {
namespace {

TEST(InputScript, ReadsStepsAndSkipsCommentsAndBlankLines) {
    const auto steps = ParseInputScript(
        "# aim left, fire, swap\n\n0.5 press -2 1.5\n0.5 move -1 1\n1 release\n2.25 key Space\n",
        "s.txt");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, InputStep::Kind::Press);
    EXPECT_EQ(steps[0].world, glm::vec2(-2.0f, 1.5f));
    EXPECT_EQ(steps[1].kind, InputStep::Kind::Move);
    EXPECT_EQ(steps[2].kind, InputStep::Kind::Release);
    EXPECT_DOUBLE_EQ(steps[3].at, 2.25);
    EXPECT_EQ(steps[3].key, "Space");
}

TEST(InputScript, NamesTheFileAndLineOfABadStep) {
    struct Case {
        const char* text;
        const char* says;
    };
    // The line number counts from 1 in the whole text, so a bad second line is reported as
    // s.txt:2. Equal times are allowed, as 0.5 is used twice above; only a smaller one is refused.
    const Case cases[] = {
        {"1 press 2\n", "s.txt:1: press needs the world point"},
        {"0.5 key Space\nsoon release\n", "s.txt:2: the time \"soon\""},
        {"2 release\n1 release\n", "s.txt:2: the times must not decrease"},
        {"-1 release\n", "s.txt:1: the time must not be negative"},
        {"1 fly\n", "s.txt:1: unknown step \"fly\""},
        {"1 release now\n", "s.txt:1: unexpected \"now\""},
        {"1 key\n", "s.txt:1: key needs a key name"},
    };
    for (const Case& c : cases) {
        try {
            ParseInputScript(c.text, "s.txt");
            // Reached only when the parser returned without throwing.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(ScreenshotSize, AcceptsWidthByHeightWithinBounds) {
    int w = 0, h = 0;
    EXPECT_TRUE(ParseSize("1080x1920", w, h));
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    // 10x20 and 5000x100 are well formed, so their values alone rule them out.
    for (const char* bad : {"1080", "x1920", "10x20", "5000x100", "540x960x2", "-540x960", ""}) {
        EXPECT_FALSE(ParseSize(bad, w, h)) << bad;
    }
}

}  // namespace
}  // namespace orbrail
