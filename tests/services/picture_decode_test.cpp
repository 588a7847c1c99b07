/*
 * Checks DecodePicture on byte strings built in memory. The first test walks a table of sound PNG
 * and JPEG pictures and compares the size, the buffer length and the first pixel. The second walks
 * a table of unwanted input and expects a null texture together with an error text that contains a
 * given part. Rows carry a name which the failure messages print, since the rows of a table share
 * their assertion lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/texture.h"
#include "support/picture_bytes.h"
#include "support/services_test.h"

namespace orbrail {
namespace {

using namespace orbrail::test;

// Decoding goes through the same fixture as the picture cache, so it meets the decoder the
// game downloads with.
class PictureBytesTest : public ServicesTest {};

TEST_F(PictureBytesTest, DecodesPngAndJpegToStraightRgba) {
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        std::vector<std::uint8_t> firstPixel;  // RGBA
        int tolerance;                         // JPEG is lossy
    };
    // Palette entry 0 is red and entry 1 is blue. The tRNS chunk has one byte, so entry 0 gets
    // alpha 0x80 and entry 1 stays opaque, as PNG rules for a short table. The explicit lengths
    // keep the zero bytes, at which a plain literal would end.
    const std::string palette = PngChunk("PLTE", std::string("\xff\x00\x00\x00\x00\xff", 6)) +
                                PngChunk("tRNS", std::string("\x80", 1));
    // Grey 0x10 must come back as 0x10, 0x10, 0x10, 0xff: the one channel is spread over three and
    // alpha is filled in.
    const std::vector<Case> cases = {
        {"grey PNG", PngOf(2, 2, 0, {"\x10\x20", "\x30\x40"}), 2, 2, {0x10, 0x10, 0x10, 0xff}, 0},
        {"palette PNG with transparency",
         PngOf(3, 1, 3, {std::string("\x00\x01\x00", 3)}, palette),
         3,
         1,
         {0xff, 0, 0, 0x80},
         0},
        {"RGBA PNG", PngOf(1, 1, 6, {"\x01\x02\x03\x04"}), 1, 1, {1, 2, 3, 4}, 0},
        {"the game's own PNG", PngBytes(8, 6), 8, 6, {0, 7, 14, 21}, 0},
        {"JPEG", JpegOf(16, 8, 200, 40, 40), 16, 8, {200, 40, 40, 0xff}, 4},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto texture = DecodePicture(c.bytes, error);
        ASSERT_TRUE(texture) << c.name << ": " << error;
        EXPECT_EQ(texture->width, c.width) << c.name;
        EXPECT_EQ(texture->height, c.height) << c.name;
        // A fatal check, because the loop below indexes the first four bytes. For the 3 x 1
        // palette picture it wants 12 bytes.
        ASSERT_EQ(texture->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(texture->rgba[i], c.firstPixel[i], c.tolerance)
                << c.name << " channel " << i;
    }
}

// Each hostile picture is refused with the size the decoder itself read, or for its format,
// before its pixels are allocated (a careless check let these through to a decoder that took
// hundreds of MiB for each).
TEST_F(PictureBytesTest, RefusesOtherFormatsAndSizesTheDecoderReads) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // a part of the error
    };
    // 4097 x 1 has few pixels but one long side, while 2049 x 2048 has shorter sides but 4,196,352
    // pixels, so the side limit and the pixel limit are tested apart.
    const std::vector<Case> cases = {
        {"a sound small GIF", GifWithFrame(16, 16), "GIF pictures are refused"},
        {"a GIF with a 16 x 16 screen and a 10000 x 10000 frame", GifWithFrame(10000, 10000),
         "GIF pictures are refused"},
        {"a BMP", "BM" + std::string(60, '\0'), "BMP pictures are refused"},
        {"plain text", "plain text, long enough to be read as a header", "not a PNG or JPEG"},
        {"a JPEG claiming 8000 x 8000", JpegClaiming(8000, 8000), "8000 x 8000 pixels is refused"},
        {"a JPEG whose markers desync a marker walk", JpegWithDesyncingMarkers(8000, 8000),
         "8000 x 8000 pixels is refused"},
        {"a JPEG of 4097 x 1", JpegClaiming(4097, 1), "4097 x 1 pixels is refused"},
        {"a JPEG over the pixel count", JpegClaiming(2049, 2048), "2049 x 2048 pixels is refused"},
        {"a PNG claiming 65535 x 65535", PngClaiming(65535, 65535), "exceeds user limit"},
        {"a PNG over the pixel count", PngClaiming(2049, 2048), "2049 x 2048 pixels is refused"},
        {"a PNG cut after its header", PNG_SIGNATURE + PngIhdr(8, 8, 8, 6),
         "PNG picture does not decode: the picture is cut short"},
        {"a JPEG cut in its header", JpegOf(8, 8, 1, 2, 3).substr(0, 40),
         "JPEG picture does not decode"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DecodePicture(c.bytes, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace orbrail
