// Shot insertion and matching on the marble: the overlap rules, the hit with its choice of
// place, the joining slide and its settle step, the catch-up of two segments, the runs that
// make a group. The special marbles' operations are in marble_rules.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "level/item.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "ui/sound.h"
#include "ui/timer.h"

namespace orbrail {

namespace {

// Critically damped smoothing of the joining slide: ω = 2 / smoothing time.
constexpr float kJoinOmega = 2.0f / Sphere::JOIN_TIME;
// Arc distance between the two neighbours of a joining marble at which its slide ends: the
// gap has opened to nearly two spacings.
constexpr float kJoinGapOpen = 1.014f;
// The farther of the two candidate places wins when the nearer is less than this much
// nearer (squared distances) and the farther lies this much more in the line of flight.
constexpr float kPlaceBias = 1.5f;

// The angle in degrees between two vectors; 0 when either is (nearly) zero.
float AngleDegrees(glm::vec3 a, glm::vec3 b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f)));
}

float SquaredDistance(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// Keeps the first place of every marble: a run read from both sides of a joker may reach
// the same marbles twice (two jokers side by side), and a group explodes each marble once.
void DropRepeats(std::vector<Sphere*>& group) {
    std::vector<Sphere*> seen;
    seen.reserve(group.size());
    for (Sphere* s : group) {
        if (std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
    }
    group = std::move(seen);
}

}  // namespace

void Sphere::OnTriggerEnter(const Collider& other) {
    Node* on = other.node();
    if (on == nullptr || status == Status::Destroyed) return;
    Debug::Log("Sphere: OnTriggerEnter: " + on->tag + " " + on->name);
    if (on->tag == "Item") {
        // The item reacts first, so a touched item's effect always happens: it uses this
        // marble up and ends its flight itself, and this rule then finds it no longer flying.
        if (status == Status::Flying) {
            if (Item* item = on->GetComponent<Item>()) item->Collect(*this);
        }
        if (status == Status::Flying) {
            GameState::EndFlying();
            if (Node* s = shadow.get()) Destroy(s);
            shadow.Reset();
            Explode();
        }
        return;
    }
    if (on->tag != "Sphere") return;
    Sphere* o = on->GetComponent<Sphere>();
    if (o == nullptr || o == this) return;
    if (status == Status::Flying && o->status == Status::Moving) {
        Hit(*o);
    } else if (status == Status::Moving && isHeader() && o->status == Status::Moving &&
               o == GetNext()) {
        CatchUp(*o);
    } else if (status == Status::Joining) {
        TouchWhileJoining(*o);
    }
}

void Sphere::OnTriggerExit(const Collider& other) {
    if (status != Status::Flying || other.node() == nullptr) return;
    const Sphere* o = other.node()->GetComponent<Sphere>();
    if (o != nullptr && o->type == Type::Pusher && touchedPusher.get() == o) touchedPusher.Reset();
}

void Sphere::Hit(Sphere& o) {
    SphereController* c = o.controller.get();
    // Only marbles of a controller's list have a place to join at. The tracer runs the path
    // in no list (and its template carries no trigger volume): a shot passes through it.
    if (c == nullptr || c->IndexOf(&o) < 0) return;
    controller = c;
    if (o.iceLayer > 0) o.BreakIce();
    if (o.type == Type::Pusher) {
        touchedPusher = &o;  // shots pass through pushers
        return;
    }
    if (type == Type::Color) {
        LandColor(o);
        return;
    }
    if (type == Type::Bomb) {
        LandBomb(o);
        return;
    }
    Sound::Play(Sound::Others::Hit, kEffectVolume);
    GameState::EndFlying();
    status = Status::Joining;
    GameState::BeginJoining();

    // The place ahead of o and the place behind it, along the path or, near an end of the
    // path, on the straight line through o.
    int unused = 0;
    std::optional<glm::vec3> ahead = GetPosition(o, +1, SPACING, unused);
    std::optional<glm::vec3> behind = GetPosition(o, -1, SPACING, unused);
    if (!ahead || !behind) {
        const glm::vec3 u = Unit(o.destination() - o.position());
        ahead = o.position() + SPACING * u;
        behind = o.position() - SPACING * u;
    }
    const glm::vec3 here = position();
    const float dA = SquaredDistance(here, *ahead);
    const float dB = SquaredDistance(here, *behind);
    const float aA = AngleDegrees(flyingDirection, *ahead - here);
    const float aB = AngleDegrees(flyingDirection, *behind - here);
    bool placeAhead;
    if (dA < dB) {
        placeAhead = !(dA > dB / kPlaceBias && aB < aA / kPlaceBias);
    } else {
        placeAhead = dB > dA / kPlaceBias && aA < aB / kPlaceBias;
    }

    int at = c->IndexOf(&o);
    if (placeAhead) {
        jointLeader = o.leader();
        jointFollower = &o;
    } else {
        jointLeader = &o;
        jointFollower = o.follower();
        ++at;
    }
    c->Insert(*this, at);
    PushHeadToJoin();
    beginJointTime = Time::time;
    if (!jointLeader && touchedPusher) pendingReplacingPusher = true;
}

void Sphere::PushHeadToJoin() {
    Sphere* l = jointLeader.get();
    if (l == nullptr) return;
    Sphere* h = GetHead(l);
    speedBeforePushing = h->speed;
    h->SetSpeedAtOnce(h->speed + PUSH_SPEED);
    h->pushing = true;
    l->OnCut();
}

void Sphere::JoiningSlide() {
    Sphere* f = jointFollower.get();
    Sphere* l = jointLeader.get();
    std::optional<glm::vec3> target;
    int index = pathIndex;
    if (f != nullptr) {
        target = GetPosition(*f, f->direction(), SPACING, index);
    } else if (l != nullptr) {
        target = GetPosition(*l, -l->direction(), RADIUS, index);
    }
    if (!target) {
        // No room next to its neighbours (too near an end of the path): the marble is lost.
        // The push it started is taken back, so the front part does not keep racing ahead.
        if (l != nullptr) {
            Sphere* h = GetHead(l);
            if (h->pushing) {
                h->pushing = false;
                h->SetSpeed(h->speed - PUSH_SPEED);
            }
        }
        MyDestroy();
        GameState::EndJoining();
        return;
    }
    pathIndex = index;

    const float dt = Time::deltaTime;
    const float x = kJoinOmega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 old = position();
    const glm::vec3 change = old - *target;
    const glm::vec3 k = (velocity + kJoinOmega * change) * dt;
    velocity = (velocity - kJoinOmega * k) * e;
    glm::vec3 next = *target + (change + k) * e;
    if (glm::dot(*target - old, next - *target) > 0.0f) {  // overshot the target
        next = *target;
        velocity = glm::vec3(0.0f);
    }
    SetPosition(next);

    const float elapsed = Time::time - beginJointTime;
    const bool done = (f == nullptr && elapsed > JOIN_TIME) ||
                      (l == nullptr && elapsed > JOIN_TIME) ||
                      (f != nullptr && l != nullptr && GetDistance(*f, *l) > kJoinGapOpen);
    if (done) EndJoiningSlide(*target);
}

void Sphere::EndJoiningSlide(glm::vec3 target) {
    Sphere* f = jointFollower.get();
    Sphere* l = jointLeader.get();
    SetLeader(l);
    if (l == nullptr) {
        // The new head of the rear part, with its speed and ramp.
        SetPosition(target);
        if (f != nullptr) {
            tweeningTo = f->tweeningTo;
            SetSpeed(f->speed);
        }
    } else {
        // The front part drops its push and takes the rear part's speed (0 without one).
        float v = l->speed - PUSH_SPEED + (f != nullptr ? f->speed : 0.0f) - speedBeforePushing;
        for (Sphere* x = GetHead(this); x != nullptr; x = x->follower()) {
            if (f != nullptr) x->tweeningTo = f->tweeningTo;
            x->SetDirection(1);
            if (x->isHeader()) {
                if (x->pendingEndReplacingPusher) {
                    x->pendingEndReplacingPusher = false;
                    GameState::EndReplacingPusher();
                    v -= REPLACE_SPEED;
                }
                x->pushing = false;
                x->SetSpeed(v);
            } else {
                x->SetSpeedAtOnce(v);
            }
        }
    }
    // The flag is spent with the slide either way: a marble that took a leader while
    // joining keeps no stale flag, which its removal would take for a replacement boost.
    if (pendingReplacingPusher) {
        pendingReplacingPusher = false;
        Sphere* ahead = GetNext();
        if (l == nullptr && ahead != nullptr && ahead->type == Type::Pusher) {
            BeginReplacingPusher(*ahead);
        }
    }
    if (SphereController* c = controller.get()) c->lateUpdateSpheres.emplace_back(this);
}

void Sphere::MyLateUpdate() {
    if (status != Status::Joining) return;
    status = Status::Moving;
    if (Sphere* f = jointFollower.get()) f->SetLeader(this);
    GameState::EndJoining();
    SphereController* c = controller.get();
    if (c != nullptr) {
        node()->SetParent(c->node());
        if (Node* s = shadow.get()) s->SetParent(c->node());
    }
    for (Sphere* x = follower(); x != nullptr; x = x->follower())
        x->SetSpeedAtOnce(speed);
    if (c != nullptr) c->OnListSpheresChanged(*this, 3);
}

void Sphere::TouchWhileJoining(Sphere& o) {
    const bool noLeader = !jointLeader;
    const bool noFollower = !jointFollower;
    SphereController* c = controller.get();
    if ((!noLeader && !noFollower) || c == nullptr) return;
    const int i = c->IndexOf(this);
    if (noLeader && i > 0 && c->At(i - 1) == &o) {
        if (o.type == Type::Pusher) {
            pendingReplacingPusher = true;
        } else {
            jointLeader = &o;
            PushHeadToJoin();
        }
        return;
    }
    if (noFollower && i >= 0 && c->At(i + 1) == &o) jointFollower = &o;
}

void Sphere::CatchUp(Sphere& o) {
    const bool reversing = o.direction() != direction();  // the front was rolling back
    if (o.type == Type::Pusher) {
        BeginReplacingPusher(o);
        return;
    }
    if (replacingPusher && !pushing) {
        // The boosted wave has reached the wave ahead.
        replacingPusher = false;
        GameState::EndReplacingPusher();
        pendingEndReplacingPusher = false;
        SetSpeed(speed - REPLACE_SPEED);
    }
    for (Sphere* x = &o; x != nullptr; x = x->leader()) {
        x->tweeningTo = tweeningTo;
        x->SetDirection(direction());
        if (x->isHeader()) {
            if (replacingPusher && pushing) {
                replacingPusher = false;
                x->pendingEndReplacingPusher = true;
            }
            if (pendingEndReplacingPusher) {  // moved like the push: one head ends it
                x->pendingEndReplacingPusher = true;
                pendingEndReplacingPusher = false;
            }
            if (pushing) {
                pushing = false;
                x->pushing = true;
            }
            x->SetSpeed(speed);
        } else {
            x->SetSpeedAtOnce(speed);
        }
    }
    SetLeader(&o);
    // Joining a stopped segment is not examined; a rolled-back one ends the roll-back.
    if (!reversing) return;
    if (SphereController* c = controller.get()) {
        c->OnRolledBackSegmentCaught(*this);
    } else {
        GameState::EndReversing();
    }
}

std::vector<Sphere*> Sphere::GetTheSames() {
    const Type t = type;
    const auto joins = [t](const Sphere& next, const Sphere& current) {
        return next.type == t || (next.willExplode && current.willExplode);
    };
    // Both walks start from this marble. (Walking forward again from the first marble
    // reached would judge each link from its other side: an unmarked marble of this colour
    // in front of a marked one of another colour would then cut the group off before this
    // marble, and a bomb's blast would explode that one marble alone.)
    std::vector<Sphere*> ahead;
    for (Sphere *cur = this, *l = leader(); l != nullptr && joins(*l, *cur);
         cur = l, l = cur->leader()) {
        ahead.push_back(l);
    }
    std::vector<Sphere*> group(ahead.rbegin(), ahead.rend());
    group.push_back(this);
    for (Sphere *cur = this, *f = follower(); f != nullptr && joins(*f, *cur);
         cur = f, f = cur->follower()) {
        group.push_back(f);
    }
    return group;
}

std::vector<Sphere*> Sphere::GetTheSamesOfMultiColor() {
    Sphere* l = newLeader();
    Sphere* f = newFollower();
    std::vector<std::vector<Sphere*>> candidates;
    const auto append = [](std::vector<Sphere*>& to, const std::vector<Sphere*>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    if (l != nullptr && f != nullptr) {
        std::vector<Sphere*> c = l->GetTheSames();
        c.push_back(this);
        append(c, f->GetTheSames());
        candidates.push_back(std::move(c));
    } else if (f != nullptr) {
        std::vector<Sphere*> c{this};
        append(c, f->GetTheSames());
        candidates.push_back(std::move(c));
        if (f->newFollower() != nullptr) candidates.push_back({this, f, f->follower()});
    } else if (l != nullptr) {
        std::vector<Sphere*> c = l->GetTheSames();
        c.push_back(this);
        candidates.push_back(std::move(c));
        if (l->newLeader() != nullptr) candidates.push_back({this, l, l->leader()});
    }
    for (auto& c : candidates)
        DropRepeats(c);
    std::vector<Sphere*> longest;
    for (auto& c : candidates) {
        if (c.size() > longest.size()) longest = std::move(c);
    }
    return longest;
}

}  // namespace orbrail
