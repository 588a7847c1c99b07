/*
 * Drops a bomb onto a point with a tween and turns its arrival into a blast. Fall starts the move,
 * whose completion calls Land; Land asks MarbleUnder for the closest eligible marble over all
 * paths. With a marble and its controller found, the blast goes to that controller, which does the
 * marking and the later group check; otherwise only the explosion is shown and heard.
 */
#include "chain/falling_bomb.h"

#include <glm/geometric.hpp>

#include "chain/chain_level.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/tween.h"

namespace orbrail {

void FallingBomb::Fall(glm::vec3 target, float seconds) {
    // The tween's callback holds a handle instead of `this`: if the bomb is gone by then, get()
    // gives null and no landing happens.
    const Handle<FallingBomb> self(this);
    Tween::MoveTo(*node(), target, seconds, TweenOptions().OnComplete([self] {
        if (FallingBomb* b = self.get()) b->Land();
    }));
}

Sphere* FallingBomb::MarbleUnder(glm::vec3 p) {
    const ChainLevel* level = ChainLevel::Find();
    if (level == nullptr) return nullptr;
    Sphere* best = nullptr;
    // Serves as both the limit and the best so far: a marble exactly 0.52 away still counts, and
    // of two equally near the later one wins.
    float bestDistance = REACH;
    for (const auto& h : level->paths) {
        const SphereController* c = h.get();
        if (c == nullptr) continue;
        for (const auto& sh : c->spheres) {
            Sphere* s = sh.get();
            if (s == nullptr || s->status != Sphere::Status::Moving ||
                s->type == Sphere::Type::Pusher) {
                continue;
            }
            const glm::vec3 q = s->position();
            // Depth is left out: offsets of 0.3 and 0.4 give 0.5, within reach whatever the z
            // values.
            const float d = glm::length(glm::vec2(q.x - p.x, q.y - p.y));
            if (d <= bestDistance) {
                bestDistance = d;
                best = s;
            }
        }
    }
    return best;
}

void FallingBomb::Land() {
    // Copied before the node is given up, since the search and the effect still need the place.
    const glm::vec3 at = node()->position();
    Destroy(node());
    Sphere* o = MarbleUnder(at);
    SphereController* c = o != nullptr ? o->controller() : nullptr;
    const MonoUtils& registry = MonoUtils::Get();
    if (c == nullptr) {
        Instantiate(registry.bombExplosion, at);
        ChainLevel::PlaySound(ChainSound::Explosion, VOLUME);
        return;
    }
    if (o->iceLayer > 0) o->BreakIce();
    Instantiate(registry.bombExplosion, o->position() - kForward);
    // The blast's group check closes a flight on the next frame, as for a fired bomb; the
    // landing opens one, so a marble the player has in flight keeps its own.
    GameState::BeginFlying();
    // Its zero-delay callback ends one Flying entry, so with a shot in the air {Normal, Flying,
    // Flying} goes back to {Normal, Flying}.
    c->OnBombTouchSphere(*o);
    ChainLevel::PlaySound(ChainSound::Explosion, VOLUME);
}

}  // namespace orbrail
