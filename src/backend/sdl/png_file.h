#pragma once

#include <string>

#include "art/canvas.h"

namespace orbrail::sdl {

// Writes `image` as a PNG file through SDL2_image; throws std::runtime_error naming the file
// when it cannot be written.
void SavePng(const art::Image& image, const std::string& path);

// Reads any picture SDL2_image understands into RGBA; throws std::runtime_error naming the
// file when it cannot be read.
art::Image LoadPicture(const std::string& path);

}  // namespace orbrail::sdl
