/*
 * Prepares the run and its preference store when a scene awakes, then saves, announces the scene
 * and starts its music in Start, once the entry has been counted.
 */
#include "ui/base_controller.h"

#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "progress/c_player_prefs.h"
#include "ui/c_utils_scene.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/ui_hooks.h"

namespace orbrail {

void BaseController::Awake() {
    if (!DonotDestroyOnLoad::instance && !donotDestroyOnLoad.empty()) {
        // Only the built-in template is registered on demand; another name must be registered
        // before the scene awakes.
        if (donotDestroyOnLoad == RUN_WIDE_TEMPLATE && !Templates::Has(RUN_WIDE_TEMPLATE))
            RegisterRunWideTemplate();
        Instantiate(donotDestroyOnLoad);
    }
    CPlayerPrefs::Current().useRijndael(true);
    numofEnterScene = CUtils::IncreaseNumofEnterScene(sceneName);
}

void BaseController::Start() {
    CPlayerPrefs::Current().Save();
    if (const auto& told = GameRun::Current().part<UiHooks>().onEnterScene) told(sceneName);
    if (music != Music::Type::None) Music::Play(music);
}

void BaseController::OnApplicationPause(bool /*paused*/) {
    CPlayerPrefs::Current().Save();
}

}  // namespace orbrail
