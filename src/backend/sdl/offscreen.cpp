/*
 * Draws with SDL's software renderer into a 32-bit RGBA surface in memory and copies the result
 * out as an image. The surface and its renderer are made together and live as long as the object.
 * A separate guard pairs the start of SDL_ttf with its shutdown.
 */
#include "backend/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace orbrail::sdl {

Offscreen::Offscreen(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::runtime_error("offscreen size must be positive");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ == nullptr)
        throw std::runtime_error(std::string("offscreen surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        // The destructor does not run when a constructor throws, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
    }
}

Offscreen::~Offscreen() {
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

art::Image Offscreen::Read() const {
    art::Image image(width_, height_);
    // SDL batches draw calls; without the flush, queued ones would be absent from the copied
    // pixels.
    SDL_RenderFlush(renderer_);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * width_ * 4,
                    static_cast<const std::uint8_t*>(surface_->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface_->pitch,
                    static_cast<std::size_t>(width_) * 4);
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

TtfSession::TtfSession() : ok_(TTF_Init() == 0) {}

TtfSession::~TtfSession() {
    // A failed TTF_Init is not counted, so only a successful one is matched by a quit.
    if (ok_) TTF_Quit();
}

}  // namespace orbrail::sdl
