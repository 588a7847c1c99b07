#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "ui/dialog_controller.h"

namespace orbrail {

class Button;
class SpriteRenderer;
class TextRenderer;

// The behaviours of the game's buttons. Each finds the Button on its node before its first
// frame and adds its OnButtonClick to the button's click; every click plays the button sound.
class MyButton : public Behaviour {
  public:
    Handle<Button> button;

    void Start() override;
    virtual void OnButtonClick();
};

// Goes to a scene (after an interstitial when one is ready); with `useKeyCode` its key does
// the same while no dialog shows.
class ButtonGotoScene : public MyButton {
  public:
    int sceneIndex = 0;
    bool useScreenFader = true;
    bool useKeyCode = false;
    std::string keyCode = "Escape";

    // Shows an interstitial advert when one is ready: UiHooks::showInterstitialIfReady.

    void Update() override;
    void OnButtonClick() override;
};

// The play button: the map by default.
class ButtonPlay : public MyButton {
  public:
    int gotoIndex = 1;
    bool useScreenFader = true;
    void OnButtonClick() override;
};

// Plays the active scene again; with showConfirmDialog only after "Do you want to replay
// the game ?" (a yes/no dialog stacked over the current one) is answered yes.
class ButtonReplay : public MyButton {
  public:
    bool showConfirmDialog = false;
    bool useScreenFader = true;
    void OnButtonClick() override;
    void Replay();
};

class ButtonOpenDialog : public MyButton {
  public:
    DialogType dialogType = DialogType::Ok;
    DialogShow dialogShow = DialogShow::REPLACE_CURRENT;
    void OnButtonClick() override;
};

// A button that flips between two pictures: `on` while isOn, else `off`.
class TButton : public MyButton {
  public:
    bool isOn = true;
    std::string on = "ui/Button";
    std::string off = "ui/ButtonOff";
    // Words for the two states; empty keeps the label's words.
    std::string onWords, offWords;

    void OnButtonClick() override;
    // Shows the picture (and words) of isOn.
    void UpdateImage();
};

// The music switch: on while music is enabled; a click applies the new value at once.
class ButtonMusicToggle : public TButton {
  public:
    void Start() override;
    void OnButtonClick() override;
};

// The sound switch: on while sounds are enabled; a click applies the new value at once.
class ButtonSoundToggle : public TButton {
  public:
    void Start() override;
    void OnButtonClick() override;
};

// A scene change without a button (optionally on a key while no dialog shows).
class GotoScene : public Behaviour {
  public:
    int sceneIndex = 0;
    bool useScreenFader = true;
    bool useKeyCode = false;
    std::string keyCode = "Escape";

    void Update() override;
    virtual void LoadScene();
};

// A button with an active look (pressable) and an inactive one (not pressable): each image
// takes the sprite of its index, the text the colour.
class CButton : public Behaviour {
  public:
    std::vector<Handle<SpriteRenderer>> images;
    std::vector<std::string> activeSprites, inactiveSprites;
    glm::vec4 activeTextColor{1.0f}, inActiveTextColor{0.75f, 0.77f, 0.82f, 1.0f};
    Handle<Button> button;
    Handle<TextRenderer> buttonText;

    void SetActiveSprite(bool active);
    void SetText(const std::string& text);
    bool IsActive() const { return isActive_; }

  private:
    bool isActive_ = true;
};

// Whether no dialog shows (no dialog manager counts as none).
bool NoDialogShowing();

}  // namespace orbrail
