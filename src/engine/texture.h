#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace orbrail {

// A decoded picture: RGBA, 8 bits per channel, straight alpha, rows top to bottom.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// A rectangle of a texture shown as a picture: `rect` in texture pixels (x, y, width,
// height), `pivot` its centre as a fraction of the rectangle, `pixelsPerUnit` the scale.
struct Sprite {
    std::shared_ptr<const Texture> texture;
    int x = 0, y = 0, width = 0, height = 0;
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Size in world units.
    glm::vec2 WorldSize() const {
        return {static_cast<float>(width) / pixelsPerUnit,
                static_cast<float>(height) / pixelsPerUnit};
    }
};

// The largest picture the game decodes: either side, and the pixel count. The decoder refuses
// a picture above it from the size it reads itself, before it spends memory on the pixels.
inline constexpr int MAX_PICTURE_SIDE = 4096;
inline constexpr std::int64_t MAX_PICTURE_PIXELS = 2048LL * 2048LL;

// The formats a downloaded picture may have: the game decodes PNG and JPEG only, and names
// a few others so that their refusal says what they were.
enum class PictureFormat { Unknown, Png, Jpeg, Gif, Bmp, Webp };
// The format the first bytes announce (a signature check only: nothing is read past it).
PictureFormat SniffPictureFormat(std::string_view bytes);
const char* PictureFormatName(PictureFormat format);

// The safe decode of outside bytes, done by libpng or libjpeg under their own limits: at
// most MAX_PICTURE_SIDE a side and MAX_PICTURE_PIXELS in all, as the decoder reads the size
// before it allocates the picture; every other format is refused before any decoding.
// Nothing, with `error` set, when the bytes are refused or do not decode. Safe to call on
// any thread; it takes tens of milliseconds for the largest picture, so the game calls it on
// the background thread (engine/background.h), never in a frame.
std::shared_ptr<const Texture> DecodePicture(std::string_view bytes, std::string& error);

}  // namespace orbrail
