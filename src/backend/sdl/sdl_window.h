#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_rect.h>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace orbrail {
class Engine;
}

namespace orbrail::sdl {

// Which renderer the window draws with.
enum class RendererChoice {
    Automatic,    // the accelerated one, unless it turns out to be OpenGL drawn on the CPU
    Software,     // SDL's software renderer with the game's own compositor
    Accelerated,  // the accelerated one whatever draws it
};

struct WindowOptions {
    int width = 540;  // window size in screen points, portrait by default
    int height = 960;
    RendererChoice renderer = RendererChoice::Automatic;
    // For Automatic: whether the accelerated renderer is drawn on the CPU, when already known
    // (a kept answer of ProbeAcceleratedOnCpu); else the window asks a child process.
    std::optional<bool> acceleratedOnCpu;
    bool vsync = true;
    bool hidden = false;  // for tests: the window exists but is not shown
    // Where the window's top left corner was last (screen points); none: centred. A place
    // that no display shows any more is not used.
    std::optional<int> x, y;
    bool fullscreen = false;  // desktop fullscreen from the start
    // Scale a window taller or wider than the display's usable area down to fit it,
    // keeping its shape.
    bool fitToScreen = true;
};

// Whether SDL's accelerated renderer on this display is OpenGL rasterised on the CPU (Mesa's
// llvmpipe and the like), asked in a short-lived child process, so that this process never
// loads that driver (tens of MiB that stay resident). None when the child could not tell
// (no display, no answer within a few seconds). Call before SDL's video is initialised.
std::optional<bool> ProbeAcceleratedOnCpu();

// A window size of the shape of `width` x `height` that fits in `boundsW` x `boundsH`
// (the size itself when it fits already); never below 180 x 320 points.
void FitToBounds(int& width, int& height, int boundsW, int boundsH);

// The game's window: resizable, HiDPI-aware (drawing at the drawable's full pixel size),
// F11 toggles desktop fullscreen. Its events feed the runtime's Input (mouse and the first
// finger as the primary pointer, keys by name, the back key as "Escape") and keep the main
// camera's viewport at the drawable size, so the design area stays letterboxed. Losing the
// focus or being minimised sends the app-paused call; getting it back, the resumed call.
class SdlWindow {
  public:
    // Opens the window, or returns null with `error` telling why; without a display the
    // error says that the game needs one and suggests --headless.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool vsync() const { return vsync_; }
    // Whether this window draws with SDL's software renderer.
    bool software() const { return software_; }
    // What the child process answered when the window asked it (to be kept by the caller).
    std::optional<bool> probed() const { return probed_; }

    // Handles one event; returns false when it asks to quit.
    bool Handle(const SDL_Event& event, Engine& engine);
    // Handles every waiting event; false when the window was closed.
    bool PumpEvents(Engine& engine);
    // Shows the frame drawn since the last call: all of it, or with `rects` only those
    // rectangles of the window surface (software renderer only; none: nothing changed).
    void Present();
    void Present(const std::vector<SDL_Rect>& rects);
    void ToggleFullscreen();
    void SetFullscreen(bool on);
    bool fullscreen() const;
    // The window's place and size when not fullscreen (screen points), to remember.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Placement windowed() const { return windowed_; }
    bool paused() const { return paused_; }

  private:
    SdlWindow() = default;
    void UpdateViewport();
    void SetPaused(Engine& engine, bool paused);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    bool software_ = false;
    std::optional<bool> probed_;
    bool paused_ = false;
    void NoteWindowed();
    std::optional<long long> finger_;  // the touch that drives the primary pointer
    Placement windowed_;
};

// The name under which Input reports a key ("Escape", "Space", "Return", "F11", "A".."Z",
// else SDL's key name).
std::string KeyName(int sdlKeycode);

}  // namespace orbrail::sdl
