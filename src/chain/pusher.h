#pragma once

#include "chain/sphere.h"
#include "engine/animator.h"

namespace orbrail {

// The vehicle behind each wave. Instead of rolling it turns to face the waypoint ahead;
// its wheels run at its speed relative to the level speed, and their tread shows it: each
// frame the wheels' pictures step through the tread's frames ("marble/Wheel/0".."3").
class Pusher : public Sphere {
  public:
    Handle<Animator> anim1;
    Handle<Animator> anim2;
    // How far the tread has moved, in ribs, kept in [0, 1); written by Update.
    float wheelRibs = 0.0f;

    // Tread ribs passed per second at wheel speed 1 (the level speed), and the frames
    // drawn per rib.
    static constexpr float WHEEL_RIBS_PER_SECOND = 6.0f;
    static constexpr int WHEEL_FRAMES = 4;
    // The picture of the tread moved on by `ribs` (taken modulo 1).
    static const std::string& WheelPicture(float ribs);

    void Update() override;
    void UpdateRotation(float rollSpeed, const PathSpan& path) override;

  protected:
    void OnDirectionChanged() override;
};

}  // namespace orbrail
