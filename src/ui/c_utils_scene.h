#pragma once

#include <string_view>

// Scene changes and the scene entry counters. CUtils is shared by several subsystems; this
// header holds its scene part. Scenes are addressed by build index: 0 home (the app starts
// there), 1 the level map, 2 a level.
namespace orbrail::CUtils {

inline constexpr int HOME_SCENE = 0;
inline constexpr int MAP_SCENE = 1;
inline constexpr int LEVEL_SCENE = 2;

// "Home", "Map", "Level", or "" for another index.
const char* SceneName(int sceneIndex);

// With the fader (when the run has one): fade out, load, fade in; without, at once.
void LoadScene(int sceneIndex, bool useScreenFader);
// LoadScene of the active scene's index.
void ReloadScene(bool useScreenFader);
// Loads at once (at this frame's flush), without fader.
void DoLoadScene(int sceneIndex);

// How often the scene was entered: the int under "numof_enter_scene_" + sceneName, 0 when
// absent.
int GetNumofEnterScene(std::string_view sceneName);
void SetNumofEnterScene(std::string_view sceneName, int value);
// Stored value + 1, stored; returns it.
int IncreaseNumofEnterScene(std::string_view sceneName);

}  // namespace orbrail::CUtils
