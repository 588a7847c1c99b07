#pragma once

#include "chain/sphere.h"

namespace orbrail {

// The tracer: runs the whole path once, ahead of the first wave, at its template's speed.
// It is in no controller list; its own per-frame step is the chain step.
class Trace : public Sphere {
  public:
    void Update() override { MyUpdate(); }
};

}  // namespace orbrail
