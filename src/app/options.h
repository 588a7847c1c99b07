#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orbrail {

// The global options of the orbrail command, accepted before or after a subcommand name.
struct GlobalOptions {
    bool headless = false;
    // The seed of the run: the --seed value, or a random one drawn at start-up.
    std::uint64_t seed = 0;
    bool seedGiven = false;
    // Frames to run (--frames); none: a headless run stops after DEFAULT_HEADLESS_FRAMES,
    // a windowed run when the window is closed.
    std::optional<int> frames;
    static constexpr int DEFAULT_HEADLESS_FRAMES = 600;
    // Where saves live (--data-dir, default DefaultDataDir()).
    std::filesystem::path dataDir;
    // Where the assets are read from (--asset-dir, default ORBRAIL_ASSET_DIR).
    std::filesystem::path assetDir;
    // The run's log file (--log): every line of the debug log, with its time and level.
    // Warnings and errors go to standard error whether or not it is named.
    std::optional<std::filesystem::path> logFile;
    // Standard error shows every line of the debug log, not only warnings and errors
    // (--verbose).
    bool verbose = false;
};

}  // namespace orbrail
