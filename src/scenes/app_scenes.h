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
// top edge (y <= 0), the content's height, and the view's size. The road runs through
// CHAPTERS chapters of LEVELS_PER_CHAPTER levels, each a band of the content with
// its own background; a chapter's sign stands in a gap of CHAPTER_GAP below its first level.
namespace map_scene {
inline constexpr int CHAPTERS = 5, LEVELS_PER_CHAPTER = 10;
inline constexpr float SPACING = 2.3f;  // between two levels of a chapter, up the road
// Room above the last level for the goal's cup and word over its larger button.
inline constexpr float MARGIN = 2.6f;
// Below chapter 1's sign: it (SIGN_HEIGHT high) keeps clear of the row of buttons under the
// map (social, share, video, gift; their tops 6.825 under the screen's centre) when the map
// is scrolled to the bottom.
inline constexpr float MARGIN_BELOW = 2.1f;
// Added to the rise into a chapter's first level: the sign's room between the last level's
// stars (0.99 above it) and the first level's button (0.625 below it).
inline constexpr float CHAPTER_GAP = 1.1f;
inline constexpr float SIGN_BELOW = 1.5f;  // from a chapter's first level down to its sign
inline constexpr float SIGN_WIDTH = 6.4f, SIGN_HEIGHT = 0.72f, SIGN_FONT = 0.4f;
// A level's button, and the last one's: no larger, as the player's marble stands a fixed
// 1.15 right of a button's centre and clears the goal's edge (0.75) by 0.025.
inline constexpr float BUTTON_SIZE = 1.25f, GOAL_SIZE = 1.5f;
inline constexpr float VIEW_WIDTH = 9.0f, VIEW_HEIGHT = 14.4f, VIEW_Y = -0.8f;
float ContentHeight();
float ButtonX(int level);
float ButtonY(int level);
// The chapter (1..CHAPTERS) of a level (1..TOTAL_LEVELS): levels 1-10 are chapter 1.
int ChapterOf(int level);
int FirstLevel(int chapter);
// A chapter's sign ("Chapter 2 · The Shore", from the string table) and where it stands.
std::string ChapterTitle(int chapter);
float SignY(int chapter);
// The picture of the chapter's band: one of the art's chapter bands ("bg/chapter1").
std::string BandPicture(int chapter);
// The chapter's band of the content: from its sign (the content's bottom for the first) to
// the next chapter's sign (the content's top for the last).
float BandBottom(int chapter);
float BandTop(int chapter);
}  // namespace map_scene

}  // namespace orbrail
