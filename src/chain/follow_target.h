#pragma once

#include <glm/vec3.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Node;

// Keeps its node at a target node's world position plus an offset (world units), so that
// an effect rides along with the marble it belongs to. When the target is gone the node
// stays where it was last put.
class FollowTarget : public Behaviour {
  public:
    Handle<Node> target;
    glm::vec3 offset{0.0f};

    // Starts following `to`, and moves there at once so the first frame is in place.
    void Follow(Node* to, glm::vec3 by);
    void Update() override;
};

}  // namespace orbrail
