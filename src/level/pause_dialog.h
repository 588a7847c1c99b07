#pragma once

#include "engine/controls.h"
#include "ui/dialog.h"

namespace orbrail {

class Node;

// The pause dialog (type Pause, a yes/no dialog): "pause.continue" (the no action),
// "pause.menu" (the yes action: back to the map, or the level again while the game has no
// map scene), "pause.replay", and the switches "pause.music" and "pause.sound", which
// switch what the audio plays at once and are stored. The game is held from 0.5 s after it
// shows; every way out lets it go on. Three lines under the switches ("pause.keys.0" ..
// "pause.keys.2") list the keyboard's keys of play.
class PauseDialog : public YesNoDialog {
  public:
    static constexpr float PAUSE_DELAY = 0.5f;
    static constexpr int KEYS_LINES = 3;
    static const char* const KEYS_LEGEND[KEYS_LINES];

    Handle<Toggle> music, sound;

    static Node* Build();

    void Show() override;
    void Close() override;
    // The back key and the keyboard's P close it and let the game go on.
    void Update() override;
    void MenuClick();
    void ContinueClick();
    void ReplayClick();
    void CloseDialog();
    void OnToggleChanged();
    void SaveSetting();
};

}  // namespace orbrail
