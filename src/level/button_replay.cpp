#include "level/button_replay.h"

#include "level/level_scene.h"
#include "ui/dialog_controller.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail {

void ButtonReplay::OnButtonClick() {
    Sound::PlayButton();
    DialogController* dialogs = DialogController::instance.get();
    if (showConfirmDialog && dialogs != nullptr) {
        dialogs->ShowYesNoDialog(
            "", "Do you want to replay the game ?",
            [self = Handle<ButtonReplay>(this)] {
                if (ButtonReplay* b = self.get()) b->Replay();
            },
            nullptr, DialogShow::STACK);
        return;
    }
    Replay();
}

void ButtonReplay::Replay() {
    // The level scene is loaded again (through the fader unless useScreenFader is off,
    // which the front end's loader decides; the level on show is prepared again).
    if (std::string error = level_scene::OpenLevel(0); !error.empty())
        Toast::ShowMessage(error, 3.0f);
}

}  // namespace orbrail
