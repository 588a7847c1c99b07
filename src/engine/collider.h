#pragma once

#include <glm/vec2.hpp>

#include "engine/behaviour.h"

namespace orbrail {

// A trigger volume in the x-y plane. Overlaps between volumes are found after each fixed
// step (see TriggerSystem); a disabled volume, or one on an inactive node, overlaps nothing.
// The volume follows its node's world position and scale (x-y); rotation about z turns a
// box.
class Collider : public Behaviour {
  public:
    // Centre offset from the node, in the node's local units (scaled with it).
    glm::vec2 offset{0.0f};

    Collider();  // registers with the engine's trigger system
    ~Collider() override;
};

class CircleCollider final : public Collider {
  public:
    explicit CircleCollider(float r = 0.5f) : radius(r) {}
    float radius;  // local units; the world radius is scaled by max(|sx|, |sy|)
};

class BoxCollider final : public Collider {
  public:
    explicit BoxCollider(glm::vec2 s = glm::vec2(1.0f)) : size(s) {}
    glm::vec2 size;  // full width and height, local units
};

}  // namespace orbrail
