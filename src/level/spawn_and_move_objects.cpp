#include "level/spawn_and_move_objects.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "level/on_complete.h"

namespace orbrail {

Routine SpawnAndMoveObjects::DoTask() {
    if (waypoints.empty()) {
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
