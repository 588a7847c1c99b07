#pragma once

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

// The back key's rule outside a level: when it went down this frame and no dialog shows,
// the quit dialog opens (replacing nothing, as none shows); with a dialog open the dialog
// manager closes that one instead. Returns whether the quit dialog was asked for.
bool OfferQuitOnBackKey();

// The first scene's behaviour: sets the frame rate to 60, switches the value cipher on and
// answers the back key with the quit dialog.
class FirstSceneController : public Behaviour {
  public:
    static inline Instance<FirstSceneController> instance;

    void Awake() override;
    void Update() override;
};

// Placed where the back key should offer to quit (the map): the same back-key rule. (The
// social network's launch report belongs to the online services.)
class Exitgame : public Behaviour {
  public:
    static inline Instance<Exitgame> instance;

    void Awake() override { instance = this; }
    void Update() override;
};

}  // namespace orbrail
