#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/event.h"
#include "engine/object.h"
#include "ui/dialog.h"
#include "ui/dialog_types.h"

namespace orbrail {

// Keeps the open dialogs on a stack and applies the show policies. One per scene; the
// last one made is `instance`.
//
// Two faults of the plain policy rules are mended here: a dialog that comes back from under
// a STACK is shown again (Dialog::Show makes its node visible), and a dialog that finishes
// closing while it is no longer current (replaced with REPLACE_CURRENT while its hide clip
// played) leaves the stack then, so the top of the stack is always the current dialog.
class DialogController : public Behaviour {
  public:
    static inline Instance<DialogController> instance;

    // Template names by DialogType value: "dialog/" + the type name unless changed. A type
    // whose template is not registered is made as a bare dialog of the right class.
    std::array<std::string, DIALOG_TYPES> baseDialogs;
    Handle<Dialog> current;
    std::vector<Handle<Dialog>> dialogs;  // open dialogs, back = top
    Event<> onDialogsOpened;              // every time a dialog is brought to the front
    Event<> onDialogsClosed;              // the last dialog on the stack finished closing
    // Holds or releases the game behind a dialog (the level sets it; the shop uses it).
    std::function<void(bool)> setGamePaused;

    DialogController();
    void Awake() override;

    // A new dialog of `type` (not yet shown), a child of the controller's node; the caller
    // may fill in its fields before showing it.
    Dialog* GetDialog(DialogType type);
    void ShowDialog(Dialog* dialog, DialogShow option);
    void ShowDialog(DialogType type, DialogShow option) { ShowDialog(GetDialog(type), option); }
    // For buttons bound in a scene: DONT_SHOW_IF_OTHERS_SHOWING.
    void ShowDialog(int type);
    YesNoDialog* ShowYesNoDialog(const std::string& title, const std::string& content,
                                 std::function<void()> onYes, std::function<void()> onNo,
                                 DialogShow option);
    OkDialog* ShowOkDialog(const std::string& title, const std::string& content,
                           std::function<void()> onOk, DialogShow option);
    void CloseCurrentDialog();
    void CloseDialog(DialogType type);
    bool IsDialogShowing() const { return static_cast<bool>(current); }
    bool IsDialogShowing(DialogType type) const;
    void SetGamePaused(bool paused) {
        if (setGamePaused) setGamePaused(paused);
    }

  private:
    void OnOneDialogClosed(Dialog& dialog);
};

// Registers the templates of the dialogs that belong to no scene in particular (quit,
// yes/no, ok, shop) unless already registered. DialogController::Awake calls it.
void RegisterCommonDialogTemplates();

}  // namespace orbrail
