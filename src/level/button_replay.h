#pragma once

#include "engine/behaviour.h"

namespace orbrail {

// A replay button's action: plays the click, then reloads the level scene, after the
// question "Do you want to replay the game ?" stacked over the current dialog when
// showConfirmDialog is set.
class ButtonReplay : public Behaviour {
  public:
    bool showConfirmDialog = false;
    bool useScreenFader = true;

    void OnButtonClick();
    void Replay();
};

}  // namespace orbrail
