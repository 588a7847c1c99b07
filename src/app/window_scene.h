#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orbrail {

class Engine;

// Which level a windowed run or a screenshot shows: --level N (which becomes the saved
// game's current level, as opening it from the map does) or --level-file FILE; with
// neither, the whole game from the home screen (or, with `currentLevel`, the saved game's
// current level: the window's bot plays the campaign on from there).
struct LevelChoice {
    std::optional<int> level;
    std::optional<std::filesystem::path> levelFile;
    // Instead of a level: the art on show (every marble kind rolling, items, a banner).
    bool demoArt = false;
    bool currentLevel = false;
    // The whole game's first scene (0 home, 1 map; --scene), for screenshots and figures.
    int startScene = 0;
    // Instead of a level: the full board of the frame-time measurements (two paths packed
    // with 300 rolling marbles and their shadows, effects running).
    bool fullBoard = false;
    bool Any() const { return level.has_value() || levelFile.has_value(); }
};

// Marbles on the full board.
inline constexpr int FULL_BOARD_MARBLES = 300;

// Seeds the generator and loads the chosen level scene (or the art demo scene) into
// `engine`, with the track drawn along the level's paths and the end-of-level and pause
// panels, whose "Next" and "Retry" load the level scene again through the runtime's scene
// load. Returns an error naming the file and the member when the level cannot be loaded;
// empty on success.
std::string LoadWindowScene(Engine& engine, const LevelChoice& choice, std::uint64_t seed);

// Releases what LoadWindowScene set up for the level (shared level definition, drawings).
void UnloadWindowScene();

}  // namespace orbrail
