/*
 * Turns encoded picture bytes into tightly packed RGBA pixels and hands addresses to the system to
 * open, with both calls reporting failure through their return value and SDL's message in `error`,
 * which success leaves untouched.
 */
#include "backend/sdl/sdl_services.h"

#include <cstring>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

namespace orbrail::sdl {

std::shared_ptr<const Texture> SdlImageDecoder::Decode(std::string_view bytes, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // The 1 makes IMG_Load_RW close `rw` even when decoding fails, so no path here frees it.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load_RW(rw, 1),
                                                                    SDL_FreeSurface);
    if (!loaded) {
        error = std::string("the picture does not decode: ") + IMG_GetError();
        return nullptr;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba) {
        error = std::string("the picture does not convert: ") + SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width = rgba->w;
    texture->height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    texture->rgba.resize(row * static_cast<std::size_t>(rgba->h));
    if (SDL_LockSurface(rgba.get()) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Copied row by row because the surface's pitch may include padding: a width of 3 takes 12
    // bytes here, whatever the pitch.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(texture->rgba.data() + row * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y),
                    row);
    }
    SDL_UnlockSurface(rgba.get());
    return texture;
}

bool SdlUrlOpener::Open(const std::string& url, std::string& error) {
    // Zero means the request was launched, not that the page loaded.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace orbrail::sdl
