#include "ui/dialog.h"

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "ui/ad_layer.h"
#include "ui/back_key.h"
#include "ui/sound.h"
#include "ui/timer.h"
#include "ui/ui_hooks.h"

namespace orbrail {

void Dialog::Awake() {
    if (!anim) anim = GetComponent<Animator>();
    // A dialog comes up under a pointer that may be busy with what lay there before: its
    // controls wait a moment before they take a press.
    if (GetComponent<PressGuard>() == nullptr) node()->AddComponent<PressGuard>();
}

void Dialog::Start() {
    // A callback set before Start is kept, and the virtual OnDialogCompleteClosed is then not
    // called through it.
    if (!onDialogCompleteClosed) {
        onDialogCompleteClosed = [self = Handle<Dialog>(this)] {
            if (Dialog* d = self.get()) d->OnDialogCompleteClosed();
        };
    }
}

void Dialog::Update() {
    if (BackKeyPressed() && dialogType != DialogType::Complete) Close();
}

bool Dialog::IsIdle() const {
    const Animator* a = anim.get();
    // Without an animator the dialog counts as idle, so Show can still open it.
    return a == nullptr || a->IsInState("Idle");
}

void Dialog::Show() {
    // A closing dialog stays closing: it is not brought back.
    if (closing_) return;
    // A dialog that comes back from under a stacked one was hidden: show it again.
    node()->SetActive(true);
    if (!anim) anim = GetComponent<Animator>();
    if (IsIdle()) {
        isShowing = true;
        if (Animator* a = anim.get()) a->SetTrigger("show");
        if (onDialogOpened) onDialogOpened(*this);
    }
    AdLayer::Get().ShowBanner();
}

void Dialog::Close() {
    if (!isShowing) return;
    isShowing = false;
    closing_ = true;
    DisableControls();
    Animator* a = anim.get();
    if (a != nullptr && a->IsInState("Idle") && hidingAnimation > 0.0f) {
        a->SetTrigger("hide");
        Timer::Schedule(this, hidingAnimation, [self = Handle<Dialog>(this)] {
            if (Dialog* d = self.get()) d->DoClose();
        });
    } else {
        DoClose();
    }
    AdLayer::Get().HideBanner();
}

void Dialog::DisableControls() {
    // A press during the hide clip would run a button's action a second time (a reward, a
    // purchase) or reach a dialog that is already going.
    for (Control* c : node()->GetComponentsInChildren<Control>(true))
        c->enabled = false;
}

void Dialog::DoClose() {
    if (closed_) return;
    closed_ = true;
    closing_ = true;
    // The handle keeps the object until the flush: Destroy only marks the node.
    if (onDialogClosed) onDialogClosed(*this);
    Destroy(node());
    if (onDialogCompleteClosed) onDialogCompleteClosed();
}

void Dialog::Hide() {
    // Back to idle before hiding: Show sets isShowing only from idle, and a dialog that returned
    // without it would ignore Close.
    if (Animator* a = anim.get()) a->Play("Idle");
    node()->SetActive(false);
    isShowing = false;
}

void YesNoDialog::OnYesClick() {
    // The callback runs first. If it replaces this dialog through REPLACE_CURRENT, isShowing is
    // already false and the Close below does nothing.
    if (onYesClick) onYesClick();
    Sound::PlayButton(Sound::Button::Default);
    Close();
}

void YesNoDialog::OnNoClick() {
    if (onNoClick) onNoClick();
    Sound::PlayButton(Sound::Button::Default);
    Close();
}

void OkDialog::OnOkClick() {
    Sound::PlayButton(Sound::Button::Default);
    if (onOkClick) onOkClick();
    Sound::PlayButton(Sound::Button::Default);
    Close();
}

void QuitGameDialog::Start() {
    Dialog::Start();
    // Takes the place of an onYesClick set before Start.
    onYesClick = [self = Handle<QuitGameDialog>(this)] {
        if (QuitGameDialog* d = self.get()) d->Quit();
    };
}

void QuitGameDialog::Quit() {
    if (const auto& quitApplication = GameRun::Current().part<UiHooks>().quitApplication)
        quitApplication();
}

DialogFrame MakeDialogFrame(const std::string& name, glm::vec2 panelSize, float titleY,
                            const std::string& title) {
    Node* root = Node::Create(name);
    root->SetActive(false);
    root->SetPosition({0.0f, 0.0f, -3.0f});
    root->AddComponent<Animator>();
    root->AddComponent<ShowHideAnimation>();
    Node* panel = Node::Create("panel", root);
    panel->AddComponent<SpriteRenderer>("ui/Panel", panelSize)->sortingOrder = Dialog::ORDER;
    // Presses on the panel between its buttons go nowhere.
    panel->AddComponent<Control>(panelSize)->order = Dialog::ORDER;
    Node* t = DialogText(root, "title", title, {0.0f, titleY}, 0.62f);
    t->GetComponent<TextRenderer>()->color = {1.0f, 0.86f, 0.35f, 1.0f};
    return {root, t};
}

void FitTextWidth(TextRenderer& text, float width) {
    // Text 4 wide in a width of 3 gets 3/4 of its font size. A width of zero or less changes
    // nothing, as the factor would be zero or negative.
    if (const float wide = text.PreferredWidth(); wide > width && width > 0.0f)
        text.fontSize *= width / wide;
}

void FitLabel(Button& button) {
    // A button 2.8 wide leaves 2.5 for its words.
    if (TextRenderer* label = button.label.get()) FitTextWidth(*label, button.size.x - LABEL_MARGIN);
}

Node* DialogText(Node* parent, const std::string& name, const std::string& words, glm::vec2 at,
                 float height) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({at, 0.0f});
    n->AddComponent<TextRenderer>(words, height)->sortingOrder = Dialog::ORDER + 2;
    return n;
}

}  // namespace orbrail
