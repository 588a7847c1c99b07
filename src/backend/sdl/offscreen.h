#pragma once

#include <memory>

#include "art/canvas.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace orbrail::sdl {

// SDL's software renderer drawing into a surface in memory: needs no video driver, no
// display and no GPU (screenshots, tests, measurements).
class Offscreen {
  public:
    // Throws std::runtime_error when SDL cannot make the surface or the renderer.
    Offscreen(int width, int height);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // What has been drawn so far, as an opaque RGBA picture.
    art::Image Read() const;

  private:
    int width_;
    int height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// SDL2_ttf for the lifetime of the object (nested uses are counted by SDL2_ttf).
class TtfSession {
  public:
    TtfSession();
    ~TtfSession();
    TtfSession(const TtfSession&) = delete;
    TtfSession& operator=(const TtfSession&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace orbrail::sdl
