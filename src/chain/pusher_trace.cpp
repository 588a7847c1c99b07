/*
 * Sets wheel animation speed, heading and direction triggers for the pusher. Speed is taken
 * relative to the controller's defaultSpeed, and heading comes from the waypoint after pathIndex.
 */
#include "chain/pusher_trace.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "chain/sphere_controller.h"
#include "engine/node.h"

namespace orbrail {

void Pusher::Update() {
    const SphereController* c = controller.get();
    const float level = c != nullptr && c->defaultSpeed != 0.0f ? c->defaultSpeed : 1.0f;
    // Pausing stops the wheels while speed keeps its value; at speed 3 and level 2 they run at
    // 1.5.
    const float wheelSpeed = (isPausing ? 0.0f : speed) / level;
    if (Animator* a = anim1.get()) a->speed = wheelSpeed;
    if (Animator* a = anim2.get()) a->speed = wheelSpeed;
}

void Pusher::UpdateRotation(float /*rollSpeed*/) {
    const auto w = waypoints();
    // On the last waypoint nothing lies ahead, so the previous rotation stays.
    if (pathIndex < 0 || pathIndex + 1 >= static_cast<int>(w.size())) return;
    const glm::vec3 d = w[static_cast<std::size_t>(pathIndex + 1)] - position();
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
