/*
 * Works out the bend of a trail and runs the routine that sends its particles along the waypoints,
 * one after another.
 */
#include "level/spawn_and_move_objects.h"

#include <glm/geometric.hpp>

#include "chain/path_geometry.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "level/on_complete.h"

namespace orbrail {

// From (0, 0) to (4, 0) with delta 0.5 the result is (2, 0.5): a positive delta lies to the left
// of the direction of travel.
glm::vec3 GetMiddlePoint(glm::vec3 begin, glm::vec3 end, float delta) {
    const glm::vec3 mid = (begin + end) * 0.5f;
    const glm::vec3 d = end - begin;
    return mid + Unit(glm::vec3(-d.y, d.x, 0.0f)) * delta;
}

// From (0, 2) to (4, 2) the choices are (2, 2.5) and (2, 1.5); the second is nearer the origin and
// wins.
glm::vec3 TrailMiddle(glm::vec3 begin, glm::vec3 end) {
    const glm::vec3 plus = GetMiddlePoint(begin, end, 0.5f);
    const glm::vec3 minus = GetMiddlePoint(begin, end, -0.5f);
    return glm::length(plus) < glm::length(minus) ? plus : minus;
}

Routine SpawnAndMoveObjects::DoTask() {
    if (waypoints.empty()) {
        // The anchor positions are stored in waypoints, so a later run reuses them and does not
        // read the anchors again.
        for (const auto& anchor : path)
            if (Node* n = anchor.get()) waypoints.push_back(n->position());
    }
    // The trail keeps the waypoints it started with; a later trail may set new ones.
    const std::vector<glm::vec3> points = waypoints;
    if (points.empty()) co_return;
    for (int i = 0; i < quality; ++i) {
        Node* p = Instantiate(particle, points.front());
        Handle<Node> h = p;
        Tween::MoveAlong(*p, points, tweenArgs.speed,
                         TweenOptions().Ease(tweenArgs.easeType).OnComplete([h] {
                             // The particle may have been destroyed before its tween completes.
                             if (Node* n = h.get()) {
                                 if (auto* c = n->GetComponent<OnComplete>()) {
                                     c->OnMoveComplete();
                                 } else {
                                     Destroy(n);
                                 }
                             }
                         }));
        co_await Wait(gapTime);
    }
}

}  // namespace orbrail
