#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbrail {

// The hard limits of level data. The loader refuses a level or a path set outside them (the
// game does not play it) and the validator reports the loader's message, so the two never
// disagree. They keep every number the game computes with finite and every loop bounded;
// the validator's layout checks (tracks in the visible area, spacing, the cannon's room)
// are advice on top of them.
struct LevelBounds {
    // Path nodes and the cannon's place, world units from the centre of the 9 x 16 play area
    // on every axis: room for tracks that enter from well off screen.
    static constexpr double MAX_COORDINATE = 32.0;
    // Length of a path's node polyline at least (a marble is 0.52 wide), world units.
    static constexpr double MIN_PATH_LENGTH = 0.5;
    static constexpr std::size_t MAX_PATH_NODES = 1000;
    // The level's chain speed, world units per second (the levels use 0.4 to 2).
    static constexpr double MIN_SPEED = 0.01;
    static constexpr double MAX_SPEED = 20.0;
    // Marbles of one wave (random or listed), and the counts of special marbles in it.
    static constexpr int MAX_WAVE_MARBLES = 1000;
    static constexpr std::size_t MAX_WAVES = 100;
    // Waiting times (a wave's delay, the items' gap), seconds.
    static constexpr double MAX_SECONDS = 3600.0;
    // Any other whole number or number, in absolute value.
    static constexpr double MAX_PLAIN_NUMBER = 1e6;
    static constexpr int MAX_SCORE = 1000000000;
    // Names of a background or a path set: letters, digits, '_', '-' and '.', not starting
    // with '.', so that a name can never reach outside its folder.
    static constexpr std::size_t MAX_NAME_LENGTH = 64;
};

// Why `name` is not a plain name (LevelBounds), empty when it is one.
std::string PlainNameProblem(std::string_view name);

}  // namespace orbrail
