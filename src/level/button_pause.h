#pragma once

#include "engine/behaviour.h"

namespace orbrail {

class Node;

// The pause button in the board's top left corner: while the level plays, a press plays
// the button click and pauses the level (the pause dialog, replacing any other).
class ButtonPause : public Behaviour {
  public:
    // World place and size of the button; drawn above the score bar (order 50).
    static constexpr float X = -3.85f, Y = 7.45f, WIDTH = 0.8f, HEIGHT = 0.72f;
    static constexpr int ORDER = 60;

    // Makes the button node (control name "level.pause") with this behaviour.
    static ButtonPause* Create();

    void OnButtonClick();
};

}  // namespace orbrail
