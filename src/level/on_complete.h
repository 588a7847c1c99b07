#pragma once

#include "engine/behaviour.h"

namespace orbrail {

// On a trail particle: its arrival destroys it.
class OnComplete : public Behaviour {
  public:
    void OnMoveComplete();
};

}  // namespace orbrail
