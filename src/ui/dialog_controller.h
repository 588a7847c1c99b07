#pragma once

#include <functional>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

enum class DialogType {
    QuitGame = 0,
    Pause = 1,
    Settings = 2,
    YesNo = 3,
    Ok = 4,
    Shop = 5,
    InviteFriends = 6,
    PromoteQuit = 7,
    Complete = 8,
    Rate = 9,
};

// What happens to the open dialog when another is shown.
enum class DialogShow {
    DONT_SHOW_IF_OTHERS_SHOWING = 0,
    REPLACE_CURRENT = 1,
    STACK = 2,
    SHOW_PREVIOUS = 3,
    OVER_CURRENT = 4,
};

const char* DialogTypeName(DialogType type);

// A modal window on its own node, with a title text. This form has no animation or buttons:
// Show marks it showing and Close finishes at once (callbacks, then the node is destroyed at
// the frame's flush).
class Dialog : public Behaviour {
  public:
    DialogType dialogType = DialogType::Ok;
    bool isShowing = false;
    std::function<void(Dialog&)> onDialogOpened;
    std::function<void(Dialog&)> onDialogClosed;

    virtual void Show();
    virtual void Close();
    void Hide();
    bool IsShowing() const { return isShowing; }
};

// The completion dialog of a level: what it shows.
class CompleteDialog : public Dialog {
  public:
    int numStars = 0;
    int score = 0;
    bool isWin = false;

    // Writes the outcome into the dialog's text, then shows it.
    void Show() override;
};

// Keeps the open dialogs on a stack and applies the show policies.
class DialogController : public Behaviour {
  public:
    static inline Handle<DialogController> instance;

    Handle<Dialog> current;
    std::vector<Handle<Dialog>> dialogs;  // open dialogs, back = top
    std::function<void()> onDialogsOpened;
    std::function<void()> onDialogsClosed;

    void Awake() override { instance = this; }

    // A new dialog of `type` (not yet shown), a child of the controller's node; the caller
    // may fill in its fields before showing it.
    Dialog* GetDialog(DialogType type);
    void ShowDialog(Dialog* dialog, DialogShow option);
    void ShowDialog(DialogType type, DialogShow option) { ShowDialog(GetDialog(type), option); }
    void CloseCurrentDialog();
    void CloseDialog(DialogType type);
    bool IsDialogShowing() const { return static_cast<bool>(current); }
    bool IsDialogShowing(DialogType type) const;

  private:
    void OnOneDialogClosed(Dialog& dialog);
};

}  // namespace orbrail
