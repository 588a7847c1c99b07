/*
 * Switches the dim image with the dialog controller's opened and closed events. Awake makes the
 * image, Start subscribes, and OnDestroy takes the subscriptions back.
 */
#include "ui/dialog_overlay.h"

#include "engine/controls.h"
#include "engine/engine.h"
#include "ui/dialog_controller.h"

namespace orbrail {

DialogOverlay* DialogOverlay::Create() {
    Node* n = Node::Create("DialogOverlay");
    n->SetPosition({0.0f, 0.0f, -2.5f});
    return n->AddComponent<DialogOverlay>();
}

void DialogOverlay::Awake() {
    // An image set beforehand is kept.
    if (!overlay) overlay = MakeDimOverlay(node(), ORDER, 0.62f, false);
}

void DialogOverlay::Start() {
    DialogController* c = DialogController::instance.get();
    if (c != nullptr) {
        controller_ = c;
        opened_ = c->onDialogsOpened.Add(this, [this] { SetOn(true); });
        closed_ = c->onDialogsClosed.Add(this, [this] { SetOn(false); });
        // A dialog opened before this Start raised its event with nobody subscribed here, so the
        // state is read once.
        if (c->IsDialogShowing()) SetOn(true);
    }
    loaded_ = Engine::Current().sceneLoaded.Add(this, [this](int) { SetOn(false); });
}

void DialogOverlay::OnDestroy() {
    // The controller may be destroyed first; the handle is then empty and there is nothing to
    // unsubscribe from.
    if (DialogController* c = controller_.get()) {
        c->onDialogsOpened.Remove(opened_);
        c->onDialogsClosed.Remove(closed_);
    }
    if (Engine::HasCurrent()) Engine::Current().sceneLoaded.Remove(loaded_);
}

bool DialogOverlay::IsOn() const {
    const Node* o = overlay.get();
    return o != nullptr && o->activeSelf();
}

void DialogOverlay::SetOn(bool on) {
    if (Node* o = overlay.get()) o->SetActive(on);
}

}  // namespace orbrail
