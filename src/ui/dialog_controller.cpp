/*
 * Builds dialogs, shows them under a policy and brings back the one below when the top one closes.
 * GetDialog instantiates a template or falls back to a bare panel; ShowDialog settles what happens
 * to the current dialog, pushes the new one and hooks its closing; OnOneDialogClosed then pops the
 * stack and calls ShowDialog again for the dialog beneath. These steps share `current` and
 * `dialogs`, which hold handles because a dialog's node can go at other times. ShowDialog sets
 * onDialogClosed itself, so a callback the caller put there is replaced.
 */
#include "ui/dialog_controller.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "ui/settings_dialog.h"
#include "ui/ui_hooks.h"

namespace orbrail {

const char* DialogTypeName(DialogType type) {
    // The enum value is the index, so the order must follow DialogType: YesNo is 3 and picks the
    // fourth name. The names also form the template keys, so renaming one changes which template
    // is found.
    static constexpr std::array<const char*, DIALOG_TYPES> kNames = {
        "QuitGame", "Pause",         "Settings",    "YesNo",    "Ok",
        "Shop",     "InviteFriends", "PromoteQuit", "Complete", "Rate",
        "DailyGift"};
    const auto i = static_cast<std::size_t>(type);
    // A negative value turns into a huge index in the cast, so this one test covers both ends of
    // the range.
    return i < kNames.size() ? kNames[i] : "";
}

namespace {

// A dialog of the type's class for types whose template is not registered: a plain panel
// with the type's name and a close button ("dialog.close"), so that it can be seen and left.
Dialog* AddBareDialog(Node* n, DialogType type) {
    // The class must agree with the casts in ShowYesNoDialog and ShowOkDialog, which return null
    // for a dialog of another class.
    switch (type) {
        case DialogType::Settings:
            return n->AddComponent<SettingsDialog>();
        case DialogType::QuitGame:
            return n->AddComponent<QuitGameDialog>();
        case DialogType::YesNo:
        case DialogType::Pause:
        case DialogType::PromoteQuit:
        case DialogType::Rate:
            return n->AddComponent<YesNoDialog>();
        case DialogType::Ok:
            return n->AddComponent<OkDialog>();
        default:
            return n->AddComponent<Dialog>();
    }
}

Dialog* MakeBareDialog(DialogType type) {
    const std::string name = std::string(DialogTypeName(type)) + "Dialog";
    if (type == DialogType::Settings) {
        // Builds its own look when first shown.
        Node* n = Node::Create(name);
        // Switched off before the component is added, so that the dialog wakes only when Show
        // turns the node on.
        n->SetActive(false);
        return AddBareDialog(n, type);
    }
    const DialogFrame frame = MakeDialogFrame(name, {7.0f, 4.6f}, 1.3f, DialogTypeName(type));
    Dialog* d = AddBareDialog(frame.root, type);
    // Left at 0, the dialog would close at once and its hide clip would not be seen.
    d->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
    Button* close =
        MakeButton(frame.root, "dialog.close", "Close", {0.0f, -1.25f}, {2.8f, 0.95f},
                   Dialog::ORDER + 3);
    close->onClick = [self = Handle<Dialog>(d)] {
        if (Dialog* dialog = self.get()) dialog->Close();
    };
    return d;
}

}  // namespace

DialogController::DialogController() {
    // Value 4, for example, gives "dialog/Ok".
    for (int i = 0; i < DIALOG_TYPES; ++i)
        baseDialogs[static_cast<std::size_t>(i)] =
            std::string("dialog/") + DialogTypeName(static_cast<DialogType>(i));
}

void DialogController::Awake() {
    instance = this;
    RegisterCommonDialogTemplates();
}

Dialog* DialogController::GetDialog(DialogType type) {
    if (const auto& eligible = GameRun::Current().part<UiHooks>().promotionEligible;
        type == DialogType::QuitGame && eligible && eligible()) {
        // The swap also reaches dialogType below, so CloseDialog and IsDialogShowing match this
        // dialog as PromoteQuit and not as QuitGame.
        type = DialogType::PromoteQuit;
    }
    const auto i = static_cast<std::size_t>(type);
    Node* n = nullptr;
    if (i < baseDialogs.size() && Engine::Current().HasTemplate(baseDialogs[i]))
        n = Instantiate(baseDialogs[i]);
    Dialog* d = n != nullptr ? n->GetComponent<Dialog>() : nullptr;
    // Reached without a template and also when the template's root carries no Dialog; that node is
    // dropped first so that it does not stay behind in the scene.
    if (d == nullptr) {
        if (n != nullptr) Destroy(n);
        d = MakeBareDialog(type);
    }
    d->node()->SetParent(node(), true);
    d->dialogType = type;
    return d;
}

void DialogController::ShowDialog(Dialog* dialog, DialogShow option) {
    if (dialog == nullptr) return;
    if (Dialog* c = current.get()) {
        switch (option) {
            case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
                // The refused dialog is destroyed here, so the caller must not use its pointer
                // after the call.
                Destroy(dialog->node());
                return;
            case DialogShow::REPLACE_CURRENT:
                // No longer current before it closes: a dialog that closes at once (one in
                // its show clip) would otherwise bring back the one under it, beside the new.
                current.Reset();
                // With A on the stack and B replacing it, an A that closes at once is erased
                // before B is pushed, leaving [B]. If A plays its hide clip the stack is [A, B]
                // until the clip ends, then [B].
                c->Close();
                break;
            case DialogShow::STACK:
                // A closing dialog finishes closing (it leaves the stack then); hidden, it
                // would never finish and would come back when the new one closes.
                if (!c->IsClosing()) c->Hide();
                break;
            case DialogShow::SHOW_PREVIOUS:
            case DialogShow::OVER_CURRENT:
                break;
        }
    }
    current = dialog;
    // A dialog that comes back is still on the stack with its callback set; pushing it again would
    // make it need two closes.
    if (option != DialogShow::SHOW_PREVIOUS) {
        dialog->onDialogClosed = [self = Handle<DialogController>(this)](Dialog& d) {
            if (DialogController* c = self.get()) c->OnOneDialogClosed(d);
        };
        dialogs.emplace_back(dialog);
    }
    // Last, so that whatever Show reports to already finds this dialog as `current` and on the
    // stack.
    dialog->Show();
    onDialogsOpened.Raise();
}

void DialogController::ShowDialog(int type) {
    // Accepts 0 to 10; other numbers are ignored before they are cast to the enum.
    if (type < 0 || type >= DIALOG_TYPES) return;
    ShowDialog(static_cast<DialogType>(type), DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

YesNoDialog* DialogController::ShowYesNoDialog(const std::string& title,
                                               const std::string& content,
                                               std::function<void()> onYes,
                                               std::function<void()> onNo, DialogShow option) {
    auto* d = dynamic_cast<YesNoDialog*>(GetDialog(DialogType::YesNo));
    if (d == nullptr) return nullptr;
    if (Node* t = d->node()->FindChild("title"))
        if (auto* text = t->GetComponent<TextRenderer>()) text->text = title;
    if (Node* m = d->node()->FindChild("message"))
        if (auto* text = m->GetComponent<TextRenderer>()) text->text = content;
    d->onYesClick = std::move(onYes);
    d->onNoClick = std::move(onNo);
    // ShowDialog may destroy the dialog under DONT_SHOW_IF_OTHERS_SHOWING; the handle then gives
    // the caller null in place of a stale pointer.
    Handle<YesNoDialog> kept = d;
    ShowDialog(d, option);
    return kept.get();
}

OkDialog* DialogController::ShowOkDialog(const std::string& title, const std::string& content,
                                         std::function<void()> onOk, DialogShow option) {
    auto* d = dynamic_cast<OkDialog*>(GetDialog(DialogType::Ok));
    if (d == nullptr) return nullptr;
    if (Node* t = d->node()->FindChild("title"))
        if (auto* text = t->GetComponent<TextRenderer>()) text->text = title;
    if (Node* m = d->node()->FindChild("message"))
        if (auto* text = m->GetComponent<TextRenderer>()) text->text = content;
    d->onOkClick = std::move(onOk);
    Handle<OkDialog> kept = d;
    ShowDialog(d, option);
    return kept.get();
}

// Runs from the dialog's onDialogClosed, while its node still exists. Compares ids to tell the
// current dialog from one that was already replaced.
void DialogController::OnOneDialogClosed(Dialog& dialog) {
    if (current.id() != dialog.id()) {
        // Replaced while its hide clip played: it leaves the stack now.
        std::erase_if(dialogs, [&dialog](const Handle<Dialog>& h) {
            return !h || h.id() == dialog.id();
        });
        return;
    }
    current.Reset();
    // The closed dialog was current and so on top: closing A in [P, A] leaves [P], and P is shown
    // again below.
    if (!dialogs.empty()) dialogs.pop_back();
    // Dialogs destroyed some other way, or closing under this one, are dropped from the stack:
    // none of them comes back.
    while (!dialogs.empty() && (!dialogs.back() || dialogs.back()->IsClosing()))
        dialogs.pop_back();
    if (dialogs.empty()) {
        onDialogsClosed.Raise();
        return;
    }
    // `current` is empty by now, so no policy is applied to another dialog.
    ShowDialog(dialogs.back().get(), DialogShow::SHOW_PREVIOUS);
}

void DialogController::CloseCurrentDialog() {
    // Close does not clear `current`; that waits for OnOneDialogClosed, after the hide clip.
    if (Dialog* c = current.get()) c->Close();
}

void DialogController::CloseDialog(DialogType type) {
    Dialog* c = current.get();
    // Looks at the current dialog only; one of this type lower in the stack stays open.
    if (c != nullptr && c->dialogType == type) c->Close();
}

bool DialogController::IsDialogShowing(DialogType type) const {
    const Dialog* c = current.get();
    // A dialog playing its hide clip still counts as showing unless it has been replaced.
    return c != nullptr && c->dialogType == type;
}

}  // namespace orbrail
