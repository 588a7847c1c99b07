#include "backend/sdl/sdl_window.h"

#include <SDL.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"

namespace orbrail::sdl {

std::string KeyName(int key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return "Escape";
        case SDLK_SPACE:
            return "Space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        case SDLK_F11:
            return "F11";
        default:
            break;
    }
    if (key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    return SDL_GetKeyName(static_cast<SDL_Keycode>(key));
}

namespace {

// Whether an accelerated renderer is OpenGL drawn by a CPU rasteriser rather than a GPU:
// asked of the driver's GL_RENDERER string, while the renderer's context is current.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::string(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get != nullptr ? get(GL_RENDERER_NAME) : nullptr;
    if (text == nullptr) return false;
    const std::string gl = reinterpret_cast<const char*>(text);
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (gl.find(cpu) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<bool> ProbeAcceleratedOnCpu() {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        // The child: a hidden window with the accelerated renderer, asked and dropped. 'c':
        // drawn on the CPU, 'g': not, 'n': no accelerated renderer at all.
        close(fds[0]);
        char answer = '?';
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            if (SDL_Window* w =
                    SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL)) {
                SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
                answer = r == nullptr ? 'n' : DrawsOnTheCpu(r) ? 'c' : 'g';
            }
        }
        [[maybe_unused]] const ssize_t written = write(fds[1], &answer, 1);
        _exit(0);  // no atexit handlers, no SDL teardown against the parent's display state
    }
    close(fds[1]);
    char answer = '?';
    pollfd wait{fds[0], POLLIN, 0};
    constexpr int TIMEOUT_MS = 4000;
    if (poll(&wait, 1, TIMEOUT_MS) == 1 && read(fds[0], &answer, 1) != 1) answer = '?';
    close(fds[0]);
    if (answer == '?') kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (answer == 'c' || answer == 'n') return true;  // no usable GPU either way
    if (answer == 'g') return false;
    return std::nullopt;
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string& error) {
    bool software = options.renderer == RendererChoice::Software;
    std::optional<bool> probed;
    if (options.renderer == RendererChoice::Automatic) {
        // Asked before this process touches OpenGL; when no answer can be had, the renderer
        // made below is asked instead, as a last resort.
        std::optional<bool> onCpu = options.acceleratedOnCpu;
        if (!onCpu) onCpu = probed = ProbeAcceleratedOnCpu();
        software = onCpu.value_or(false);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Android's back button arrives as SDLK_AC_BACK; a touch must not also move the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("orbrail needs a display to open its window (") + SDL_GetError() +
                "). Run it with --headless to play without a display.";
        return nullptr;
    }
    // With no display SDL falls back to its offscreen or dummy driver, whose window nobody
    // can see; those count only when asked for by name (tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error =
            "orbrail needs a display to open its window, and none was found. Run it with "
            "--headless to play without a display.";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->probed_ = probed;
    // The software renderer's frame goes to the screen as the window surface is (MIT-SHM
    // under X11), not through an OpenGL texture that a CPU rasteriser would draw again.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // The display the window goes on: the one that shows its remembered place, else the
    // first; the window fits in its usable area (the title bar included).
    int display = 0;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.x && options.y) {
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect usable{};
            if (SDL_GetDisplayUsableBounds(d, &usable) != 0) continue;
            if (*options.x >= usable.x && *options.y >= usable.y &&
                *options.x < usable.x + usable.w - 40 && *options.y < usable.y + usable.h - 40) {
                display = d;
                x = *options.x;
                y = *options.y;
                break;
            }
        }
    }
    int width = options.width, height = options.height;
    SDL_Rect usable{};
    if (options.fitToScreen && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        constexpr int TITLE_BAR = 40;  // points the window manager adds above the window
        FitToBounds(width, height, usable.w, usable.h - TITLE_BAR);
        if (x != SDL_WINDOWPOS_CENTERED) {
            x = std::min(x, usable.x + usable.w - width);
            y = std::min(y, usable.y + usable.h - height);
        } else {
            x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
    }
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow("Orbrail", x, y, width, height, flags);
    if (w->window_ == nullptr) {
        error = std::string("orbrail cannot open its window (") + SDL_GetError() +
                "). Run it with --headless to play without a display.";
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    Uint32 rendererFlags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options.vsync) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, rendererFlags);
    if (w->renderer_ != nullptr && !software && options.renderer == RendererChoice::Automatic &&
        !options.acceleratedOnCpu && !w->probed_ && DrawsOnTheCpu(w->renderer_)) {
        // OpenGL rasterised on the CPU takes several times longer per frame than the
        // software renderer with the game's own compositor.
        SDL_DestroyRenderer(w->renderer_);
        w->renderer_ = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (w->renderer_ == nullptr && !software) {
        // No GPU driver: SDL's software renderer still shows the game.
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->renderer_ == nullptr) {
        error = std::string("orbrail cannot draw in its window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->renderer_, &info);
    // SDL's software renderer reports vsync but presents at once: the game keeps to its
    // frame rate itself there.
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !w->software_;
    w->UpdateViewport();
    w->windowed_ = {options.x.value_or(0), options.y.value_or(0), width, height};
    w->NoteWindowed();
    return w;
}

SdlWindow::~SdlWindow() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::UpdateViewport() {
    // The window opens before the engine it feeds; the renderer sets the viewport at the
    // first frame then.
    if (!Engine::HasCurrent()) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w > 0 && h > 0) Camera::main().SetViewport(w, h);
}

void FitToBounds(int& width, int& height, int boundsW, int boundsH) {
    if (width <= 0 || height <= 0) return;
    const double scale = std::min({1.0, static_cast<double>(boundsW) / width,
                                   static_cast<double>(boundsH) / height});
    width = std::max(180, static_cast<int>(width * scale));
    height = std::max(320, static_cast<int>(height * scale));
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::SetFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (on) NoteWindowed();
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateViewport();
}

void SdlWindow::ToggleFullscreen() {
    SetFullscreen(!fullscreen());
}

void SdlWindow::NoteWindowed() {
    if (fullscreen()) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

void SdlWindow::SetPaused(Engine& engine, bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    engine.ApplicationPause(paused);
}

bool SdlWindow::Handle(const SDL_Event& e, Engine& engine) {
    // Mouse coordinates are in window points; the game works in drawable pixels.
    const auto toPixels = [this](float x, float y) {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        return glm::vec2(x * static_cast<float>(pw) / static_cast<float>(std::max(ww, 1)),
                         y * static_cast<float>(ph) / static_cast<float>(std::max(wh, 1)));
    };
    const auto fingerToPixels = [this](float nx, float ny) {
        int pw = 1, ph = 1;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        return glm::vec2(nx * static_cast<float>(pw), ny * static_cast<float>(ph));
    };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateViewport();
                    NoteWindowed();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    NoteWindowed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The key-ups of keys held now go to another window.
                    Input::ReleaseAllKeys();
                    SetPaused(engine, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    SetPaused(engine, false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::UseDevice(InputDevice::Mouse);
            Input::SetPointerPosition(
                toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            Input::UseDevice(InputDevice::Mouse);
            if (e.button.button == SDL_BUTTON_RIGHT) Input::PressSecondary();
            if (e.button.button != SDL_BUTTON_LEFT) break;
            Input::SetPointerPosition(
                toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            Input::PressPointer();
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Input::SetPointerPosition(
                toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            Input::ReleasePointer();
            break;
        case SDL_FINGERDOWN:
            Input::UseDevice(InputDevice::Touch);
            if (finger_) break;  // only the first finger aims
            finger_ = static_cast<long long>(e.tfinger.fingerId);
            Input::SetPointerPosition(fingerToPixels(e.tfinger.x, e.tfinger.y));
            Input::PressPointer();
            break;
        case SDL_FINGERMOTION:
            if (finger_ != static_cast<long long>(e.tfinger.fingerId)) break;
            Input::SetPointerPosition(fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (finger_ != static_cast<long long>(e.tfinger.fingerId)) break;
            finger_.reset();
            Input::SetPointerPosition(fingerToPixels(e.tfinger.x, e.tfinger.y));
            Input::ReleasePointer();
            break;
        case SDL_MOUSEWHEEL: {
            Input::UseDevice(InputDevice::Mouse);
            const float notches = e.wheel.preciseY;
            Input::ScrollWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat != 0) break;
            Input::UseDevice(InputDevice::Keyboard);
            if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
            Input::PressKey(KeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            Input::ReleaseKey(KeyName(e.key.keysym.sym));
            break;
        default:
            break;
    }
    return true;
}

bool SdlWindow::PumpEvents(Engine& engine) {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e) != 0)
        open = Handle(e, engine) && open;
    return open;
}

void SdlWindow::Present() {
    SDL_RenderPresent(renderer_);
}

void SdlWindow::Present(const std::vector<SDL_Rect>& rects) {
    if (!software_) {
        if (!rects.empty()) SDL_RenderPresent(renderer_);
        return;
    }
    if (rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
        SDL_RenderPresent(renderer_);
}

}  // namespace orbrail::sdl
