// A downloaded picture: the format check and the decoder (libpng, libjpeg) under the game's
// size limits.
#include "engine/texture.h"
#include "fuzz_input.h"

// Decodes the input and sniffs its format separately, then holds the two results against each
// other: a refusal must carry a reason, and a decoded picture must be PNG or JPEG, within the
// limits and complete in its pixels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    const std::string_view bytes = fuzz::Text(data, size);
    std::string error;
    const auto texture = DecodePicture(bytes, error);
    const PictureFormat format = SniffPictureFormat(bytes);
    if (!texture) {
        if (error.empty()) fuzz::Broken("a refused picture without a reason");
        return 0;
    }
    if (format != PictureFormat::Png && format != PictureFormat::Jpeg)
        fuzz::Broken("a format other than PNG or JPEG was decoded");
    if (texture->width <= 0 || texture->height <= 0 || texture->width > MAX_PICTURE_SIDE ||
        texture->height > MAX_PICTURE_SIDE ||
        static_cast<std::int64_t>(texture->width) * texture->height > MAX_PICTURE_PIXELS)
        fuzz::Broken("a picture outside the size limits was decoded");
    // Four bytes a pixel, so a 3 by 2 picture must hold exactly 24. The cast to an unsigned type
    // relies on the check above having stopped at sides of zero or less.
    if (texture->rgba.size() != static_cast<std::size_t>(texture->width) * texture->height * 4)
        fuzz::Broken("the pixels do not match the picture's size");
    return 0;
}
