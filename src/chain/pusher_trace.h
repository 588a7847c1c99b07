#pragma once

#include "chain/sphere.h"
#include "engine/animator.h"

namespace orbrail {

// The vehicle behind each wave. Instead of rolling it turns to face the waypoint ahead;
// its wheels run at its speed relative to the level speed.
class Pusher : public Sphere {
  public:
    Handle<Animator> anim1;
    Handle<Animator> anim2;

    void Update() override;
    void UpdateRotation(float rollSpeed) override;

  protected:
    void OnDirectionChanged() override;
};

// The tracer: runs the whole path once, ahead of the first wave, at its template's speed.
// It is in no controller list; its own per-frame step is the chain step.
class Trace : public Sphere {
  public:
    void Update() override { MyUpdate(); }
};

}  // namespace orbrail
