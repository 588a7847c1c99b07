#include "backend/sdl/png_file.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include <SDL.h>
#include <SDL_image.h>

namespace orbrail::sdl {

void SavePng(const art::Image& image, const std::string& path) {
    if (image.Empty()) throw std::runtime_error(path + ": cannot write an empty picture");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) throw std::runtime_error(path + ": " + SDL_GetError());
    const int result = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) throw std::runtime_error(path + ": cannot write PNG: " + IMG_GetError());
}

art::Image LoadPicture(const std::string& path) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(path.c_str()),
                                                                    SDL_FreeSurface);
    if (!loaded) throw std::runtime_error(path + ": cannot read picture: " + IMG_GetError());
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba) throw std::runtime_error(path + ": " + SDL_GetError());
    art::Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    return image;
}

}  // namespace orbrail::sdl
