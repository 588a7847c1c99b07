#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "app/window_scene.h"

namespace orbrail {

struct WindowRunOptions {
    LevelChoice level;
    std::uint64_t seed = 0;
    std::optional<int> frames;  // stop after this many frames (else when closed)
    int width = 540;
    int height = 960;
    // The size was asked for (--window-size): the remembered size is not used.
    bool sizeGiven = false;
    bool software = false;
    bool vsync = true;
    // Marbles without the colour-blind symbols for this run, whatever the setting says.
    bool noSymbols = false;
    // The data folder whose saved game is played and kept; none: a save in memory.
    std::optional<std::filesystem::path> dataDir;
    // The data folder whose settings.json (member "renderer": "software", "accelerated" or
    // "automatic") and kept renderer answer (RENDERER_PROBE_FILE) the window uses; none:
    // neither, the child process is asked every run.
    std::optional<std::filesystem::path> settingsDir;
    // The run's log file was named (--log) and is written already: the data folder's
    // LOG_FILE is not opened.
    bool logGiven = false;
    // Standard error shows every log line, not only warnings and errors (--verbose).
    bool verbose = false;
    // Measure N frames and print {"bench":true,...} with frame-time figures on `out`.
    std::optional<int> benchFrames;
    // During the measurement, reload the scene on show through the fader every 1.5 s and
    // report the longest frame while the fader covers a change (fadeFrameMsMax).
    bool benchFades = false;
    // Show the first frame, print {"startup":true,"firstFrameMs":...} on `out` and stop.
    bool benchStartup = false;
    // The bot plays from the first frame (WindowAutoplay); on a level it can be switched on
    // and off with the A key either way.
    bool autoplay = false;
};

// The answer of the renderer probe (whether the accelerated renderer draws on the CPU),
// kept in the data folder for the display it was asked on.
inline constexpr std::string_view RENDERER_PROBE_FILE = "renderer_probe.json";
// The kept answer in `file` when it was asked for this display and SDL; nothing when there is
// none, when it was asked for another, or when the file is not a small regular file holding
// it (a FIFO or a device in its place is passed over without waiting for it).
std::optional<bool> KeptRendererProbe(const std::filesystem::path& file);

// Where the window was when the last run ended (screen points; ints in the saved game).
inline constexpr std::string_view WINDOW_X_KEY = "window_x";
inline constexpr std::string_view WINDOW_Y_KEY = "window_y";
inline constexpr std::string_view WINDOW_WIDTH_KEY = "window_width";
inline constexpr std::string_view WINDOW_HEIGHT_KEY = "window_height";

// Plays the chosen level (or the art demo) in a window with sound: mouse or touch aims and
// fires, Space swaps, Escape asks for the pause, F11 toggles fullscreen, F2 the symbols,
// A the bot (which any other key or a press stops).
// The saved game is flushed when the app is paused, when a level ends and on quitting. Without a
// display it says so, suggests --headless and returns 1; without an audio device it runs silently.
int RunWindow(const WindowRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orbrail
