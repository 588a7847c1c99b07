// The effects that act on every chain at once: the pause effect, the backward effect and
// the warning smoke at the hole. The per-frame side of pause and backward (which heads stand
// still or start rolling back) is the head step of Sphere::MyUpdate.
#include "chain/const.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "level/main_controller.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "ui/sound.h"
#include "ui/timer.h"

namespace orbrail {

namespace {

// The smoke shows while the front marble is nearer the hole than this, in world units
// along the path counted from the start waypoint of its segment.
constexpr float kSmokeDistance = 2.5f;
constexpr float kSmokeDepth = 0.4f;  // towards the viewer

}  // namespace

void SphereController::Pause() {
    isPausing = true;
    endPausedTime = Time::time + Const::PAUSE_TIME;
    // Each pause clears the flag PAUSE_TIME after itself, so a second pause moves the end
    // of spawning on but not the end of the standstill that the first one started.
    Timer::Schedule(MainController::instance.get(), Const::PAUSE_TIME, [] { isPausing = false; });
    Sound::Play(Sound::Others::Pause, kEffectVolume);
}

void SphereController::Backward(float time) {
    GameState::BeginBackwarding();
    Timer::Schedule(MainController::instance.get(), time, [] {
        if (const MainController* m = MainController::instance.get()) {
            for (const auto& h : m->sphereControllers) {
                if (SphereController* c = h.get()) c->EndBackwarding();
            }
        }
        GameState::EndBackwarding();
    });
    Sound::Play(Sound::Others::MoveBack, kEffectVolume);
}

void SphereController::EndBackwarding() {
    for (const auto& h : spheres) {
        Sphere* s = h.get();
        if (s != nullptr && s->isHeader() && s->isBackwarding) s->EndBackwarding();
    }
    if (Sphere* t = tracer_.get(); t != nullptr && t->isBackwarding) t->EndBackwarding();
}

void Sphere::EndBackwarding() {
    isBackwarding = false;
    SetSpeed(speedBeforeBackwarding);
    SetDirection(1);
}

void SphereController::IUpdateSmokeHole() {
    if (spheres.empty()) return;
    const Sphere* first = spheres.front().get();
    if (first == nullptr) return;
    const float d = first->GetDistanceToEnd();
    if (d >= kSmokeDistance) {
        if (Node* smoke = smokeHole.get()) {
            Destroy(smoke);
            smokeHole.Reset();
        }
        return;
    }
    const auto w = waypoints();
    if (smokeHole || w.empty()) return;
    smokeHole = Instantiate(MonoUtils::Get().smokeHolePrefab, w.back() - kSmokeDepth * kForward);
}

}  // namespace orbrail
