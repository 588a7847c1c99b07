/*
 * Offers to quit on the back key; both behaviours poll the same rule each frame.
 */
#include "ui/first_scene_controller.h"

#include "engine/time.h"
#include "ui/back_key.h"
#include "progress/c_player_prefs.h"
#include "ui/dialog_controller.h"

namespace orbrail {

bool OfferQuitOnBackKey() {
    if (!BackKeyPressed()) return false;
    DialogController* dialogs = DialogController::instance.get();
    // A dialog in its hide clip is still current and counts as showing, so the quit dialog does
    // not open over it.
    if (dialogs == nullptr || dialogs->IsDialogShowing()) return false;
    dialogs->ShowDialog(DialogType::QuitGame, DialogShow::REPLACE_CURRENT);
    return true;
}

void FirstSceneController::Awake() {
    instance = this;
    engine().SetTargetFrameRate(60);
    CPlayerPrefs::Current().useRijndael(true);
}

void FirstSceneController::Update() {
    OfferQuitOnBackKey();
}

void Exitgame::Update() {
    OfferQuitOnBackKey();
}

}  // namespace orbrail
