#include "chain/shot_join.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <glm/geometric.hpp>

#include "chain/chain_level.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/node.h"
#include "engine/time.h"

namespace orbrail {

namespace {

// Critically damped smoothing of the joining slide: ω = 2 / smoothing time.
constexpr float kJoinOmega = 2.0f / Sphere::JOIN_TIME;
// Arc distance between the two neighbours of a joining marble at which its slide ends: the
// gap has opened to nearly two spacings.
constexpr float kJoinGapOpen = 1.014f;

// The angle in degrees between two vectors; 0 when either is (nearly) zero.
float JoinAngleDegrees(glm::vec3 a, glm::vec3 b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f)));
}

float JoinSquaredDistance(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// A segment's velocity along the path, towards the hole positive.
float PathVelocity(const Sphere& head) {
    return static_cast<float>(head.direction()) * head.speed;
}

// The gap between a joining marble's neighbours cannot open: the pushed part ahead does not
// move away from the part behind (the rear part is a wave boosted to replace its pusher, or
// the front part rolls back towards it), or the slide has gone on far longer than any
// opening takes. The slide then ends where it is, instead of leaving the marble joining
// while one part drives through the other.
bool GapCannotOpen(Sphere& follower, Sphere& leader, float elapsed) {
    constexpr float MAX_SLIDE_SECONDS = 1.0f;
    if (elapsed <= Sphere::JOIN_TIME) return false;
    if (elapsed > MAX_SLIDE_SECONDS) return true;
    return PathVelocity(*Sphere::GetHead(&leader)) <= PathVelocity(*Sphere::GetHead(&follower));
}

}  // namespace

bool ShotJoin::ChoosesAhead(glm::vec3 here, glm::vec3 direction, glm::vec3 ahead,
                            glm::vec3 behind) {
    const float dA = JoinSquaredDistance(here, ahead);
    const float dB = JoinSquaredDistance(here, behind);
    const float aA = JoinAngleDegrees(direction, ahead - here);
    const float aB = JoinAngleDegrees(direction, behind - here);
    if (dA < dB) return !(dA > dB / PLACE_BIAS && aB < aA / PLACE_BIAS);
    return dB > dA / PLACE_BIAS && aA < aB / PLACE_BIAS;
}

void ShotJoin::Begin(Sphere& shot, Sphere& o, SphereController& c) {
    ChainLevel::PlaySound(ChainSound::Hit, kEffectVolume);
    GameState::EndFlying();
    shot.status = Sphere::Status::Joining;
    GameState::BeginJoining();

    // The place ahead of o and the place behind it, along the path or, near an end of the
    // path, on the straight line through o.
    int unused = 0;
    std::optional<glm::vec3> ahead = shot.GetPosition(o, +1, Sphere::SPACING, unused);
    std::optional<glm::vec3> behind = shot.GetPosition(o, -1, Sphere::SPACING, unused);
    if (!ahead || !behind) {
        const glm::vec3 u = Unit(o.destination() - o.position());
        ahead = o.position() + Sphere::SPACING * u;
        behind = o.position() - Sphere::SPACING * u;
    }
    const bool placeAhead = ChoosesAhead(shot.position(), shot.flyingDirection, *ahead, *behind);

    int at = c.IndexOf(&o);
    if (placeAhead) {
        shot.join_.leader = o.leader();
        shot.join_.follower = &o;
    } else {
        shot.join_.leader = &o;
        shot.join_.follower = o.follower();
        ++at;
    }
    c.Insert(shot, at);
    PushHeadToJoin(shot);
    shot.join_.beganAt = Time::time();
    if (!shot.join_.leader && shot.join_.touchedPusher) shot.pendingReplacingPusher = true;
}

void ShotJoin::PushHeadToJoin(Sphere& shot) {
    Sphere* l = shot.join_.leader.get();
    if (l == nullptr) return;
    Sphere* h = Sphere::GetHead(l);
    shot.join_.headSpeedBeforePushing = h->speed;
    shot.join_.headBoostedBeforePushing = h->boosts_.replacingPusher;
    h->SetSpeedAtOnce(h->speed + Sphere::PUSH_SPEED);
    h->boosts_.pushing = true;
    l->OnCut();
}

void ShotJoin::Slide(Sphere& shot) {
    Sphere* f = shot.join_.follower.get();
    Sphere* l = shot.join_.leader.get();
    std::optional<glm::vec3> target;
    int index = shot.pathIndex;
    if (f != nullptr) {
        target = shot.GetPosition(*f, f->direction(), Sphere::SPACING, index);
    } else if (l != nullptr) {
        target = shot.GetPosition(*l, -l->direction(), Sphere::RADIUS, index);
    }
    if (!target) {
        // No room next to its neighbours (too near an end of the path): the marble is lost.
        // The push it started is taken back, so the front part does not keep racing ahead.
        if (l != nullptr) {
            Sphere* h = Sphere::GetHead(l);
            if (h->boosts_.pushing) {
                h->boosts_.pushing = false;
                h->SetSpeed(std::max(h->speed - Sphere::PUSH_SPEED, 0.0f));
            }
        }
        shot.MyDestroy();
        GameState::EndJoining();
        return;
    }
    shot.pathIndex = index;

    const float dt = Time::deltaTime();
    const float x = kJoinOmega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 old = shot.position();
    const glm::vec3 change = old - *target;
    const glm::vec3 k = (shot.join_.velocity + kJoinOmega * change) * dt;
    shot.join_.velocity = (shot.join_.velocity - kJoinOmega * k) * e;
    glm::vec3 next = *target + (change + k) * e;
    if (glm::dot(*target - old, next - *target) > 0.0f) {  // overshot the target
        next = *target;
        shot.join_.velocity = glm::vec3(0.0f);
    }
    shot.SetPosition(next);

    const float elapsed = Time::time() - shot.join_.beganAt;
    const bool done = (f == nullptr && elapsed > Sphere::JOIN_TIME) ||
                      (l == nullptr && elapsed > Sphere::JOIN_TIME) ||
                      (f != nullptr && l != nullptr &&
                       (Sphere::GetDistance(*f, *l) > kJoinGapOpen || GapCannotOpen(*f, *l, elapsed)));
    if (done) EndSlide(shot, *target);
}

void ShotJoin::EndSlide(Sphere& shot, glm::vec3 target) {
    Sphere* f = shot.join_.follower.get();
    Sphere* l = shot.join_.leader.get();
    shot.SetLeader(l);
    if (l == nullptr) {
        // The new head of the rear part, with its speed and ramp.
        shot.SetPosition(target);
        if (f != nullptr) {
            // What belongs to the head goes with the head: a pusher replacement's boost (and
            // its pending end) and a push under way, so they end on the marble that carries
            // them.
            shot.boosts_.replacingPusher = std::exchange(f->boosts_.replacingPusher, false);
            shot.boosts_.pendingEndReplacingPusher =
                std::exchange(f->boosts_.pendingEndReplacingPusher, false);
            shot.boosts_.pushing = std::exchange(f->boosts_.pushing, false);
            shot.tweeningTo = f->tweeningTo;
            shot.SetSpeed(f->speed);
        }
    } else {
        // The front part drops its push and takes the rear part's speed (0 without one).
        // It goes on towards the hole, so never below standing still.
        float v = std::max(l->speed - Sphere::PUSH_SPEED + (f != nullptr ? f->speed : 0.0f) -
                               shot.join_.headSpeedBeforePushing,
                           0.0f);
        // A shot that landed inside a segment rolling back: the joined segment goes on
        // rolling back with the rear part, rather than turning to the hole at its speed.
        const bool rollingBack = f != nullptr && f->direction() == -1 &&
                                 Sphere::GetHead(l)->direction() == -1;
        if (rollingBack) v = f->speed;
        // A rear part boosted to replace its pusher has reached the part ahead: the
        // replacement ends here, and its boost is not handed to the joined segment.
        if (f != nullptr && (f->boosts_.replacingPusher || f->boosts_.pendingEndReplacingPusher)) {
            f->boosts_.replacingPusher = false;
            f->boosts_.pendingEndReplacingPusher = false;
            GameState::EndReplacingPusher();
            v = std::max(v - Sphere::REPLACE_SPEED, 0.0f);
        }
        for (Sphere* x = Sphere::GetHead(&shot); x != nullptr; x = x->follower()) {
            if (f != nullptr) x->tweeningTo = f->tweeningTo;
            x->SetDirection(rollingBack ? -1 : 1);
            if (x->isHeader()) {
                // A head boosted before the push loses its boost with the saved speed: the
                // replacement ends here, or the removal of a marble of the joined segment
                // would later take the boost off a speed that no longer holds it.
                if (x->boosts_.replacingPusher && shot.join_.headBoostedBeforePushing) {
                    x->boosts_.replacingPusher = false;
                    GameState::EndReplacingPusher();
                }
                if (x->boosts_.pendingEndReplacingPusher) {
                    x->boosts_.pendingEndReplacingPusher = false;
                    GameState::EndReplacingPusher();
                    // When the head was already boosted as the push began, the speed saved
                    // before the push held the boost and v has lost it already: taking it
                    // off again would send the segment backwards. A chain that goes on
                    // towards the hole never runs below standing still.
                    v = std::max(v - Sphere::REPLACE_SPEED, 0.0f);
                }
                x->boosts_.pushing = false;
                x->SetSpeed(v);
            } else {
                x->SetSpeedAtOnce(v);
            }
        }
    }
    // The flag is spent with the slide either way: a marble that took a leader while
    // joining keeps no stale flag, which its removal would take for a replacement boost.
    if (shot.pendingReplacingPusher) {
        shot.pendingReplacingPusher = false;
        Sphere* ahead = shot.GetNext();
        if (l == nullptr && ahead != nullptr && ahead->type == Sphere::Type::Pusher) {
            shot.BeginReplacingPusher(*ahead);
        }
    }
    if (SphereController* c = shot.controller()) c->lateUpdateSpheres.emplace_back(&shot);
}

void ShotJoin::Settle(Sphere& shot) {
    if (shot.status != Sphere::Status::Joining) return;
    shot.status = Sphere::Status::Moving;
    if (Sphere* f = shot.join_.follower.get()) f->SetLeader(&shot);
    GameState::EndJoining();
    SphereController* c = shot.controller();
    if (c != nullptr) {
        shot.node()->SetParent(c->node());
        if (Node* s = shot.shadow.get()) s->SetParent(c->node());
    }
    for (Sphere* x = shot.follower(); x != nullptr; x = x->follower())
        x->SetSpeedAtOnce(shot.speed);
    if (c != nullptr) c->OnListSpheresChanged(shot, 3);
}

void ShotJoin::Touch(Sphere& shot, Sphere& o) {
    const bool noLeader = !shot.join_.leader;
    const bool noFollower = !shot.join_.follower;
    SphereController* c = shot.controller();
    if ((!noLeader && !noFollower) || c == nullptr) return;
    const int i = c->IndexOf(&shot);
    if (noLeader && i > 0 && c->At(i - 1) == &o) {
        if (o.type == Sphere::Type::Pusher) {
            shot.pendingReplacingPusher = true;
        } else {
            shot.join_.leader = &o;
            PushHeadToJoin(shot);
        }
        return;
    }
    if (noFollower && i >= 0 && c->At(i + 1) == &o) shot.join_.follower = &o;
}

}  // namespace orbrail
