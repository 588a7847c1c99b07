#pragma once

#include "engine/behaviour.h"

namespace orbrail {

// The frame of the play area (a box trigger on the same node): a fired marble that leaves
// it is destroyed and its flight closed. Other nodes leaving are ignored.
class Bound : public Behaviour {
  public:
    void OnTriggerExit(const Collider& other) override;
};

}  // namespace orbrail
