#pragma once

// Encoded pictures built byte by byte for the tests of the picture decoder: small sound PNGs
// and JPEGs, and hostile headers that claim one size to a careless reader and another to the
// decoder.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace orbrail::test {

inline std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string BigEndian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG chunk: length, type, data and the CRC of type and data.
inline std::string PngChunk(const std::string& type, const std::string& data) {
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian32(Crc32(type + data));
}

inline std::string PngIhdr(std::uint32_t width, std::uint32_t height, int depth, int colourType) {
    return PngChunk(
        "IHDR", BigEndian32(width) + BigEndian32(height) +
                    std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0});
}

inline const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// A zlib stream of stored (uncompressed) blocks, so a test builds PNG data without zlib.
inline std::string StoredZlib(const std::string& data) {
    std::string out = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xff);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xff);
        out += static_cast<char>((~n >> 8) & 0xff);
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian32(b << 16 | a);
}

// A whole PNG of 8-bit samples: `rows` holds each row's samples (the filter byte is added),
// `extra` chunks go between the header and the data (a palette, transparency).
inline std::string PngOf(std::uint32_t width, std::uint32_t height, int colourType,
                         const std::vector<std::string>& rows, const std::string& extra = {}) {
    std::string raw;
    for (const std::string& row : rows)
        raw += '\0' + row;
    return PNG_SIGNATURE + PngIhdr(width, height, 8, colourType) + extra +
           PngChunk("IDAT", StoredZlib(raw)) + PngChunk("IEND", "");
}

// A PNG whose sound header claims width x height, followed by a few bytes of data.
inline std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
    return PNG_SIGNATURE + PngIhdr(width, height, 8, 6) +
           PngChunk("IDAT", StoredZlib(std::string(16, '\0'))) + PngChunk("IEND", "");
}

// A baseline JPEG of width x height in one colour, made by libjpeg.
inline std::string JpegOf(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// The offset of the JPEG's first start-of-frame marker (0xFFC0), or npos.
inline std::size_t JpegFrameAt(const std::string& jpeg) {
    return jpeg.find("\xff\xc0");
}

// A JPEG whose frame claims width x height; its scan data is cut to a few bytes, so that a
// decoder that starts on it fills the rest (as a careless one does, spending the memory).
inline std::string JpegClaiming(std::uint16_t width, std::uint16_t height) {
    std::string jpeg = JpegOf(8, 8, 200, 40, 40);
    const std::size_t sof = JpegFrameAt(jpeg);
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xff);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

// A JPEG that desyncs a marker walk which gives every marker a length: a standalone TEM
// marker (FF 01, no length) is followed by two stray bytes that such a walk reads as the
// length, skipping the real frame (`width` x `height`) to a decoy frame of 16 x 16 placed
// after the end of the picture. libjpeg skips the stray bytes, reads the real frame and
// stops at the end marker.
inline std::string JpegWithDesyncingMarkers(std::uint16_t width, std::uint16_t height) {
    const std::string real = JpegClaiming(width, height).substr(2);  // without its SOI
    std::size_t skipped = real.size() + 16;                          // past its EOI
    // Stray bytes that libjpeg skips must not look like the start of a marker.
    while ((skipped & 0xff) == 0xff || (skipped >> 8) == 0xff)
        ++skipped;
    std::string jpeg = "\xff\xd8\xff\x01";
    jpeg += static_cast<char>(skipped >> 8);
    jpeg += static_cast<char>(skipped & 0xff);
    jpeg += real;
    jpeg.resize(4 + 2 + skipped - 2, '\0');  // the walk lands at 2 + 2 + skipped
    jpeg += std::string(
        "\xff\xc0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    jpeg += "\xff\xd9";
    return jpeg;
}

// A GIF whose logical screen is 16 x 16 and whose single frame claims width x height, with
// a few bytes of picture data.
inline std::string GifWithFrame(std::uint16_t width, std::uint16_t height) {
    const auto le16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    };
    std::string gif = "GIF89a" + le16(16) + le16(16) + std::string("\x80\x00\x00", 3);
    gif += std::string("\x00\x00\x00\xff\xff\xff", 6);  // two colours
    gif += "," + le16(0) + le16(0) + le16(width) + le16(height) + std::string(1, '\0');
    gif += std::string("\x02\x02\x44\x01\x00", 5);  // LZW: clear, one pixel, end
    gif += ";";
    return gif;
}

}  // namespace orbrail::test
