#include <gtest/gtest.h>

#include <string>

#include "engine/text_renderer.h"

namespace orbrail {
namespace {

std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

TEST(TextRenderer, ShortenedCutsAfterAWordWithinTheLimitAndAddsAnEllipsis) {
    const std::string dots = "\u2026";
    struct Case {
        std::string text;
        std::size_t max;
        std::string shown;
    };
    const Case cases[] = {
        {"fits", 4, "fits"},
        {"", 3, ""},
        {"Try Gems today", 12, "Try Gems" + dots},      // the cut falls in "today"
        {"Try Gems today", 10, "Try Gems" + dots},      // the cut falls on the space
        {"Try   Gems", 6, "Try" + dots},                // spaces before the cut dropped
        {"abcdefghij", 5, "abcd" + dots},               // one word: cut at the limit
        {"a bcdefghijklmnop", 8, "a bcdef" + dots},     // a space too far back is not used
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 4, "\u00e9\u00e9\u00e9" + dots},  // never inside a character
        {"abc", 1, dots},
    };
    for (const Case& c : cases) {
        const std::string shown = TextRenderer::Shortened(c.text, c.max);
        EXPECT_EQ(shown, c.shown) << c.text << " / " << c.max;
        EXPECT_LE(Characters(shown), c.max) << c.text;
    }
    // A document's worth of words comes out at the limit or just under it.
    std::string words;
    while (words.size() < 120 * 1024) words += "gems rubies marbles ";
    const std::string shown = TextRenderer::Shortened(words, 500);
    EXPECT_LE(Characters(shown), 500u);
    EXPECT_GE(Characters(shown), 490u);
    EXPECT_EQ(shown.substr(shown.size() - dots.size()), dots);
    EXPECT_NE(shown[shown.size() - dots.size() - 1], ' ');
}

}  // namespace
}  // namespace orbrail
