/*
 * Builds the pause menu and ties its visibility to the game-wide pause state. Build lays out the
 * node tree once; Show wires the yes and no actions, copies the audio settings into the switches
 * and schedules the hold. GameState's pause flag is shared with other panels such as the revive
 * offer, so the ways out here clear it themselves instead of leaving it to the base dialog. The
 * switches write straight back to Music and Sound through SaveSetting.
 */
#include "level/pause_dialog.h"

#include <string>

#include "chain/game_state.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/text_renderer.h"
#include "level/level_scene.h"
#include "ui/ad_layer.h"
#include "ui/back_key.h"
#include "ui/c_utils_scene.h"
#include "ui/music.h"
#include "ui/sound.h"
#include "ui/timer.h"
#include "ui/toast.h"

namespace orbrail {

namespace {
constexpr glm::vec2 PAUSE_PANEL{7.0f, 8.2f};
constexpr glm::vec2 PAUSE_BUTTON{4.6f, 0.95f};
constexpr float KEYS_Y = -2.95f;  // the legend's first line, under the switches
constexpr float KEYS_LINE_STEP = 0.36f;
constexpr float KEYS_TEXT_SIZE = 0.27f;
}  // namespace

// KEYS_LINES must grow with this list: an extra string does not compile, while a missing one
// leaves a null pointer that Build would pass on as text.
const char* const PauseDialog::KEYS_LEGEND[KEYS_LINES] = {"Keys: Left/Right aim, Up or Return fire",
                                                          "Space or Down swap, 1-5 boosters",
                                                          "Escape or P pause and go on"};

Node* PauseDialog::Build() {
    const DialogFrame frame = MakeDialogFrame("PauseDialog", PAUSE_PANEL, 3.3f, "Paused");
    Node* root = frame.root;
    auto* d = root->AddComponent<PauseDialog>();
    d->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;
    // Continue and Menu go through the yes/no actions, which Show assigns, whereas Replay calls
    // its own method directly.
    DialogButton<PauseDialog>(root, "pause.continue", "Continue", {0.0f, 2.0f}, PAUSE_BUTTON,
                              &YesNoDialog::OnNoClick);
    DialogButton<PauseDialog>(root, "pause.replay", "Replay", {0.0f, 0.8f}, PAUSE_BUTTON,
                              &PauseDialog::ReplayClick);
    DialogButton<PauseDialog>(root, "pause.menu", "Menu", {0.0f, -0.4f}, PAUSE_BUTTON,
                              &YesNoDialog::OnYesClick);
    const auto toggle = [root](const char* name, const char* on, const char* off, float x) {
        auto* t = MakeButton<Toggle>(root, name, on, {x, -2.1f}, {2.8f, 0.95f}, ORDER + 3, 0.38f);
        t->onWords = on;
        t->offWords = off;
        // Holds a handle rather than the node pointer, so a change that arrives after the dialog
        // is destroyed does nothing.
        t->onValueChanged = [h = root->handle()](bool) {
            if (Node* n = h.get())
                if (auto* p = n->GetComponent<PauseDialog>()) p->OnToggleChanged();
        };
        return t;
    };
    // The centres lie 3.1 apart and each switch is 2.8 wide, which leaves a gap of 0.3.
    d->music = toggle("pause.music", "Music on", "Music off", -1.55f);
    d->sound = toggle("pause.sound", "Sound on", "Sound off", 1.55f);
    // The keyboard's keys of play, in short lines under the switches.
    for (int i = 0; i < KEYS_LINES; ++i) {
        // The lines land at y -2.95, -3.31 and -3.67.
        Node* line =
            DialogText(root, "pause.keys." + std::to_string(i), KEYS_LEGEND[i],
                       {0.0f, KEYS_Y - KEYS_LINE_STEP * static_cast<float>(i)}, KEYS_TEXT_SIZE);
        auto* text = line->GetComponent<TextRenderer>();
        text->color = {0.85f, 0.9f, 1.0f, 0.9f};
        FitTextWidth(*text, PAUSE_PANEL.x - 0.8f);
    }
    return root;
}

void PauseDialog::Show() {
    Dialog::Show();
    const Handle<PauseDialog> self(this);
    onYesClick = [self] {
        if (PauseDialog* p = self.get()) p->MenuClick();
    };
    onNoClick = [self] {
        if (PauseDialog* p = self.get()) p->ContinueClick();
    };
    // Set without notifying: a notification would run OnToggleChanged, which plays the button
    // sound and saves both switches, so refreshing music first would store the sound switch's old
    // value.
    if (Toggle* m = music.get()) m->SetIsOnWithoutNotify(Music::IsEnabled());
    if (Toggle* s = sound.get()) s->SetIsOnWithoutNotify(Sound::IsEnabled());
    // Not when the dialog has been closed meanwhile (it may still be fading out).
    Timer::Schedule(this, PAUSE_DELAY, [self] {
        if (const PauseDialog* p = self.get(); p != nullptr && p->isShowing)
            GameState::SetPauseGame(true);
    });
}

void PauseDialog::Update() {
    Dialog::Update();
    // The isShowing test keeps P from closing the dialog a second time while it fades out.
    if (isShowing && Input::KeyDown("P") && !ScreenCoveredByPanel()) Close();
}

void PauseDialog::Close() {
    // Only a showing dialog lifts the hold; a repeated Close must not release a pause that another
    // panel has set since.
    if (isShowing) GameState::SetPauseGame(false);
    Dialog::Close();
}

void PauseDialog::SaveSetting() {
    if (const Toggle* m = music.get()) Music::SetEnabled(m->isOn(), true);
    if (const Toggle* s = sound.get()) Sound::SetEnabled(s->isOn());
}

void PauseDialog::MenuClick() {
    if (AdLayer::Get().IsInterstitialReady()) AdLayer::Get().ShowInterstitial();
    GameState::SetPauseGame(false);
    SaveSetting();
    if (Engine::Current().HasScene(CUtils::MAP_SCENE)) {
        CUtils::LoadScene(CUtils::MAP_SCENE, true);
    } else if (std::string error = level_scene::OpenLevel(0); !error.empty()) {
        // No map yet: the level starts again.
        Toast::ShowMessage(error, 3.0f);
    }
}

void PauseDialog::ContinueClick() {
    GameState::SetPauseGame(false);
    SaveSetting();
}

void PauseDialog::ReplayClick() {
    GameState::SetPauseGame(false);
    // OpenLevel reports failure through a non-empty text; the dialog closes either way, and the
    // toast tells the player why the level did not restart.
    if (std::string error = level_scene::OpenLevel(0); !error.empty())
        Toast::ShowMessage(error, 3.0f);
    Sound::PlayButton();
    Close();
}

void PauseDialog::CloseDialog() {
    GameState::SetPauseGame(false);
}

void PauseDialog::OnToggleChanged() {
    Sound::PlayButton();
    // Applied at once, so a switch also holds when the dialog closes another way.
    SaveSetting();
}

}  // namespace orbrail
