/*
 * Builds the pause button and turns a press into a pause of the running level; Create wires the
 * press to OnButtonClick.
 */
#include "level/button_pause.h"

#include "engine/controls.h"
#include "level/main_controller.h"
#include "ui/sound.h"

namespace orbrail {

ButtonPause* ButtonPause::Create() {
    Button* button =
        MakeButton(nullptr, "level.pause", "II", {X, Y}, {WIDTH, HEIGHT}, ORDER, 0.4f);
    Node* n = button->node();
    n->name = "PauseButton";
    n->SetPosition({X, Y, -1.0f});
    auto* pause = n->AddComponent<ButtonPause>();
    // A handle, not a raw pointer: a press after the behaviour is gone finds null and does
    // nothing.
    button->onClick = [self = Handle<ButtonPause>(pause)] {
        if (ButtonPause* p = self.get()) p->OnButtonClick();
    };
    return pause;
}

void ButtonPause::OnButtonClick() {
    MainController* main = MainController::instance.get();
    if (main == nullptr || main->status != MainController::Status::Playing) return;
    Sound::PlayButton();
    main->Pause();
}

}  // namespace orbrail
