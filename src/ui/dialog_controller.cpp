#include "ui/dialog_controller.h"

#include <array>

#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "ui/settings_dialog.h"

namespace orbrail {

namespace {
constexpr int kDialogOrder = 90;  // over the board and the score
}  // namespace

const char* DialogTypeName(DialogType type) {
    static constexpr std::array<const char*, 10> kNames = {
        "QuitGame", "Pause",         "Settings",    "YesNo",    "Ok",
        "Shop",     "InviteFriends", "PromoteQuit", "Complete", "Rate"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : "";
}

void Dialog::Show() {
    isShowing = true;
    node()->SetActive(true);
    if (onDialogOpened) onDialogOpened(*this);
}

void Dialog::Close() {
    if (!isShowing) return;
    isShowing = false;
    // Kept alive by the handle until the call returns: Destroy only marks the node.
    if (onDialogClosed) onDialogClosed(*this);
    Destroy(node());
}

void CompleteDialog::Show() {
    if (auto* title = GetComponent<TextRenderer>()) {
        title->fontSize = 0.4f;
        title->text = std::string(isWin ? "Level complete" : "Level failed") + ": " +
                      std::to_string(score) + " points, " + std::to_string(numStars) +
                      (numStars == 1 ? " star" : " stars");
    }
    Dialog::Show();
}

void Dialog::Hide() {
    node()->SetActive(false);
    isShowing = false;
}

Dialog* DialogController::GetDialog(DialogType type) {
    Node* n = Node::Create(std::string(DialogTypeName(type)) + "Dialog", node());
    n->SetActive(false);
    n->SetPosition({0.0f, 1.0f, -2.0f});
    auto* title = n->AddComponent<TextRenderer>(DialogTypeName(type), 0.5f);
    title->sortingOrder = kDialogOrder;
    Dialog* d = type == DialogType::Complete   ? n->AddComponent<CompleteDialog>()
                : type == DialogType::Settings ? n->AddComponent<SettingsDialog>()
                                               : n->AddComponent<Dialog>();
    d->dialogType = type;
    return d;
}

void DialogController::ShowDialog(Dialog* dialog, DialogShow option) {
    if (dialog == nullptr) return;
    if (Dialog* c = current.get()) {
        switch (option) {
            case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
                Destroy(dialog->node());
                return;
            case DialogShow::REPLACE_CURRENT:
                c->Close();
                break;
            case DialogShow::STACK:
                c->Hide();
                break;
            case DialogShow::SHOW_PREVIOUS:
            case DialogShow::OVER_CURRENT:
                break;
        }
    }
    current = dialog;
    if (option != DialogShow::SHOW_PREVIOUS) {
        dialog->onDialogClosed = [this](Dialog& d) { OnOneDialogClosed(d); };
        dialogs.emplace_back(dialog);
    }
    dialog->Show();
    if (onDialogsOpened) onDialogsOpened();
}

void DialogController::OnOneDialogClosed(Dialog& dialog) {
    if (current.id() != dialog.id()) return;
    current.Reset();
    if (!dialogs.empty()) dialogs.pop_back();
    // Dialogs destroyed some other way are dropped from the stack.
    while (!dialogs.empty() && !dialogs.back())
        dialogs.pop_back();
    if (dialogs.empty()) {
        if (onDialogsClosed) onDialogsClosed();
        return;
    }
    ShowDialog(dialogs.back().get(), DialogShow::SHOW_PREVIOUS);
}

void DialogController::CloseCurrentDialog() {
    if (Dialog* c = current.get()) c->Close();
}

void DialogController::CloseDialog(DialogType type) {
    Dialog* c = current.get();
    if (c != nullptr && c->dialogType == type) c->Close();
}

bool DialogController::IsDialogShowing(DialogType type) const {
    const Dialog* c = current.get();
    return c != nullptr && c->dialogType == type;
}

}  // namespace orbrail
