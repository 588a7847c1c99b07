/*
 * Draws pictures and marbles into memory and checks them by measurement rather than against stored
 * images: opaque pixels are counted, mean colours and brightness compared, and buffers matched
 * byte by byte. The helpers at the top read the pixels as four bytes each, with alpha last. The
 * later tests cover the rolling marble shader, the naming of backgrounds, the cache of drawn
 * pictures and the words on banners.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "art/art_library.h"
#include "art/marble_shader.h"
#include "art/picture_art.h"

namespace orbrail::art {
namespace {

// Starts at byte 3 and steps by 4, so it reads alpha alone. Pixels with alpha of 32 or less, such
// as a faint shadow, do not count.
int OpaquePixels(const Image& image) {
    int n = 0;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        n += image.rgba[i] > 32;
    return n;
}

// The usual weights for red, green and blue add up to 1, so the result stays within 0 to 255 and
// white gives 255.
float Luminance(const std::uint8_t* p) {
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Mean absolute luminance difference over pixels opaque in both pictures.
float LuminanceDistance(const Image& a, const Image& b) {
    float sum = 0;
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Skips the soft edge, where blending with the clear background would blur the
            // comparison.
            if (a.Pixel(x, y)[3] < 250 || b.Pixel(x, y)[3] < 250) continue;
            sum += std::abs(Luminance(a.Pixel(x, y)) - Luminance(b.Pixel(x, y)));
            ++n;
        }
    }
    // With no pixel opaque in both pictures the distance is 0. The tests here ask for more than a
    // threshold, so such a pair fails rather than passes. The second picture must be at least as
    // large as the first.
    return n ? sum / static_cast<float>(n) : 0.0f;
}

TEST(PictureArt, EveryNamedPictureIsDrawnAtTheAskedSizeAndShowsSomething) {
    for (const std::string& name : PictureNames()) {
        SCOPED_TRACE(name);
        const Image image = DrawPicture(name, 48, 40, {});
        ASSERT_EQ(image.width, 48);
        ASSERT_EQ(image.height, 40);
        // 48 * 40 / 50 is 38 in whole numbers, so a picture needs at least 39 visible pixels.
        EXPECT_GT(OpaquePixels(image), 48 * 40 / 50);
    }
    // A colour past the fifth, an unknown name and a width of zero each give an empty image
    // instead of an error.
    EXPECT_TRUE(DrawPicture("marble/Sphere6", 32, 32, {}).Empty());
    EXPECT_TRUE(DrawPicture("nothing", 32, 32, {}).Empty());
    EXPECT_TRUE(DrawPicture("marble/Sphere1", 0, 32, {}).Empty());
}

// A renderer keeps a flat picture as one row standing for all of them: every row of the
// whole picture must be that row, at any size.
TEST(PictureArt, AFlatPictureIsItsOneRowRepeated) {
    int flat = 0;
    for (const std::string& name : PictureNames()) {
        if (!PictureIsFlat(name)) continue;
        ++flat;
        for (const auto& [w, h] : {std::pair{48, 40}, {570, 990}, {3, 700}}) {
            SCOPED_TRACE(testing::Message() << name << " " << w << "x" << h);
            const Image row = DrawPicture(name, w, 1, {});
            const Image whole = DrawPicture(name, w, h, {});
            // Needed before the loop: an empty row would compare equal to anything.
            ASSERT_EQ(row.rgba.size(), static_cast<std::size_t>(w) * 4);
            for (int y = 0; y < h; ++y)
                ASSERT_TRUE(std::equal(row.rgba.begin(), row.rgba.end(), whole.Pixel(0, y)))
                    << "row " << y;
        }
    }
    // Also keeps the test from passing with nothing checked, should no picture be reported as
    // flat.
    EXPECT_EQ(flat, 1) << "ui/Plain is the flat one";
    EXPECT_FALSE(PictureIsFlat("ui/Panel"));
}

TEST(PictureArt, TheFiveColoursDifferInHueAndInShapeAlone) {
    std::vector<Image> marbles;
    std::vector<glm::vec3> means;
    for (int i = 1; i <= 5; ++i) {
        marbles.push_back(DrawPicture("marble/Sphere" + std::to_string(i), 64, 64, {}));
        glm::vec3 sum(0);
        int n = 0;
        for (std::size_t p = 0; p < marbles.back().rgba.size(); p += 4) {
            // Leaves out the clear corners and the soft rim, which would pull all five means
            // towards each other.
            if (marbles.back().rgba[p + 3] < 250) continue;
            sum += glm::vec3(marbles.back().rgba[p], marbles.back().rgba[p + 1],
                             marbles.back().rgba[p + 2]);
            ++n;
        }
        // If no pixel were opaque this would be 0 / 0, and a comparison with NaN is false, so the
        // checks below would fail.
        means.push_back(sum / static_cast<float>(n));
    }
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            SCOPED_TRACE(testing::Message() << "colours " << a + 1 << " and " << b + 1);
            // A distance in RGB steps of 0 to 255: means that differ by 40 in each channel are
            // about 69 apart and pass, by 30 about 52 and fail.
            EXPECT_GT(glm::length(means[a] - means[b]), 60.0f);
            // Grey pictures still differ (by symbol), for players who cannot tell the hues.
            EXPECT_GT(LuminanceDistance(marbles[a], marbles[b]), 12.0f);
        }
    }
}

TEST(PictureArt, SymbolsCanBeSwitchedOffOnTheColoursOnly) {
    PictureOptions off;
    off.symbols = false;
    const Image withSymbols = DrawPicture("marble/Sphere3", 64, 64, {});
    const Image plain = DrawPicture("marble/Sphere3", 64, 64, off);
    // The bound is low because the mean runs over the whole marble: a symbol on a tenth of it that
    // changes brightness by 40 moves the mean by just 4.
    EXPECT_GT(LuminanceDistance(withSymbols, plain), 3.0f);
    // The hidden marble's question mark is not a colour symbol and stays.
    EXPECT_EQ(DrawPicture("marble/Hidden", 64, 64, {}).rgba,
              DrawPicture("marble/Hidden", 64, 64, off).rgba);
}

TEST(MarbleShader, TheSurfaceTurnsWhileTheLightStaysUpperLeft) {
    const MarbleShader shader(48);
    const MarbleLook look = *RollingMarbleLook("marble/Sphere4");
    std::vector<std::vector<std::uint8_t>> frames;
    // Angle 0 comes first because its frame is the one the others are compared with at the end.
    for (float angle : {0.0f, 0.6f, 1.2f, 2.5f}) {
        std::vector<std::uint8_t> px(48 * 48 * 4);
        const glm::mat4 m = glm::rotate(glm::mat4(1), angle, glm::vec3(0, 1, 0));
        shader.Shade(look, glm::mat3(m), true, px.data(), 48 * 4);
        float upperLeft = 0, lowerRight = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // Both quarters hold 24 x 24 pixels, so their sums can be compared without
                // dividing. The second index is the first moved by 24 rows and 24 columns.
                upperLeft += Luminance(&px[(y * 48 + x) * 4]);
                lowerRight += Luminance(&px[((y + 24) * 48 + x + 24) * 4]);
            }
        }
        EXPECT_GT(upperLeft, lowerRight * 1.3f) << "angle " << angle;
        frames.push_back(std::move(px));
    }
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NE(frames[i], frames[0]);
        // Looks at alpha alone: the colours have to change with the angle while the silhouette
        // stays the same.
        for (std::size_t a = 3; a < frames[0].size(); a += 4) {
            ASSERT_EQ(frames[i][a], frames[0][a]) << "the outline must not turn";
        }
    }
}

// The eight-wide shading must paint what the per-pixel form paints, at sizes that fill the
// last group of a row and sizes that do not, with symbols on and off and a padded pitch.
TEST(MarbleShader, EightWideMatchesEachPixel) {
    glm::mat4 turn = glm::rotate(glm::mat4(1), 0.9f, glm::normalize(glm::vec3(0.3f, 1, -0.4f)));
    // In groups of eight, 5 is less than one group, 13 is one and 5 over, 48 is six exactly, and
    // 62 is seven and 6 over.
    for (int size : {5, 13, 48, 62}) {
        const MarbleShader shader(size);
        // Twelve spare bytes, room for three pixels, follow each row, so that a group written past
        // the row's end lands where the test can see it.
        const int pitch = size * 4 + 12;
        for (const char* name : {"marble/Sphere1", "marble/Sphere2", "marble/Hidden",
                                 "marble/Black", "marble/Color3"}) {
            for (bool symbols : {true, false}) {
                // The turn builds up from case to case, so each look is shaded at a new
                // orientation.
                turn = glm::rotate(turn, 0.7f, glm::vec3(1, 0.2f, 0));
                const MarbleLook look = *RollingMarbleLook(name);
                // Both buffers start filled with 7, the mark by which untouched padding is
                // recognised below.
                std::vector<std::uint8_t> fast(static_cast<std::size_t>(pitch) * size, 7);
                std::vector<std::uint8_t> each = fast;
                shader.Shade(look, glm::mat3(turn), symbols, fast.data(), pitch);
                shader.ShadeEachPixel(look, glm::mat3(turn), symbols, each.data(), pitch);
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size * 4 + 12; ++x) {
                        const std::size_t i = static_cast<std::size_t>(y) * pitch + x;
                        if (x >= size * 4) {
                            ASSERT_EQ(fast[i], 7) << "wrote past the row at " << name;
                            continue;
                        }
                        // One step of difference is allowed, as the two forms may round
                        // differently.
                        ASSERT_NEAR(fast[i], each[i], 1)
                            << name << " size " << size << " at " << x / 4 << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PictureArt, QuadNamesMapToStableThemes) {
    // The plain numbers 1 to 8 name their themes directly; other names, the empty one included,
    // must still land in that range.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(BackgroundTheme(std::to_string(i)), i);
    std::set<int> seen;
    for (const char* quad : {"Quad_1", "Quad_2", "Quad_3", "Quad_4", "Quad_5", "Quad_6", "desert",
                             "forest", "x", ""}) {
        const int theme = BackgroundTheme(quad);
        EXPECT_GE(theme, 1);
        EXPECT_LE(theme, 8);
        EXPECT_EQ(theme, BackgroundTheme(quad));
        seen.insert(theme);
    }
    // Ten names have to spread over at least four themes, so a mapping that sends nearly
    // everything to one theme fails.
    EXPECT_GT(seen.size(), 3u);
    EXPECT_EQ(DrawPicture("bg/Quad_1", 18, 32, {}).rgba,
              DrawPicture("bg/" + std::to_string(BackgroundTheme("Quad_1")), 18, 32, {}).rgba);
    EXPECT_NE(DrawPicture("bg/1", 18, 32, {}).rgba, DrawPicture("bg/2", 18, 32, {}).rgba);
}

TEST(PictureArt, TheChapterBandsAreNamedByChapterAndEachHasItsOwnColours) {
    // Zero means "not a chapter band". Of the numbered names, 0 and 6 lie just outside the range,
    // and 12 must not be taken for chapter 1 by its first digit.
    const struct {
        const char* name;
        int chapter;
    } names[] = {{"bg/chapter1", 1},  {"bg/chapter5", 5}, {"bg/chapter0", 0}, {"bg/chapter6", 0},
                 {"bg/chapter12", 0}, {"bg/chapter", 0},  {"bg/1", 0},        {"chapter1", 0}};
    for (const auto& n : names)
        EXPECT_EQ(ChapterBandOf(n.name), n.chapter) << n.name;
    // Mean colour of each band, drawn at a band's shape: every two differ plainly.
    std::vector<glm::vec3> means;
    for (int c = 1; c <= CHAPTERS; ++c) {
        const Image band = DrawPicture(ChapterBandName(c), 27, 72, {});
        // All 27 * 72 = 1944 pixels must count as opaque, which is why the mean below can run over
        // the whole band without looking at alpha.
        ASSERT_EQ(OpaquePixels(band), 27 * 72) << c;
        glm::vec3 sum(0.0f);
        for (std::size_t i = 0; i < band.rgba.size(); i += 4)
            sum += glm::vec3(band.rgba[i], band.rgba[i + 1], band.rgba[i + 2]);
        means.push_back(sum / static_cast<float>(27 * 72));
    }
    for (int a = 0; a < CHAPTERS; ++a)
        for (int b = a + 1; b < CHAPTERS; ++b)
            EXPECT_GT(glm::length(means[a] - means[b]), 30.0f) << a + 1 << " and " << b + 1;
    // A chapter band is not one of the themes a quad name hashes to.
    EXPECT_NE(DrawPicture("bg/chapter1", 18, 32, {}).rgba,
              DrawPicture("bg/" + std::to_string(BackgroundTheme("chapter1")), 18, 32, {}).rgba);
}

TEST(ArtLibrary, DrawsOncePerSizeAndRedrawsWhenSymbolsChange) {
    ArtLibrary library;
    const Image& first = library.Get("marble/Sphere1", 32, 32);
    // Compares addresses, not contents: the second request has to return the stored image itself.
    EXPECT_EQ(&first, &library.Get("marble/Sphere1", 32, 32));
    EXPECT_NE(&first, &library.Get("marble/Sphere1", 40, 40));
    // Copies the pixels because the symbols change next and the old image may not outlive that;
    // the reference is not used afterwards. Reading it here also needs the stored image to have
    // survived the request for another size.
    const std::vector<std::uint8_t> before = first.rgba;
    library.SetSymbols(false);
    EXPECT_NE(library.Get("marble/Sphere1", 32, 32).rgba, before);
}

TEST(PictureArt, BannersCarryTheirWordsWhenAFontIsGiven) {
    EXPECT_EQ(ComplimentWords("Threehit"), "3 Hits!");
    EXPECT_EQ(ComplimentWords("Awesome"), "Awesome!");
    EXPECT_EQ(ComplimentWords("Nope"), "");
    std::vector<std::string> asked;
    PictureOptions options;
    // Stands in for a font: it notes the words asked for and returns a solid white block twice as
    // wide as it is high, so any use of it shows in the picture.
    options.text = [&](std::string_view text, int height) {
        asked.emplace_back(text);
        Image block(height * 2, height);
        for (std::size_t i = 0; i < block.rgba.size(); ++i)
            block.rgba[i] = 255;
        return block;
    };
    const Image plain = DrawPicture("compliment/GoodJob", 96, 30, {});
    const Image worded = DrawPicture("compliment/GoodJob", 96, 30, options);
    // One entry in the list shows that the words were asked for once, by the second drawing, since
    // the first was given no text function.
    EXPECT_EQ(asked, std::vector<std::string>{"Good Job!"});
    EXPECT_NE(plain.rgba, worded.rgba);
}

}  // namespace
}  // namespace orbrail::art
