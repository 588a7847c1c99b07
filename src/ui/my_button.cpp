/*
 * Connects button clicks and keys to sounds, scene changes, dialogs and settings. MyButton::Start
 * hooks the virtual OnButtonClick into the Button, and the overrides call their base first, so the
 * click sound comes before the action. The toggles build on this: TButton flips isOn, then the
 * subclass stores the new value. CButton takes no part in clicks and changes its look when told
 * to.
 */
#include "ui/my_button.h"

#include "engine/controls.h"
#include "engine/input.h"
#include "engine/node.h"
#include "ui/c_utils_scene.h"
#include "ui/music.h"
#include "ui/sound.h"
#include "ui/ui_hooks.h"

namespace orbrail {

bool NoDialogShowing() {
    const DialogController* d = DialogController::instance.get();
    return d == nullptr || !d->IsDialogShowing();
}

void MyButton::Start() {
    Button* b = GetComponent<Button>();
    button = b;
    if (b == nullptr) return;
    // The handler already on the button is moved into the new one and runs first. The handle is
    // resolved after it, so a behaviour that is gone by then, even through that handler, is
    // skipped.
    b->onClick = [before = std::move(b->onClick), self = Handle<MyButton>(this)] {
        if (before) before();
        if (MyButton* m = self.get()) m->OnButtonClick();
    };
}

void MyButton::OnButtonClick() {
    Sound::PlayButton(Sound::Button::Default);
}

void ButtonGotoScene::Update() {
    // The key goes through OnButtonClick, so it gives the same sound and advert as a click.
    if (useKeyCode && Input::KeyDown(keyCode) && NoDialogShowing()) OnButtonClick();
}

void ButtonGotoScene::OnButtonClick() {
    MyButton::OnButtonClick();
    if (const auto& show = GameRun::Current().part<UiHooks>().showInterstitialIfReady) show();
    CUtils::LoadScene(sceneIndex, useScreenFader);
}

void ButtonPlay::OnButtonClick() {
    MyButton::OnButtonClick();
    CUtils::LoadScene(gotoIndex, useScreenFader);
}

void ButtonReplay::OnButtonClick() {
    MyButton::OnButtonClick();
    DialogController* dialogs = DialogController::instance.get();
    // Without a dialog manager there is nobody to ask, so the scene replays at once even when
    // confirmation is wanted.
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
    CUtils::ReloadScene(useScreenFader);
}

void ButtonOpenDialog::OnButtonClick() {
    MyButton::OnButtonClick();
    if (DialogController* d = DialogController::instance.get()) d->ShowDialog(dialogType, dialogShow);
}

// isOn already holds the new value when this returns; the music and sound switches rely on that
// when they store it.
void TButton::OnButtonClick() {
    MyButton::OnButtonClick();
    isOn = !isOn;
    UpdateImage();
}

void TButton::UpdateImage() {
    Button* b = button.get();
    if (b == nullptr) return;
    b->picture = isOn ? on : off;
    b->UpdateLook();
    if (TextRenderer* l = b->label.get()) {
        const std::string& words = isOn ? onWords : offWords;
        if (!words.empty()) l->text = words;
    }
}

void ButtonMusicToggle::Start() {
    // The base Start must come first: it finds the Button, without which UpdateImage does nothing.
    TButton::Start();
    isOn = Music::IsEnabled();
    UpdateImage();
}

void ButtonMusicToggle::OnButtonClick() {
    TButton::OnButtonClick();
    Music::SetEnabled(isOn, true);
    Sound::PlayButton(Sound::Button::Default);
}

void ButtonSoundToggle::Start() {
    TButton::Start();
    isOn = Sound::IsEnabled();
    UpdateImage();
}

// When switching on, the base call's sound comes while sounds are still off, so the one after
// SetEnabled is heard.
void ButtonSoundToggle::OnButtonClick() {
    TButton::OnButtonClick();
    Sound::SetEnabled(isOn);
    // Muted when sounds were just switched off.
    Sound::PlayButton(Sound::Button::Default);
}

void GotoScene::Update() {
    if (useKeyCode && Input::KeyDown(keyCode) && NoDialogShowing()) LoadScene();
}

void GotoScene::LoadScene() {
    CUtils::LoadScene(sceneIndex, useScreenFader);
}

void CButton::SetActiveSprite(bool active) {
    isActive_ = active;
    if (Button* b = button.get()) b->SetInteractable(active);
    if (TextRenderer* t = buttonText.get()) t->color = active ? activeTextColor : inActiveTextColor;
    const auto& sprites = active ? activeSprites : inactiveSprites;
    // Stops at the shorter list: with three images and two sprites, the third image keeps its
    // picture.
    for (std::size_t i = 0; i < images.size() && i < sprites.size(); ++i) {
        if (SpriteRenderer* image = images[i].get()) image->sprite = sprites[i];
    }
}

void CButton::SetText(const std::string& text) {
    if (TextRenderer* t = buttonText.get()) t->text = text;
}

}  // namespace orbrail
