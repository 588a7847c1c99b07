#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "app/window_scene.h"

namespace orbrail {

struct WindowRunOptions {
    LevelChoice level;
    std::uint64_t seed = 0;
    std::optional<int> frames;  // stop after this many frames (else when closed)
    int width = 540;
    int height = 960;
    bool software = false;
    bool vsync = true;
    bool symbols = true;
    // Measure N frames and print {"bench":true,...} with frame-time figures on `out`.
    std::optional<int> benchFrames;
};

// Plays the chosen level (or the art demo) in a window with sound: mouse or touch aims and
// fires, Space swaps, Escape asks for the pause, F11 toggles fullscreen. Without a display
// it says so, suggests --headless and returns 1; without an audio device it runs silently.
int RunWindow(const WindowRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orbrail
