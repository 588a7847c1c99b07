/*
 * Changes scenes by build index and keeps a per-scene entry count in the preference store.
 */
#include "ui/c_utils_scene.h"

#include "engine/scene_manager.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"
#include "ui/screen_fader.h"

namespace orbrail::CUtils {

const char* SceneName(int sceneIndex) {
    switch (sceneIndex) {
        case HOME_SCENE: return "Home";
        case MAP_SCENE: return "Map";
        case LEVEL_SCENE: return "Level";
        default: return "";
    }
}

void LoadScene(int sceneIndex, bool useScreenFader) {
    if (useScreenFader) {
        // When the fader takes the index, the early return matters: going on to DoLoadScene would
        // load at once, without waiting for the fade. A run without a fader falls through to that
        // direct load.
        if (ScreenFader* fader = ScreenFader::instance.get()) {
            fader->GotoScene(sceneIndex);
            return;
        }
    }
    DoLoadScene(sceneIndex);
}

void ReloadScene(bool useScreenFader) {
    LoadScene(SceneManager::GetActiveSceneIndex(), useScreenFader);
}

void DoLoadScene(int sceneIndex) {
    SceneManager::LoadScene(sceneIndex);
}

int GetNumofEnterScene(std::string_view sceneName) {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::NumofEnterScene(sceneName), 0);
}

void SetNumofEnterScene(std::string_view sceneName, int value) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::NumofEnterScene(sceneName), value);
}

int IncreaseNumofEnterScene(std::string_view sceneName) {
    // A first entry reads the default 0 and stores 1. The store is not saved here;
    // BaseController::Start does that after its Awake has counted.
    const int value = GetNumofEnterScene(sceneName) + 1;
    SetNumofEnterScene(sceneName, value);
    return value;
}

}  // namespace orbrail::CUtils
