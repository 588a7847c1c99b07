#include "level/bound.h"

#include "chain/game_state.h"
#include "chain/sphere.h"
#include "engine/collider.h"
#include "level/guide.h"
#include "level/guide_controller.h"

namespace orbrail {

void Bound::OnTriggerExit(const Collider& other) {
    Sphere* s = other.GetComponent<Sphere>();
    if (s == nullptr || !s->alive() || s->status != Sphere::Status::Flying) return;
    s->MyDestroy();
    GameState::EndFlying();
    // A shot that hit nothing is what the skip tip asks for.
    if (GuideController* g = GuideController::instance.get())
        g->Completed(Guide::Type::TipSkipBall);
}

}  // namespace orbrail
