#pragma once

#include "engine/behaviour.h"

namespace orbrail {

// A spinning star decoration: turns its node about its own vertical axis every fixed step.
class StarControl : public Behaviour {
  public:
    float speed = 4.0f;  // degrees per fixed step
    void FixedUpdate() override;
};

}  // namespace orbrail
