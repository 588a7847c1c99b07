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

#include "level/hover_aim.h"
#include "app/online_session.h"
#include "app/save_notice.h"
#include "app/saved_game.h"
#include "app/window_autoplay.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/text_renderer.h"
#include "ui/dialog.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/sdl_audio.h"
#include "backend/sdl/sdl_renderer.h"
#include "backend/sdl/sdl_window.h"
#include "engine/time.h"
#include "engine/engine_hooks.h"
#include "platform/settings.h"
#include "platform/exit_hooks.h"
#include "platform/file_read.h"
#include "platform/log.h"
#include "platform/game_run.h"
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
        HoverAim::MouseInside() = true;
    else if (e.type == SDL_FINGERDOWN ||
             (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE))
        HoverAim::MouseInside() = false;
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

// Where the window opens and how it draws: the renderer chosen, the size asked for, and the
// place, size and fullscreen the saved game kept from the last run.
sdl::WindowOptions WindowOptionsFor(const WindowRunOptions& options, std::ostream& err) {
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
    return windowOptions;
}

// The run's last commit, after everything the run made is gone: a lock another program
// holds is waited for a little (a SIGTERM ends the loop as a close does), and a commit
// still refused is logged and gives the run its own exit code.
struct SavedGameCloser {
    const std::optional<std::filesystem::path>& dataDir;
    bool& notSaved;
    ~SavedGameCloser() {
        if (!dataDir) {
            CloseSavedGame();
        } else if (const auto why = FinishSavedGame(*dataDir)) {
            Debug::Error(*why);
            notSaved = true;
        }
    }
};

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
};

// Texts are measured with the fonts they are drawn in (a toast's panel fits its words).
struct TextMeasureHook {
    explicit TextMeasureHook(const std::shared_ptr<sdl::Fonts>& f) {
        GameRun::Current().part<EngineHooks>().measureText = sdl::TextMeasure(f);
    }
    ~TextMeasureHook() { GameRun::Current().part<EngineHooks>().measureText = nullptr; }
    TextMeasureHook(const TextMeasureHook&) = delete;
    TextMeasureHook& operator=(const TextMeasureHook&) = delete;
};

// The settings dialog's display switches act on the window only while it is open.
struct DisplayHookReset {
    UiHooks& hooks;
    ~DisplayHookReset() {
        hooks.applySymbols = nullptr;
        hooks.applyFullscreen = nullptr;
    }
};

struct QuitHook {
    UiHooks& hooks;
    ~QuitHook() { hooks.quitApplication = nullptr; }
};

// The renderer and the audio of the window's engine.
struct Devices {
    sdl::SdlRenderer* drawing = nullptr;
    sdl::OpeningAudio* mixer = nullptr;
    double audioMs = 0;  // since the process started, when the audio was set up
};

// Gives the engine the window's renderer, drawing with `fonts`, and the audio. Synthesised
// music loops and the drawn backgrounds are kept in the data folder's cache between runs.
Devices AttachDevices(Engine& engine, sdl::SdlWindow& window,
                      const std::shared_ptr<sdl::Fonts>& fonts, const WindowRunOptions& options) {
    Devices devices;
    auto renderer = std::make_unique<sdl::SdlRenderer>(window.renderer(), fonts);
    renderer->SetSymbols(!options.noSymbols && SettingsDialog::SymbolsOn());
    devices.drawing = renderer.get();
    engine.SetRenderer(std::move(renderer));
    std::optional<std::filesystem::path> cache;
    if (options.settingsDir) cache = *options.settingsDir / "cache";
    if (cache) devices.drawing->KeepPicturesIn(*cache);
    // The device opens beside the first frames: until then the game is silent.
    auto audio = std::make_unique<sdl::OpeningAudio>(cache);
    devices.audioMs = SinceStart();
    devices.mixer = audio.get();
    engine.SetAudio(std::move(audio));
    return devices;
}

// A measurement of scene changes reloads the scene on show through the fader this often.
constexpr int FADE_EVERY = 90;
// A measurement leaves out the first second: pictures are drawn and uploaded and the music
// is synthesised then.
constexpr int WARM_UP_FRAMES = 60;

bool FaderCovering() {
    return ScreenFader::instance && ScreenFader::instance->Covering();
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The frames of one window run, from the first to the close, and what they measured.
class FrameLoop {
  public:
    FrameLoop(const WindowRunOptions& options, std::ostream& out, sdl::SdlWindow& window,
              Engine& engine, Devices devices, std::optional<WindowAutoplay>& bot,
              SaveNotice& saveNotice, double windowMs)
        : options_(options),
          out_(out),
          window_(window),
          engine_(engine),
          devices_(devices),
          drawing_(*devices.drawing),
          bot_(bot),
          saveNotice_(saveNotice),
          windowMs_(windowMs) {
        engine_.sceneLoaded.Add([this](int) { sceneLoaded_ = true; });
    }
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Runs frames until the window is closed, the quit dialog's yes, a hang-up or the frames
    // asked for; then writes the measurement asked for on `out`.
    void Run(const bool& quitRequested) {
        for (int frame = 0; frameLimit_ < 0 || frame < frameLimit_; ++frame) {
            if (!Step(frame, quitRequested)) break;
        }
        if (options_.benchFrames) out_ << BenchSummary().dump() << "\n";
    }

  private:
    // One frame: the events, the bot, the game, the picture, the figures, the pace. False
    // when the run ends.
    bool Step(int frame, const bool& quitRequested) {
        // A paused window (no focus, minimised) whose picture stands still draws nothing
        // and waits for an event, looking again a few times a second.
        if (window_.paused() && stillWhilePaused_) SDL_WaitEventTimeout(nullptr, PAUSED_WAIT_MS);
        WindowAutoplay::PlayerInput player;
        const bool open = PumpEvents(player);
        if (!open || quitRequested || ExitHooks::HangupRequested()) return false;
        saveNotice_.Update();
        // While the window is paused (no focus, minimised) the game clock stands still and
        // the bot waits with it, as a player cannot press meanwhile.
        if (bot_ && !window_.paused()) bot_->BeforeFrame(player);
        if (Input::KeyDown("F2")) SettingsDialog::SetSymbols(!drawing_.Symbols());
        FollowFullscreen();
        ReloadForFadeBench(frame);
        const bool fading = FaderCovering();
        const auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        if (frame == 0) dt = 1.0 / 60.0;
        const auto begin = std::chrono::steady_clock::now();
        engine_.Frame(window_.paused() ? 0.0 : dt);
        const auto rendered = std::chrono::steady_clock::now();
        if (devices_.mixer != nullptr) devices_.mixer->Poll();
        Show();
        if (options_.benchStartup && !skipped_) {
            out_ << StartupLine().dump() << "\n";
            return false;
        }
        const auto end = std::chrono::steady_clock::now();
        Measure(frame, Milliseconds(rendered - begin), Milliseconds(end - begin), fading);
        KeepPace(end);
        return true;
    }

    // Hands the window's events to the window, the bot's watch and the aim line. False when
    // the window was closed.
    bool PumpEvents(WindowAutoplay::PlayerInput& player) {
        bool open = true;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            WindowAutoplay::Note(event, player);
            NoteMouse(event);
            open = window_.Handle(event, engine_) && open;
            if (event.type == SDL_WINDOWEVENT &&
                (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                drawing_.Invalidate();
            }
        }
        return open;
    }

    // F11 toggles fullscreen in the window itself: the setting follows it. The saved game is
    // read only when the window's state is new, not every frame.
    void FollowFullscreen() {
        if (window_.fullscreen() == seenFullscreen_) return;
        seenFullscreen_ = window_.fullscreen();
        if (*seenFullscreen_ != SettingsDialog::FullscreenOn()) {
            CPlayerPrefs::Current().SetBool(SettingsDialog::FULLSCREEN_KEY, *seenFullscreen_);
            FlushSavedGame();
        }
    }

    void ReloadForFadeBench(int frame) {
        if (options_.benchFades && frame >= WARM_UP_FRAMES &&
            (frame - WARM_UP_FRAMES) % FADE_EVERY == FADE_EVERY / 2 && !FaderCovering()) {
            CUtils::LoadScene(engine_.activeSceneIndex(), true);
            ++fades_;
        }
    }

    // The frame in which a scene is loaded (Next, Retry) is drawn but not shown, so the last
    // picture stays up until the next frame (which may take long: it draws the new
    // pictures): it draws the new scene before any of its behaviours ran (no background, an
    // empty cannon, a full score bar). Never two frames in a row.
    void Show() {
        const bool unfinished = sceneLoaded_;
        sceneLoaded_ = false;
        skipped_ = unfinished && !skipped_;
        rectsShown_ = 0;
        if (skipped_) return;
        const std::vector<SDL_Rect>& changes = drawing_.TakeChanges();
        stillWhilePaused_ = changes.empty();
        rectsShown_ = static_cast<double>(changes.size());
        window_.Present(changes);
    }

    nlohmann::json StartupLine() const {
        return {{"startup", true},
                {"renderer", window_.software() ? "software" : "accelerated"},
                {"windowMs", windowMs_},
                {"audioMs", devices_.audioMs},
                {"firstFrameMs", SinceStart()}};
    }

    // Keeps the figures of a frame past the warm-up; the warm-up's last frame starts the
    // clocks of the measurement.
    void Measure(int frame, double frameMs, double withPresentMs, bool fading) {
        if (options_.benchFrames && frame < WARM_UP_FRAMES) {
            warmUpMsMax_ = std::max(warmUpMsMax_, withPresentMs);
            if (frame == WARM_UP_FRAMES - 1) {
                cpuStart_ = CpuSeconds();
                wallStart_ = std::chrono::steady_clock::now();
            }
            return;
        }
        frameMs_.push_back(frameMs);
        renderMs_.push_back(withPresentMs);
        shadeMs_.push_back(drawing_.LastFrame().shadeMs);
        drawMs_.push_back(drawing_.LastFrame().drawMs);
        changedPixels_.push_back(static_cast<double>(drawing_.LastFrame().changedPixels));
        shaded_.push_back(drawing_.LastFrame().shaded);
        shownRects_.push_back(rectsShown_);
        if (fading || FaderCovering()) fadeMs_.push_back(renderMs_.back());
    }

    // Without vsync the loop keeps to the target rate by deadlines a period apart (sleeping
    // to the microsecond), so the rate is the target's, not rounded up to whole milliseconds.
    void KeepPace(std::chrono::steady_clock::time_point end) {
        if (!window_.vsync() && !(window_.paused() && stillWhilePaused_)) {
            due_ += period_;
            // A frame that ran late starts the count anew rather than hurrying the next ones.
            if (due_ + period_ < end) due_ = end;
            std::this_thread::sleep_until(due_);
        } else {
            due_ = std::chrono::steady_clock::now();
        }
    }

    nlohmann::json BenchSummary() const {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(window_.renderer(), &info);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window_.renderer(), &w, &h);
        return {{"bench", true},
                {"renderer", info.name},
                {"vsync", window_.vsync()},
                {"size", std::to_string(w) + "x" + std::to_string(h)},
                {"frames", frameMs_.size()},
                {"sprites", drawing_.LastFrame().sprites},
                {"marbles", drawing_.LastFrame().marbles},
                {"frameMsMedian", Percentile(frameMs_, 0.5)},
                {"frameMsP95", Percentile(frameMs_, 0.95)},
                {"shadeMsMedian", Percentile(shadeMs_, 0.5)},
                {"drawMsMedian", Percentile(drawMs_, 0.5)},
                {"changedPixelsMedian", Percentile(changedPixels_, 0.5)},
                {"shadedMean", Mean(shaded_)},
                {"shownRectsMedian", Percentile(shownRects_, 0.5)},
                {"withPresentMsMedian", Percentile(renderMs_, 0.5)},
                {"withPresentMsMax", Percentile(renderMs_, 1.0)},
                {"fades", fades_},
                {"fadeFrameMsMax", Percentile(fadeMs_, 1.0)},
                {"warmUpMsMax", warmUpMsMax_},
                {"cpuPercent", wall > 0 ? 100.0 * (CpuSeconds() - cpuStart_) / wall : 0.0},
                {"peakRssMiB", PeakResidentMiB()}};
    }

    const WindowRunOptions& options_;
    std::ostream& out_;
    sdl::SdlWindow& window_;
    Engine& engine_;
    Devices devices_;
    sdl::SdlRenderer& drawing_;
    std::optional<WindowAutoplay>& bot_;
    SaveNotice& saveNotice_;
    double windowMs_;
    bool sceneLoaded_ = false;  // a scene was loaded in the last frame
    bool skipped_ = false;      // the last frame was drawn but not shown
    std::vector<double> frameMs_, renderMs_, shadeMs_, drawMs_, changedPixels_, shaded_,
        shownRects_;
    std::vector<double> fadeMs_;  // frames (with present) while the fader covers a change
    int fades_ = 0;
    // The longest frame (with present, ms) of the warm-up the figures leave out: what
    // arrives or is read at start (documents, the friends file) is timed there.
    double warmUpMsMax_ = 0;
    const int frameLimit_ = options_.benchFrames ? *options_.benchFrames + WARM_UP_FRAMES
                                                 : options_.frames.value_or(-1);
    double cpuStart_ = CpuSeconds();
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_ = wallStart_;
    const std::chrono::steady_clock::duration period_ =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(1, Time::targetFrameRate())));
    std::chrono::steady_clock::time_point due_ = wallStart_;
    bool stillWhilePaused_ = false;       // the last frame of a paused window changed nothing
    double rectsShown_ = 0;               // rectangles the last frame showed
    std::optional<bool> seenFullscreen_;  // the window's fullscreen state the loop last saw
};

int PlayWindow(const WindowRunOptions& options, std::ostream& out, std::ostream& err,
               bool& notSaved) {
    // The window draws pictures and makes sounds of several MiB at start-up and frees what
    // it only needed while drawing them. Left to itself, glibc raises its threshold for
    // mapping a block on its own to the largest block freed (up to 32 MiB), and from then on
    // serves blocks that large from its heaps, where they stay resident after they are
    // freed: about 12 MiB more for the rest of a run. A fixed threshold (its default) keeps
    // large blocks mapped on their own and given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
    // warnings and errors go to standard error either way.
    std::optional<Debug::RunLog> log;
    if (options.dataDir && !options.logGiven)
        log.emplace((*options.dataDir / LOG_FILE).string(), options.verbose);
    if (!saving) Debug::Warning("playing without saving: " + why);
    // The window's run, from here: the online services fill its hooks before its engine is
    // made. The log is the process's, set before, so that the threads the window starts
    // outside the run (the audio device's opening) write into the same file.
    GameRun run;
    GameRun::Scope inRun(run);
    // Whatever way the run ends, what it changed is committed: at the end of this function,
    // on a hang-up (the loop ends), and when a library calls exit() (Xlib does when the
    // display goes away). A save that fails is logged.
    ExitHooks::CatchHangup();
    SavedGameCloser closer{options.dataDir, notSaved};
    ExitHooks::FlushAtExit flushAtExit([&prefs] { prefs.Save(); });
    SaveNotice saveNotice(saving);
    const sdl::WindowOptions windowOptions = WindowOptionsFor(options, err);
    std::string error;
    auto window = sdl::SdlWindow::Open(windowOptions, error);
    if (!window) {
        err << error << "\n";
        return 1;
    }
    if (window->probed() && options.settingsDir)
        KeepProbe(*options.settingsDir / std::string(RENDERER_PROBE_FILE), *window->probed());
    const double windowMs = SinceStart();
    PlacementKeeper placementKeeper{*window, options.dataDir.has_value() && !options.benchFrames};
    OnlineSession online(options.dataDir, OnlineSession::Opener::Desktop, err);
    sdl::TtfSession ttf;
    Engine engine;
    auto fonts = std::make_shared<sdl::Fonts>();
    TextMeasureHook measure(fonts);
    const Devices devices = AttachDevices(engine, *window, fonts, options);
    // The settings dialog's display switches act on this window.
    UiHooks& uiHooks = engine.gameRun().part<UiHooks>();
    uiHooks.applySymbols = [drawing = devices.drawing](bool on) { drawing->SetSymbols(on); };
    uiHooks.applyFullscreen = [w = window.get()](bool on) { w->SetFullscreen(on); };
    DisplayHookReset hookReset{uiHooks};
    if (error = LoadWindowScene(engine, options.level, options.seed); !error.empty()) {
        err << "orbrail: " << error << "\n";
        return 2;
    }
    // The bot plays only levels, not the art on show or the measurement board.
    std::optional<WindowAutoplay> bot;
    if (!options.level.demoArt && !options.level.fullBoard)
        bot.emplace(options.seed, options.autoplay);
    FrameLoop loop(options, out, *window, engine, devices, bot, saveNotice, windowMs);
    // The quit dialog's yes closes the window after its frame.
    bool quitRequested = false;
    uiHooks.quitApplication = [&quitRequested] { quitRequested = true; };
    QuitHook quitHook{uiHooks};
    loop.Run(quitRequested);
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
