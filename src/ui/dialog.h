#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/animator.h"
#include "engine/behaviour.h"
#include "engine/object.h"
#include "ui/dialog_types.h"

namespace orbrail {

class Button;
class TextRenderer;
class Node;

// A modal window on its own node, made from a template by DialogController::GetDialog and
// shown through DialogController::ShowDialog. It plays its show and hide animations (an
// Animator in "Idle" at rest, triggers "show" and "hide") and closes on the back key
// unless it is the completion dialog.
//
// Life: Show → (Hide behind a stacked dialog → Show again) → Close → the hide clip →
// DoClose, which reports the closing and destroys the node.
class Dialog : public Behaviour {
  public:
    // Sorting and press order of a dialog's panel; its contents draw a few steps above.
    static constexpr int ORDER = 300;

    Handle<Animator> anim;       // taken from the node when left empty
    float hidingAnimation = 0.0f;  // seconds of the hide clip; 0: the dialog closes at once
    std::function<void(Dialog&)> onDialogOpened;
    std::function<void(Dialog&)> onDialogClosed;  // finished closing, before the node goes
    std::function<void()> onDialogCompleteClosed;
    DialogType dialogType = DialogType::Ok;
    bool isShowing = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Shows the node (also when it comes back from under a stacked dialog); when the
    // animation is idle the dialog becomes showing, plays "show" and reports it opened.
    virtual void Show();
    // Nothing unless showing; else plays the hide clip (when idle and there is one) and then
    // DoClose, or DoClose at once. From here on the dialog is closing: its controls take no
    // presses (what lies under them gets them) and it is never shown again.
    virtual void Close();
    // Hidden behind a stacked dialog: the node is hidden and the animation put back to idle,
    // so that it can be shown again.
    void Hide();
    bool IsShowing() const { return isShowing; }
    // Close has begun: the hide clip plays, or the dialog has closed.
    bool IsClosing() const { return closing_; }
    bool IsIdle() const;
    virtual void OnDialogCompleteClosed() {}

  protected:
    void DoClose();

  private:
    void DisableControls();
    bool closing_ = false;  // Close began
    bool closed_ = false;   // DoClose ran
};

// A dialog with a yes and a no action ("dialog.yes", "dialog.no" in the generic template).
class YesNoDialog : public Dialog {
  public:
    std::function<void()> onYesClick;
    std::function<void()> onNoClick;
    virtual void OnYesClick();
    virtual void OnNoClick();
};

// A dialog with one button ("dialog.ok").
class OkDialog : public Dialog {
  public:
    std::function<void()> onOkClick;
    virtual void OnOkClick();
};

// "Do you want to quit?": yes ends the application (quit.yes, quit.no).
class QuitGameDialog : public YesNoDialog {
  public:
    // How the application ends: the run's UiHooks::quitApplication.
    void Start() override;
    void Quit();
};

// Parts of a dialog template. The root node (inactive, so its behaviours wake when it is
// first shown) carries the show-and-hide animation; the panel and the title sit under it.
struct DialogFrame {
    Node* root;
    Node* title;  // a child named "title" with a TextRenderer
};
DialogFrame MakeDialogFrame(const std::string& name, glm::vec2 panelSize, float titleY,
                            const std::string& title);
// A button under `parent` (the dialog's root or a node in it) at order Dialog::ORDER + 3
// that calls `action` on the dialog behaviour D of that node or its nearest ancestor
// (looked up when pressed, so the template may add it after).
template <class D>
Button* DialogButton(Node* parent, const std::string& name, const std::string& words, glm::vec2 at,
                     glm::vec2 size, void (D::*action)());
// Shrinks a button's words to keep LABEL_MARGIN (world units, both sides together) clear of
// its edges: words written for another width ran over them.
inline constexpr float LABEL_MARGIN = 0.3f;
void FitLabel(Button& button);
// Shrinks `text` so that its line is at most `width` world units wide (never grows it).
void FitTextWidth(TextRenderer& text, float width);
// A text under `parent` drawn above the panel.
Node* DialogText(Node* parent, const std::string& name, const std::string& words, glm::vec2 at,
                 float height);

}  // namespace orbrail

#include "engine/controls.h"

namespace orbrail {

template <class D>
Button* DialogButton(Node* parent, const std::string& name, const std::string& words, glm::vec2 at,
                     glm::vec2 size, void (D::*action)()) {
    Button* b = MakeButton(parent, name, words, at, size, Dialog::ORDER + 3);
    FitLabel(*b);
    b->onClick = [from = parent->handle(), action] {
        for (Node* n = from.get(); n != nullptr; n = n->parent()) {
            if (D* d = n->GetComponent<D>()) {
                (d->*action)();
                return;
            }
        }
    };
    return b;
}

}  // namespace orbrail
