#pragma once

#include "engine/behaviour.h"

namespace orbrail {

// The revive offer shown on the first loss of an attempt (its node is the level driver's
// ReviveDialog). This form has no prices or videos yet: Revive() puts the level back into
// play, Decline() goes on to the completion dialog with the fail sound.
class ReviveOffer : public Behaviour {
  public:
    void Revive();
    void Decline();
    bool IsShown() const;
};

}  // namespace orbrail
