/*
 * Animates the pusher's wheels and turns its body along the path. Update turns speed into tread
 * movement and picks the wheel picture through WheelPicture, while OnDirectionChanged tells the
 * wheel animators which way to run.
 */
#include "chain/pusher.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <string>

#include "chain/sphere_controller.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"

namespace orbrail {

void Pusher::Update() {
    const SphereController* c = controller();
    // A missing controller or a zero level speed falls back to 1, which keeps the division below
    // defined.
    const float level = c != nullptr && c->defaultSpeed != 0.0f ? c->defaultSpeed : 1.0f;
    const float wheelSpeed = (isPausing() ? 0.0f : speed) / level;
    // The tread runs back while the pusher rolls back.
    wheelRibs += (direction() == 1 ? 1.0f : -1.0f) * wheelSpeed * WHEEL_RIBS_PER_SECOND *
                 std::max(0.0f, Time::deltaTime());
    // Wraps in both directions: 1.2 becomes 0.2, and -0.05 becomes 0.95 when rolling back.
    wheelRibs -= std::floor(wheelRibs);
    const std::string& picture = WheelPicture(wheelRibs);
    for (const Handle<Animator>& handle : {anim1, anim2}) {
        Animator* a = handle.get();
        if (a == nullptr) continue;
        a->speed = wheelSpeed;
        if (auto* sprite = a->GetComponent<SpriteRenderer>(); sprite && sprite->sprite != picture)
            sprite->sprite = picture;
    }
}

const std::string& Pusher::WheelPicture(float ribs) {
    static const std::array<std::string, WHEEL_FRAMES> pictures = [] {
        std::array<std::string, WHEEL_FRAMES> names;
        for (int i = 0; i < WHEEL_FRAMES; ++i)
            names[static_cast<std::size_t>(i)] = "marble/Wheel/" + std::to_string(i);
        return names;
    }();
    ribs -= std::floor(ribs);
    // The cap matters when a tiny negative input rounds to exactly 1 after wrapping, which would
    // give index 4. A value of 0.95 gives 3.8, so picture 3.
    const int index =
        std::min(WHEEL_FRAMES - 1, static_cast<int>(ribs * static_cast<float>(WHEEL_FRAMES)));
    return pictures[static_cast<std::size_t>(index)];
}

void Pusher::UpdateRotation(float /*rollSpeed*/, const PathSpan& w) {
    // On the last waypoint there is nothing ahead to face, so the last rotation stays.
    if (pathIndex < 0 || pathIndex + 1 >= w.count()) return;
    const glm::vec3 d = w[pathIndex + 1] - position();
    // The picture's front is its +y side: a waypoint straight along +x has angle 0 and needs a
    // turn of -90 degrees.
    const float degrees = glm::degrees(std::atan2(d.y, d.x)) - 90.0f;
    node()->SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void Pusher::OnDirectionChanged() {
    const char* trigger = direction() == 1 ? "forward" : "backward";
    for (const char* wheel : {"Wheel1", "Wheel2"}) {
        if (Node* n = node()->FindChild(wheel)) {
            if (auto* anim = n->GetComponent<Animator>()) anim->SetTrigger(trigger);
        }
    }
}

}  // namespace orbrail
