#include "engine/collider.h"

#include "engine/engine.h"

namespace orbrail {

// Registration happens when the engine attaches the component (Engine::Register).
Collider::Collider() = default;

Collider::~Collider() {
    engine().triggers().Unregister(this);
}

}  // namespace orbrail
