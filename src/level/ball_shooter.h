#pragma once

#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "platform/behaviour.h"
#include "platform/object.h"

namespace orbrail {

// The cannon. This is the part the chains need now: its aiming type, the direction the
// waiting marbles roll with, and its placement from the level definition.
class BallShooter : public Behaviour {
  public:
    using Type = ShooterType;

    static inline Handle<BallShooter> instance;

    Type type = Type::Rotate;
    // Unit direction the cannon points at; waiting and flying marbles roll with it.
    glm::vec3 currentDirection{0.0f, 1.0f, 0.0f};

    void Awake() override { instance = this; }

    // Takes the aiming type; a turning cannon's parent node moves to the level's cannon
    // position. Called once per path; repeating it changes nothing.
    void SetUp(const Attacks& attacks);
};

}  // namespace orbrail
