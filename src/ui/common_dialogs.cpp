// The templates of the dialogs that belong to no scene in particular.
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "ui/dialog_controller.h"
#include "ui/shop_dialog.h"

namespace orbrail {

namespace {

constexpr glm::vec2 MESSAGE_PANEL{7.0f, 4.6f};
// Two of these placed 3.2 apart (x = -1.6 and 1.6) leave a gap of 0.4 between yes and no.
constexpr glm::vec2 MESSAGE_BUTTON{2.8f, 0.95f};

// The frame of a message dialog with its message line; returns the root.
Node* MessageFrame(const std::string& name, const std::string& title, const std::string& text) {
    const DialogFrame frame = MakeDialogFrame(name, MESSAGE_PANEL, 1.5f, title);
    DialogText(frame.root, "message", text, {0.0f, 0.35f}, 0.4f);
    return frame.root;
}

// D goes on the root and is what the buttons look up. The handlers belong to YesNoDialog, so D
// must be that class or derive from it; they are virtual, so an override in D is the one that
// runs.
template <class D>
Node* BuildYesNo(const std::string& name, const std::string& prefix, const std::string& title,
                 const std::string& text, const std::string& yes, const std::string& no) {
    Node* root = MessageFrame(name, title, text);
    // Left at its default of 0, hidingAnimation would make Close destroy the dialog without
    // playing the hide clip.
    root->AddComponent<D>()->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
    DialogButton<D>(root, prefix + ".yes", yes, {-1.6f, -1.25f}, MESSAGE_BUTTON,
                    &YesNoDialog::OnYesClick);
    DialogButton<D>(root, prefix + ".no", no, {1.6f, -1.25f}, MESSAGE_BUTTON,
                    &YesNoDialog::OnNoClick);
    return root;
}

// A template already registered under the name wins, so another controller waking in the same
// engine can call this again without replacing it.
void RegisterOnce(Engine& engine, const std::string& name, Engine::Factory factory) {
    if (!engine.HasTemplate(name)) engine.RegisterTemplate(name, std::move(factory));
}

}  // namespace

void RegisterCommonDialogTemplates() {
    Engine& e = Engine::Current();
    // Title and message start empty; ShowYesNoDialog finds those child nodes by name and fills
    // them in.
    RegisterOnce(e, "dialog/YesNo", [] {
        return BuildYesNo<YesNoDialog>("YesNoDialog", "dialog", "", "", "Yes", "No");
    });
    RegisterOnce(e, "dialog/QuitGame", [] {
        return BuildYesNo<QuitGameDialog>("QuitGameDialog", "quit", "Quit",
                                          "Do you want to quit the game?", "Quit", "Stay");
    });
    RegisterOnce(e, "dialog/Ok", [] {
        Node* root = MessageFrame("OkDialog", "", "");
        root->AddComponent<OkDialog>()->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
        DialogButton<OkDialog>(root, "dialog.ok", "OK", {0.0f, -1.25f}, MESSAGE_BUTTON,
                               &OkDialog::OnOkClick);
        return root;
    });
    RegisterOnce(e, "dialog/Shop", [] { return ShopDialog::Build(); });
}

}  // namespace orbrail
