#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chain/attacks.h"
#include "level/level_limits.h"

namespace orbrail {

// Builds the level scene for the level definition `level` (or, when null, the asset of
// LevelController's current level): what the chain controllers share (ChainLevel), the
// template registry with
// the trail and bonus-text templates, the cannon, the play-area bound, the score with its
// bar and stars, the compliment banner, the tutorial tips, the dialogs and the revive offer,
// and the level driver with its chain controllers (one per path). The marble, path-set and
// background templates must be registered. The window front-end and the headless runner
// both build the level through this.
void BuildLevelScene(std::shared_ptr<const Attacks> level = nullptr);

// Scene data of the level scene.
namespace level_scene {
// Star marks of the score bar, as fractions of the level's score.
inline constexpr float MARKS[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
// Where the score counter stands; bonus trails end here.
inline constexpr float SCORE_X = 0.0f, SCORE_Y = 7.6f;
inline constexpr float BAR_WIDTH = 6.0f, BAR_Y = 7.1f;
// The ruby counter's corner; a collected coin's trail ends here.
inline constexpr float COIN_X = 3.7f, COIN_Y = 7.6f;
inline constexpr float CANNON_X = 0.0f, CANNON_Y = LevelLimits::SLIDING_CANNON_Y;
// The booster row under the board.
inline constexpr float BOOSTER_Y = -7.35f, BOOSTER_SPACING = 1.65f;

// Opens `level` (0: again) through the run's LevelHooks::loadLevel; the error, empty on
// success.
std::string OpenLevel(int level);
}  // namespace level_scene

}  // namespace orbrail
