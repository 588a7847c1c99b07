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
        return {static_cast<float>(width) / pixelsPerUnit, static_cast<float>(height) / pixelsPerUnit};
    }
};

// The largest picture the game decodes: either side, and the pixel count. Downloads are
// refused above it before any memory is spent on the pixels.
inline constexpr int MAX_PICTURE_SIDE = 4096;
inline constexpr std::int64_t MAX_PICTURE_PIXELS = 2048LL * 2048LL;

// The format and size an encoded picture declares in its header (PNG, JPEG, GIF or BMP);
// nothing when the bytes are none of these or the header is cut short.
struct PictureHeader {
    std::string format;
    int width = 0;
    int height = 0;
};
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

// Decodes encoded picture bytes. Supplied by the back end that can (SDL2_image); until one is
// set every decode fails.
class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    // Nothing with `error` set when the bytes do not decode.
    virtual std::shared_ptr<const Texture> Decode(std::string_view bytes, std::string& error) = 0;

    static ImageDecoder* Current();
    static void SetCurrent(std::shared_ptr<ImageDecoder> decoder);
};

// The safe decode of outside bytes: the header must name a known format of a sensible size
// (at most MAX_PICTURE_SIDE a side and MAX_PICTURE_PIXELS in all), then the current decoder
// decodes it and the result must match the header. Nothing with `error` set otherwise.
std::shared_ptr<const Texture> DecodePicture(std::string_view bytes, std::string& error);

}  // namespace orbrail
