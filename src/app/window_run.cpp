#include "app/window_run.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hover_aim.h"
#include "app/online_session.h"
#include "app/save_notice.h"
#include "app/saved_game.h"
#include "app/window_autoplay.h"
#include "engine/engine.h"
#include "platform/game_run.h"
#include "engine/engine_hooks.h"
#include "engine/input.h"
#include "engine/text_renderer.h"
#include "ui/dialog.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/sdl_audio.h"
#include "backend/sdl/sdl_renderer.h"
#include "backend/sdl/sdl_window.h"
#include "engine/time.h"
#include "platform/settings.h"
#include "platform/exit_hooks.h"
#include "platform/file_read.h"
#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "ui/c_utils_scene.h"
#include "ui/screen_fader.h"
#include "ui/settings_dialog.h"
#include "ui/ui_hooks.h"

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

// The most memory the process has held resident (its peak RSS), MiB.
double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// What the renderer probe's answer was asked for: another display or SDL asks anew.
std::string ProbeKey() {
    SDL_version v{};
    SDL_GetVersion(&v);
    std::string key = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                      std::to_string(v.patch);
    for (const char* name : {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        key += std::string(";") + name + "=" + (value != nullptr ? value : "");
    }
    return key;
}

}  // namespace

std::optional<bool> KeptRendererProbe(const std::filesystem::path& file) {
    std::string error;
    const auto text = ReadRegularFile(file, 4096, error);
    if (!text) return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    const auto key = j.find("key");
    if (key == j.end() || !key->is_string() || key->get<std::string>() != ProbeKey())
        return std::nullopt;
    const auto it = j.find("acceleratedOnCpu");
    if (it == j.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

namespace {

void KeepProbe(const std::filesystem::path& file, bool onCpu) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << nlohmann::json{{"key", ProbeKey()}, {"acceleratedOnCpu", onCpu}}.dump() << "\n";
        if (!out) return;
    }
    std::filesystem::rename(temp, file, ec);
}

// The renderer the window takes: --software, else the setting, else automatic with the
// kept answer of the probe.
sdl::WindowOptions ChooseRenderer(const WindowRunOptions& options, std::ostream& err) {
    sdl::WindowOptions w;
    if (options.software) {
        w.renderer = sdl::RendererChoice::Software;
        return w;
    }
    if (!options.settingsDir) return w;
    const auto loaded = Settings::Load(*options.settingsDir / Settings::kFileName);
    std::string error = loaded.error;
    std::optional<std::string> choice;
    if (error.empty()) choice = loaded.settings.GetString("renderer", error);
    if (choice && *choice == "software") w.renderer = sdl::RendererChoice::Software;
    else if (choice && *choice == "accelerated") w.renderer = sdl::RendererChoice::Accelerated;
    else if (choice && *choice != "automatic")
        error = loaded.settings.Origin() +
                ": renderer: must be \"software\", \"accelerated\" or \"automatic\"";
    if (!error.empty()) err << "orbrail: " << error << " (the renderer is chosen automatically)\n";
    if (w.renderer == sdl::RendererChoice::Automatic)
        w.acceleratedOnCpu = KeptRendererProbe(*options.settingsDir / std::string(RENDERER_PROBE_FILE));
    return w;
}

// As early in the process as the program's own code runs: start-up is measured from here.
const std::chrono::steady_clock::time_point PROCESS_START = std::chrono::steady_clock::now();

double SinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     PROCESS_START)
        .count();
}

// How long a paused window that stands still waits for an event before it looks again.
constexpr int PAUSED_WAIT_MS = 100;

// Whether a mouse hovers over the window, for the aim line.
void NoteMouse(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION && e.motion.which != SDL_TOUCH_MOUSEID)
        HoverAim::mouseInside = true;
    else if (e.type == SDL_FINGERDOWN ||
             (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE))
        HoverAim::mouseInside = false;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

}  // namespace

namespace {

int PlayWindow(const WindowRunOptions& options, std::ostream& out, std::ostream& err,
               bool& notSaved) {
    // The window draws pictures and makes sounds of several MiB at start-up and frees what
    // it only needed while drawing them. Left to itself, glibc raises its threshold for
    // mapping a block on its own to the largest block freed (up to 32 MiB), and from then on
    // serves blocks that large from its heaps, where they stay resident after they are
    // freed: about 12 MiB more for the rest of a run. A fixed threshold (its default) keeps
    // large blocks mapped on their own and given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The window's run: the online services fill its hooks before its engine is made.
    GameRun run;
    GameRun::Scope inRun(run);
    HoverAim::mouseInside = false;
    CPlayerPrefs prefs;  // the run's: the saved game's once opened
    // The saved game first: a folder another process plays on is left to it, log and all.
    bool saving = true;
    std::string why;
    if (options.dataDir) {
        bool inUse = false;
        saving = OpenSavedGame(*options.dataDir, err, &why, &inUse);
        if (inUse) {
            CloseSavedGame();
            return EXIT_FOLDER_IN_USE;
        }
    }
    // Without a log file named (--log), the window keeps its log in the data folder; its
    // notices go to standard error either way.
    std::optional<Debug::RunLog> log;
    if (options.dataDir && !options.logGiven) log.emplace((*options.dataDir / LOG_FILE).string());
    if (!saving) Debug::Log("playing without saving: " + why);
    // Whatever way the run ends, what it changed is committed: at the end of this function,
    // on a hang-up (the loop ends), and when a library calls exit() (Xlib does when the
    // display goes away). A save that fails is logged.
    ExitHooks::CatchHangup();
    // The run's last commit, after everything the run made is gone: a lock another program
    // holds is waited for a little (a SIGTERM ends the loop as a close does), and a commit
    // still refused is logged and gives the run its own exit code.
    struct Closer {
        const std::optional<std::filesystem::path>& dataDir;
        bool& notSaved;
        ~Closer() {
            if (!dataDir) {
                CloseSavedGame();
            } else if (const auto why = FinishSavedGame(*dataDir)) {
                Debug::Log(*why);
                notSaved = true;
            }
        }
    } closer{options.dataDir, notSaved};
    ExitHooks::FlushAtExit flushAtExit([&prefs] { prefs.Save(); });
    SaveNotice saveNotice(saving);
    sdl::WindowOptions windowOptions = ChooseRenderer(options, err);
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.vsync = options.vsync;
    // The window opens where it was last, at its last size unless one is asked for.
    if (options.dataDir && CPlayerPrefs::Current().HasKey(WINDOW_X_KEY)) {
        windowOptions.x = CPlayerPrefs::Current().GetInt(WINDOW_X_KEY);
        windowOptions.y = CPlayerPrefs::Current().GetInt(WINDOW_Y_KEY);
        if (!options.sizeGiven && CPlayerPrefs::Current().GetInt(WINDOW_WIDTH_KEY) >= 180 &&
            CPlayerPrefs::Current().GetInt(WINDOW_HEIGHT_KEY) >= 320) {
            windowOptions.width = CPlayerPrefs::Current().GetInt(WINDOW_WIDTH_KEY);
            windowOptions.height = CPlayerPrefs::Current().GetInt(WINDOW_HEIGHT_KEY);
        }
    }
    windowOptions.fullscreen = options.dataDir && SettingsDialog::FullscreenOn();
    windowOptions.fitToScreen = !options.benchFrames;
    std::string error;
    auto window = sdl::SdlWindow::Open(windowOptions, error);
    if (!window) {
        err << error << "\n";
        return 1;
    }
    if (window->probed() && options.settingsDir)
        KeepProbe(*options.settingsDir / std::string(RENDERER_PROBE_FILE), *window->probed());
    const double windowMs = SinceStart();
    // The window's place, size and fullscreen are kept in the saved game when the run ends.
    struct PlacementKeeper {
        sdl::SdlWindow& window;
        bool keep;
        ~PlacementKeeper() {
            if (!keep) return;
            const sdl::SdlWindow::Placement p = window.windowed();
            CPlayerPrefs::Current().SetInt(WINDOW_X_KEY, p.x);
            CPlayerPrefs::Current().SetInt(WINDOW_Y_KEY, p.y);
            CPlayerPrefs::Current().SetInt(WINDOW_WIDTH_KEY, p.width);
            CPlayerPrefs::Current().SetInt(WINDOW_HEIGHT_KEY, p.height);
            CPlayerPrefs::Current().SetBool(SettingsDialog::FULLSCREEN_KEY, window.fullscreen());
            // Committed by the run's last commit (the closer's), which ends after this.
        }
    } placementKeeper{*window, options.dataDir.has_value() && !options.benchFrames};
    OnlineSession online(options.dataDir, OnlineSession::Opener::Desktop, err);
    sdl::TtfSession ttf;
    Engine engine;
    auto fonts = std::make_shared<sdl::Fonts>();
    // Texts are measured with the fonts they are drawn in (a toast's panel fits its words).
    struct Measure {
        explicit Measure(const std::shared_ptr<sdl::Fonts>& f) {
            GameRun::Current().part<EngineHooks>().measureText = sdl::TextMeasure(f);
        }
        ~Measure() { GameRun::Current().part<EngineHooks>().measureText = nullptr; }
        Measure(const Measure&) = delete;
        Measure& operator=(const Measure&) = delete;
    } measure(fonts);
    auto renderer = std::make_unique<sdl::SdlRenderer>(window->renderer(), fonts);
    renderer->SetSymbols(!options.noSymbols && SettingsDialog::SymbolsOn());
    sdl::SdlRenderer* drawing = renderer.get();
    engine.SetRenderer(std::move(renderer));
    // Synthesised music loops and the drawn backgrounds are kept in the data folder's cache
    // between runs.
    std::optional<std::filesystem::path> cache;
    if (options.settingsDir) cache = *options.settingsDir / "cache";
    if (cache) drawing->KeepPicturesIn(*cache);
    // The device opens beside the first frames: until then the game is silent.
    auto audio = std::make_unique<sdl::OpeningAudio>(cache);
    const double audioMs = SinceStart();
    sdl::OpeningAudio* mixer = audio.get();
    engine.SetAudio(std::move(audio));
    // The settings dialog's display switches act on this window.
    UiHooks& uiHooks = engine.gameRun().part<UiHooks>();
    uiHooks.applySymbols = [drawing](bool on) { drawing->SetSymbols(on); };
    uiHooks.applyFullscreen = [w = window.get()](bool on) { w->SetFullscreen(on); };
    struct HookReset {
        UiHooks& hooks;
        ~HookReset() {
            hooks.applySymbols = nullptr;
            hooks.applyFullscreen = nullptr;
        }
    } hookReset{uiHooks};
    if (error = LoadWindowScene(engine, options.level, options.seed); !error.empty()) {
        err << "orbrail: " << error << "\n";
        return 2;
    }
    // The bot plays only levels, not the art on show or the measurement board.
    std::optional<WindowAutoplay> bot;
    if (!options.level.demoArt && !options.level.fullBoard)
        bot.emplace(options.seed, options.autoplay);
    // The frame in which a scene is loaded (Next, Retry) is drawn but not shown, so the last
    // picture stays up until the next frame (which may take long: it draws the new
    // pictures): it draws the new scene before any of its behaviours ran (no background, an
    // empty cannon, a full score bar). Never two frames in a row.
    bool sceneLoaded = false;
    bool skipped = false;
    engine.sceneLoaded.Add([&sceneLoaded](int) { sceneLoaded = true; });
    std::vector<double> frameMs, renderMs, shadeMs, drawMs, changedPixels, shaded, shownRects;
    std::vector<double> fadeMs;  // frames (with present) while the fader covers a change
    int fades = 0;
    constexpr int FADE_EVERY = 90;
    // A measurement leaves out the first second: pictures are drawn and uploaded and the
    // music is synthesised then.
    constexpr int WARM_UP_FRAMES = 60;
    const int frameLimit =
        options.benchFrames ? *options.benchFrames + WARM_UP_FRAMES : options.frames.value_or(-1);
    double cpuStart = CpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    // Without vsync the loop keeps to the target rate by deadlines a period apart (sleeping
    // to the microsecond), so the rate is the target's, not rounded up to whole milliseconds.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, Time::targetFrameRate())));
    auto due = wallStart;
    bool stillWhilePaused = false;  // the last frame of a paused window changed nothing
    double rectsShown = 0;          // rectangles the last frame showed
    std::optional<bool> seenFullscreen;  // the window's fullscreen state the loop last saw
    // The quit dialog's yes closes the window after its frame.
    bool quitRequested = false;
    uiHooks.quitApplication = [&quitRequested] { quitRequested = true; };
    struct QuitHook {
        UiHooks& hooks;
        ~QuitHook() { hooks.quitApplication = nullptr; }
    } quitHook{uiHooks};
    for (int frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        // A paused window (no focus, minimised) whose picture stands still draws nothing
        // and waits for an event, looking again a few times a second.
        if (window->paused() && stillWhilePaused) SDL_WaitEventTimeout(nullptr, PAUSED_WAIT_MS);
        WindowAutoplay::PlayerInput player;
        bool open = true;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            WindowAutoplay::Note(event, player);
            NoteMouse(event);
            open = window->Handle(event, engine) && open;
            if (event.type == SDL_WINDOWEVENT &&
                (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                drawing->Invalidate();
            }
        }
        if (!open || quitRequested || ExitHooks::HangupRequested()) break;
        saveNotice.Update();
        // While the window is paused (no focus, minimised) the game clock stands still and
        // the bot waits with it, as a player cannot press meanwhile.
        if (bot && !window->paused()) bot->BeforeFrame(player);
        if (Input::KeyDown("F2")) SettingsDialog::SetSymbols(!drawing->Symbols());
        // F11 toggles fullscreen in the window itself: the setting follows it. The saved
        // game is read only when the window's state is new, not every frame.
        if (window->fullscreen() != seenFullscreen) {
            seenFullscreen = window->fullscreen();
            if (*seenFullscreen != SettingsDialog::FullscreenOn()) {
                CPlayerPrefs::Current().SetBool(SettingsDialog::FULLSCREEN_KEY, *seenFullscreen);
                FlushSavedGame();
            }
        }
        // A measurement of scene changes reloads the scene on show through the fader every
        // FADE_EVERY frames.
        if (options.benchFades && frame >= WARM_UP_FRAMES &&
            (frame - WARM_UP_FRAMES) % FADE_EVERY == FADE_EVERY / 2 &&
            !(ScreenFader::instance && ScreenFader::instance->Covering())) {
            CUtils::LoadScene(engine.activeSceneIndex(), true);
            ++fades;
        }
        const bool fading = ScreenFader::instance && ScreenFader::instance->Covering();
        const auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (frame == 0) dt = 1.0 / 60.0;
        const auto begin = std::chrono::steady_clock::now();
        engine.Frame(window->paused() ? 0.0 : dt);
        const auto rendered = std::chrono::steady_clock::now();
        if (mixer != nullptr) mixer->Poll();
        const bool unfinished = sceneLoaded;
        sceneLoaded = false;
        skipped = unfinished && !skipped;
        rectsShown = 0;
        if (!skipped) {
            const std::vector<SDL_Rect>& changes = drawing->TakeChanges();
            stillWhilePaused = changes.empty();
            rectsShown = static_cast<double>(changes.size());
            window->Present(changes);
        }
        if (options.benchStartup && !skipped) {
            const nlohmann::json startup = {{"startup", true},
                                            {"renderer", window->software() ? "software" : "accelerated"},
                                            {"windowMs", windowMs},
                                            {"audioMs", audioMs},
                                            {"firstFrameMs", SinceStart()}};
            out << startup.dump() << "\n";
            break;
        }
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
            changedPixels.push_back(static_cast<double>(drawing->LastFrame().changedPixels));
            shaded.push_back(drawing->LastFrame().shaded);
            shownRects.push_back(rectsShown);
            if (fading || (ScreenFader::instance && ScreenFader::instance->Covering()))
                fadeMs.push_back(renderMs.back());
        }
        if (!window->vsync() && !(window->paused() && stillWhilePaused)) {
            due += period;
            // A frame that ran late starts the count anew rather than hurrying the next ones.
            if (due + period < end) due = end;
            std::this_thread::sleep_until(due);
        } else {
            due = std::chrono::steady_clock::now();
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
            {"changedPixelsMedian", Percentile(changedPixels, 0.5)},
            {"shadedMean", Mean(shaded)},
            {"shownRectsMedian", Percentile(shownRects, 0.5)},
            {"withPresentMsMedian", Percentile(renderMs, 0.5)},
            {"withPresentMsMax", Percentile(renderMs, 1.0)},
            {"fades", fades},
            {"fadeFrameMsMax", Percentile(fadeMs, 1.0)},
            {"cpuPercent", wall > 0 ? 100.0 * (CpuSeconds() - cpuStart) / wall : 0.0},
            {"peakRssMiB", PeakResidentMiB()}};
        out << summary.dump() << "\n";
    }
    UnloadWindowScene();
    return 0;
}

}  // namespace

int RunWindow(const WindowRunOptions& options, std::ostream& out, std::ostream& err) {
    bool notSaved = false;
    const int code = PlayWindow(options, out, err, notSaved);
    return code == 0 && notSaved ? EXIT_NOT_SAVED : code;
}

}  // namespace orbrail
