/*
 * Turns encoded picture bytes into a checked RGBA texture. The header is parsed first, straight
 * from the bytes, so a picture that is too large is refused before the decoder runs. Decoding
 * itself goes to the decoder held in one shared slot, which must be set beforehand, and its result
 * is compared with the header before it is returned.
 */
#include "engine/texture.h"

#include <utility>

#include "platform/run_local.h"

namespace orbrail {

namespace {

// The process's decoder, or the current run's (none at its start).
std::shared_ptr<ImageDecoder>& CurrentDecoder() {
    static RunLocal<std::shared_ptr<ImageDecoder>> decoder;
    return decoder;
}

std::uint32_t Byte(std::string_view b, std::size_t i) {
    // Where char is signed, a byte such as 0xff would widen to 0xffffffff and spoil the shifts and
    // ORs below. Nothing here checks `i`; callers test the size first.
    return static_cast<unsigned char>(b[i]);
}
std::uint32_t BigEndian16(std::string_view b, std::size_t i) {
    return Byte(b, i) << 8 | Byte(b, i + 1);
}
std::uint32_t BigEndian32(std::string_view b, std::size_t i) {
    return BigEndian16(b, i) << 16 | BigEndian16(b, i + 2);
}
std::uint32_t LittleEndian16(std::string_view b, std::size_t i) {
    // Low byte first: 0x34 0x12 reads as 0x1234.
    return Byte(b, i) | Byte(b, i + 1) << 8;
}
std::uint32_t LittleEndian32(std::string_view b, std::size_t i) {
    return LittleEndian16(b, i) | LittleEndian16(b, i + 2) << 16;
}

// Walks the JPEG markers to the first start-of-frame, which holds the size.
std::optional<PictureHeader> ReadJpegHeader(std::string_view b) {
    // Skips the two-byte start marker that the caller has already matched.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (Byte(b, i) != 0xff) return std::nullopt;
        const std::uint32_t marker = Byte(b, i + 1);
        // Extra 0xff bytes may pad a marker, so step one byte and look again.
        if (marker == 0xff) {
            ++i;
            continue;
        }
        const std::uint32_t length = BigEndian16(b, i + 2);
        const bool startOfFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            // Height is at i + 5 and width at i + 7, two bytes each, so the segment must reach i +
            // 9.
            if (i + 9 > b.size()) return std::nullopt;
            return PictureHeader{"JPEG", static_cast<int>(BigEndian16(b, i + 7)),
                                 static_cast<int>(BigEndian16(b, i + 5))};
        }
        // The length counts its own two bytes but not the marker: a length of 16 moves `i` on by
        // 18. Less than 2 is malformed.
        if (length < 2) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR") {
        const std::uint32_t w = BigEndian32(b, 16);
        const std::uint32_t h = BigEndian32(b, 20);
        // A larger value would not fit the int fields.
        if (w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
        return PictureHeader{"PNG", static_cast<int>(w), static_cast<int>(h)};
    }
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) {
        return PictureHeader{"GIF", static_cast<int>(LittleEndian16(b, 6)),
                             static_cast<int>(LittleEndian16(b, 8))};
    }
    if (b.size() >= 4 && Byte(b, 0) == 0xff && Byte(b, 1) == 0xd8) return ReadJpegHeader(b);
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        const auto w = static_cast<std::int32_t>(LittleEndian32(b, 18));
        const auto h = static_cast<std::int32_t>(LittleEndian32(b, 22));
        // A negative height marks rows stored top to bottom, so its magnitude is the size;
        // INT32_MIN has no positive counterpart in 32 bits.
        if (w <= 0 || h == 0 || h == INT32_MIN) return std::nullopt;
        return PictureHeader{"BMP", w, h < 0 ? -h : h};
    }
    return std::nullopt;
}

ImageDecoder* ImageDecoder::Current() {
    return CurrentDecoder().get();
}

void ImageDecoder::SetCurrent(std::shared_ptr<ImageDecoder> decoder) {
    CurrentDecoder() = std::move(decoder);
}

std::shared_ptr<const Texture> DecodePicture(std::string_view bytes, std::string& error) {
    const auto header = ReadPictureHeader(bytes);
    if (!header) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return nullptr;
    }
    const std::string size = std::to_string(header->width) + " x " + std::to_string(header->height);
    // Both limits matter: 4096 x 1024 just passes, while 4096 x 4096 has allowed sides but too
    // many pixels.
    if (header->width <= 0 || header->height <= 0 || header->width > MAX_PICTURE_SIDE ||
        header->height > MAX_PICTURE_SIDE ||
        static_cast<std::int64_t>(header->width) * header->height > MAX_PICTURE_PIXELS) {
        error = header->format + " picture of " + size + " pixels is refused (at most " +
                std::to_string(MAX_PICTURE_SIDE) + " a side and " +
                std::to_string(MAX_PICTURE_PIXELS) + " pixels)";
        return nullptr;
    }
    ImageDecoder* decoder = ImageDecoder::Current();
    if (decoder == nullptr) {
        error = "no picture decoder";
        return nullptr;
    }
    auto texture = decoder->Decode(bytes, error);
    if (!texture) {
        // The decoder's own message wins; this one fills in when it left none.
        if (error.empty()) error = "the picture does not decode";
        return nullptr;
    }
    // Code that indexes `rgba` by width and height relies on this: a 2 x 3 picture must hold
    // exactly 24 bytes.
    if (texture->width != header->width || texture->height != header->height ||
        texture->rgba.size() != static_cast<std::size_t>(texture->width) * texture->height * 4) {
        error = "the picture decodes to another size than its header's " + size;
        return nullptr;
    }
    return texture;
}

}  // namespace orbrail
