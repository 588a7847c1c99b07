#include "level/ball_shooter.h"

#include "platform/node.h"

namespace orbrail {

void BallShooter::SetUp(const Attacks& attacks) {
    type = attacks.shooterType;
    if (type == Type::Rotate && attacks.cannonPosition) {
        Node* holder = node()->parent() != nullptr ? node()->parent() : node();
        holder->SetPosition(*attacks.cannonPosition);
    }
}

}  // namespace orbrail
