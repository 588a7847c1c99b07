#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chain/attacks.h"

namespace orbrail {

// The game's scenes by build index on the current engine: 0 the home screen, 1 the level
// map, 2 the level of LevelController's current level. The window adds its own pieces to
// the level scene through `levelExtras` (the drawn track, the aim line). Sets the level
// dialogs' LevelHooks (loadLevel, hasNext) when none are set (the caller resets them).
struct AppScenes {
    std::function<void()> levelExtras;
    // Told when the level scene could not load its level (the map is shown instead).
    std::function<void(const std::string& error)> onLevelError;
};
void RegisterAppScenes(AppScenes scenes = {});

// The short banner naming the current level at the start of its scene.
void AddLevelBanner();

// Loads the level definition (the file when given, else the asset of the current level)
// into `level` (for the level scene's builder) and registers the templates it names.
// Returns the error naming the file and the member; empty on success.
std::string PrepareLevel(const std::optional<std::filesystem::path>& file,
                         std::shared_ptr<const Attacks>& level);

// Scene data of the map: where each level's button stands, world units from the content's
// top edge (y <= 0), the content's height, and the view's size.
namespace map_scene {
inline constexpr float SPACING = 2.3f;  // between two levels, up the road
inline constexpr float MARGIN = 1.5f;   // above the last level
// Below level 1: its button (1.25 high) keeps 0.25 clear of the row of buttons under the map
// (social, share, video, gift; their tops 6.825 under the screen's centre) when the map is
// scrolled to the bottom.
inline constexpr float MARGIN_BELOW = 2.1f;
inline constexpr float VIEW_WIDTH = 9.0f, VIEW_HEIGHT = 14.4f, VIEW_Y = -0.8f;
float ContentHeight();
float ButtonX(int level);
float ButtonY(int level);
}  // namespace map_scene

}  // namespace orbrail
