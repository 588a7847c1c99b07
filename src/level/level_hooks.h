#pragma once

#include <functional>
#include <string>

#include "platform/game_run.h"

namespace orbrail {

// How the front end (the window, the headless runner) opens level scenes, one run's: the
// level's part of the GameRun, reached as GameRun::Current().part<LevelHooks>().
struct LevelHooks {
    // Makes `level` the current level (0: the level on show again), prepares its definition
    // and loads the level scene through the fader. Returns an error to show when that level
    // cannot be loaded (the scene on show goes on). Empty: the scene on show is reloaded.
    std::function<std::string(int level)> loadLevel;
    // Whether the level after `level` exists and may be opened. Empty: none.
    std::function<bool(int level)> hasNext;
};

}  // namespace orbrail
