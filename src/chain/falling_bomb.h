#pragma once

#include <glm/vec3.hpp>

#include "engine/behaviour.h"

namespace orbrail {

class Sphere;

// One bomb of the rain of bombs. It falls onto a point of a chain and lands there as a bomb
// shot would hit the chain marble under it: that marble loses a layer of ice, and the
// bomb's blast marks it and up to two marbles on each side for the group check.
class FallingBomb : public Behaviour {
  public:
    // A landing finds the marble it falls on within this distance of its landing point,
    // world units in the play plane (two marble radii: the two would touch).
    static constexpr float REACH = 0.52f;
    static constexpr float VOLUME = 0.5f;

    // Falls from where it stands onto `target` in `seconds`, then lands.
    void Fall(glm::vec3 target, float seconds);
    // The landing: the blast on the nearest chain marble in reach (not a pusher, which shots
    // pass through), or an explosion on empty ground. The bomb is gone afterwards.
    void Land();

    // The chain marble a landing at `p` acts on, or null.
    static Sphere* MarbleUnder(glm::vec3 p);
};

}  // namespace orbrail
