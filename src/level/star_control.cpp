/*
 * Turns its node a little each fixed step; at 4 degrees, 90 steps make a full turn.
 */
#include "level/star_control.h"

#include "engine/node.h"

namespace orbrail {

void StarControl::FixedUpdate() {
    node()->Rotate({0.0f, speed, 0.0f}, false);
}

}  // namespace orbrail
