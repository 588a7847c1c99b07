/*
 * Copies the target's position plus the offset to its own node, once in Follow and again on each
 * update, leaving rotation and scale alone.
 */
#include "chain/follow_target.h"

#include "engine/node.h"

namespace orbrail {

void FollowTarget::Follow(Node* to, glm::vec3 by) {
    target = to;
    offset = by;
    Update();
}

void FollowTarget::Update() {
    if (const Node* t = target.get()) node()->SetPosition(t->position() + offset);
}

}  // namespace orbrail
