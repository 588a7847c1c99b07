#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "app/window_scene.h"

namespace orbrail {

// `orbrail --screenshot OUT.png (--level N | --level-file FILE) --at SECONDS [--seed S]
// [--script FILE | --autoplay] [--size WxH]`: simulates headless frames of 1/60 s up to `at`
// seconds, playing the input script, and renders that moment once with SDL's software renderer into
// a PNG file. No display or video driver is needed. The script is the headless runner's
// (play/script.h), played into the same frames; with `autoplay` the bot plays instead, as in a
// headless run with the same seed.
struct ScreenshotOptions {
    std::filesystem::path out;
    LevelChoice level;
    double at = 0;
    std::uint64_t seed = 0;
    std::optional<std::filesystem::path> script;
    int width = 540;
    int height = 960;
    bool symbols = true;
    bool autoplay = false;
    // The saved game the whole game (no level) plays on; none: one in memory.
    std::optional<std::filesystem::path> dataDir;
};

// Exit codes: 0 written; 2 bad level or script (the message names the file); 1 the
// picture cannot be made or written; EXIT_FOLDER_IN_USE another game holds the data folder;
// EXIT_NOT_SAVED the saved game's last changes could not be committed (the picture is made).
int RunScreenshot(const ScreenshotOptions& options, std::ostream& err);

// Reads "WxH" (each 16..4096); false when it is not that.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace orbrail
