#pragma once

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace orbrail {
class Engine;
}

namespace orbrail::sdl {

struct WindowOptions {
    int width = 540;  // window size in screen points, portrait by default
    int height = 960;
    bool software = false;  // SDL's software renderer instead of the default one
    bool vsync = true;
    bool hidden = false;  // for tests: the window exists but is not shown
};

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

    // Handles one event; returns false when it asks to quit.
    bool Handle(const SDL_Event& event, Engine& engine);
    // Handles every waiting event; false when the window was closed.
    bool PumpEvents(Engine& engine);
    void Present();
    void ToggleFullscreen();
    bool paused() const { return paused_; }

  private:
    SdlWindow() = default;
    void UpdateViewport();
    void SetPaused(Engine& engine, bool paused);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    bool paused_ = false;
    std::optional<long long> finger_;  // the touch that drives the primary pointer
};

// The name under which Input reports a key ("Escape", "Space", "Return", "F11", "A".."Z",
// else SDL's key name).
std::string KeyName(int sdlKeycode);

}  // namespace orbrail::sdl
