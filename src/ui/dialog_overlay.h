#pragma once

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"

namespace orbrail {

class DialogController;
class Node;

// The dimming image behind the dialogs (and the backdrop that keeps presses from the board):
// on from the first dialog brought to the front until the last one has closed, and off when
// a new scene has been loaded.
class DialogOverlay : public Behaviour {
  public:
    static constexpr int ORDER = 290;  // under the dialogs, over the board and its labels

    Handle<Node> overlay;  // the dim image; made under this node when left empty

    // The overlay of the scene's dialog controller, hidden.
    static DialogOverlay* Create();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool IsOn() const;

  private:
    void SetOn(bool on);
    Handle<DialogController> controller_;
    Event<>::Token opened_, closed_;
    Event<int>::Token loaded_;
};

}  // namespace orbrail
