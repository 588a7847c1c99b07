#include "app/window_run.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/saved_game.h"
#include "app/window_autoplay.h"
#include "app/window_panels.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/sdl_audio.h"
#include "backend/sdl/sdl_renderer.h"
#include "backend/sdl/sdl_window.h"
#include "engine/time.h"
#include "progress/c_player_prefs.h"

namespace orbrail {

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int RunWindow(const WindowRunOptions& options, std::ostream& out, std::ostream& err) {
    sdl::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.software = options.software;
    windowOptions.vsync = options.vsync;
    std::string error;
    auto window = sdl::SdlWindow::Open(windowOptions, error);
    if (!window) {
        err << error << "\n";
        return 1;
    }
    if (options.dataDir) OpenSavedGame(*options.dataDir, err);
    // Whatever way the run ends, what it changed is committed.
    struct Closer {
        ~Closer() { CloseSavedGame(); }
    } closer;
    sdl::TtfSession ttf;
    Engine engine;
    auto fonts = std::make_shared<sdl::Fonts>();
    auto renderer = std::make_unique<sdl::SdlRenderer>(window->renderer(), fonts);
    renderer->SetSymbols(!options.noSymbols && CPlayerPrefs::GetBool(SYMBOLS_KEY, true));
    sdl::SdlRenderer* drawing = renderer.get();
    engine.SetRenderer(std::move(renderer));
    std::unique_ptr<Audio> audio = sdl::OpenAudioOrSilence();
    auto* mixer = dynamic_cast<sdl::SdlAudio*>(audio.get());
    engine.SetAudio(std::move(audio));
    if (error = LoadWindowScene(engine, options.level, options.seed); !error.empty()) {
        err << "orbrail: " << error << "\n";
        return 2;
    }
    // The bot plays only levels, not the art on show or the measurement board.
    std::optional<WindowAutoplay> bot;
    if (!options.level.demoArt && !options.level.fullBoard)
        bot.emplace(options.seed, options.autoplay);
    // Two kinds of frame are drawn but not shown, so the last picture stays up until the
    // next frame (which may take long: it draws the new pictures): the frame in which a
    // scene is loaded (Next, Retry), which draws the new scene before any of its behaviours
    // ran (no background, an empty cannon, a full score bar), and the frame in which a
    // dialog opened after the panels' Update (its stand-in title, without the panel). Never
    // two frames in a row.
    bool sceneLoaded = false;
    bool skipped = false;
    engine.sceneLoaded.Add([&sceneLoaded](int) { sceneLoaded = true; });
    std::vector<double> frameMs, renderMs, shadeMs, drawMs;
    // A measurement leaves out the first second: pictures are drawn and uploaded and the
    // music is synthesised then.
    constexpr int WARM_UP_FRAMES = 60;
    const int frameLimit =
        options.benchFrames ? *options.benchFrames + WARM_UP_FRAMES : options.frames.value_or(-1);
    double cpuStart = CpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    for (int frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        WindowAutoplay::PlayerInput player;
        bool open = true;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            WindowAutoplay::Note(event, player);
            open = window->Handle(event, engine) && open;
        }
        if (!open) break;
        // While the window is paused (no focus, minimised) the game clock stands still and
        // the bot waits with it, as a player cannot press meanwhile.
        if (bot && !window->paused()) bot->BeforeFrame(player);
        if (Input::KeyDown("F2")) {
            const bool on = !drawing->Symbols();
            CPlayerPrefs::SetBool(SYMBOLS_KEY, on);
            FlushSavedGame();
            drawing->SetSymbols(on);
        }
        const auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (frame == 0) dt = 1.0 / 60.0;
        const auto begin = std::chrono::steady_clock::now();
        engine.Frame(window->paused() ? 0.0 : dt);
        const auto rendered = std::chrono::steady_clock::now();
        if (mixer != nullptr) mixer->Poll();
        const LevelPanels* panels = LevelPanels::instance.get();
        const bool unfinished = sceneLoaded || (panels != nullptr && panels->Due());
        sceneLoaded = false;
        skipped = unfinished && !skipped;
        if (!skipped) window->Present();
        const auto end = std::chrono::steady_clock::now();
        if (options.benchFrames && frame < WARM_UP_FRAMES) {
            if (frame == WARM_UP_FRAMES - 1) {
                cpuStart = CpuSeconds();
                wallStart = std::chrono::steady_clock::now();
            }
        } else {
            frameMs.push_back(std::chrono::duration<double, std::milli>(rendered - begin).count());
            renderMs.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
            shadeMs.push_back(drawing->LastFrame().shadeMs);
            drawMs.push_back(drawing->LastFrame().drawMs);
        }
        if (!window->vsync()) {
            // Without vsync keep to the target rate instead of spinning a core.
            const double target = 1.0 / std::max(1, Time::targetFrameRate);
            const double spent = std::chrono::duration<double>(end - now).count();
            if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
        }
    }
    if (options.benchFrames) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(window->renderer(), &info);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window->renderer(), &w, &h);
        const nlohmann::json summary = {
            {"bench", true},
            {"renderer", info.name},
            {"vsync", window->vsync()},
            {"size", std::to_string(w) + "x" + std::to_string(h)},
            {"frames", frameMs.size()},
            {"sprites", drawing->LastFrame().sprites},
            {"marbles", drawing->LastFrame().marbles},
            {"frameMsMedian", Percentile(frameMs, 0.5)},
            {"frameMsP95", Percentile(frameMs, 0.95)},
            {"shadeMsMedian", Percentile(shadeMs, 0.5)},
            {"drawMsMedian", Percentile(drawMs, 0.5)},
            {"withPresentMsMedian", Percentile(renderMs, 0.5)},
            {"cpuPercent", wall > 0 ? 100.0 * (CpuSeconds() - cpuStart) / wall : 0.0}};
        out << summary.dump() << "\n";
    }
    UnloadWindowScene();
    return 0;
}

}  // namespace orbrail
