#include "chain/sphere.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "chain/chain_level.h"
#include "chain/game_state.h"
#include "chain/marble_effects.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/shot_join.h"
#include "chain/sphere_controller.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/engine_local.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "platform/log.h"

namespace orbrail {

namespace {
constexpr glm::vec3 kShadowOffset(0.07f, -0.07f, 0.0f);
constexpr float kIceCoverDepth = 0.27f;  // towards the viewer
constexpr float kPathRollRate = 160.0f;  // degrees per world unit of path travel
constexpr float kExplodeSeconds = 0.4f;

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

// Whether the current engine's marbles roll (Sphere::RollsShown).
struct RollDisplay {
    bool shown = true;
};
const EngineLocal<RollDisplay> kRollDisplay;

// Unit(−d.y, d.x, 0) for d = w[to] − w[from] (neighbouring waypoints): the axis a marble
// rolls about on that segment. Read from the segment table where that gives the same bits:
// for a segment in the play plane (d.z = 0) the quarter turn of its unit direction has the
// same length, quotients and cut-off.
glm::vec3 AcrossSegment(const PathSpan& w, int from, int to) {
    const glm::vec3 a = w[to], b = w[from];
    if (a.z != b.z || (to != from + 1 && to != from - 1)) return Unit(glm::vec3(-(a - b).y, (a - b).x, 0.0f));
    const int segment = std::min(from, to);
    if (!(w.Length(segment) > 1e-5f)) return glm::vec3(0.0f);
    const glm::vec3 u = to > from ? w.Forward(segment) : w.Backward(segment);
    return glm::vec3(-u.y, u.x, 0.0f);
}

// The cannon's direction, which the waiting and flying marbles roll with.
std::optional<glm::vec3> CannonDirection() {
    const CannonAim* cannon = ChainLevel::Current().cannon();
    return cannon != nullptr ? std::optional<glm::vec3>(cannon->AimDirection()) : std::nullopt;
}

}  // namespace

Sphere::Sphere() : serial_(ChainLevel::Current().NextSerial()) {}

SphereController* Sphere::controller() const {
    return controller_.get();
}

void Sphere::SetLeader(Sphere* m) {
    leader_ = m;
    if (m != nullptr) m->follower_ = this;
}

void Sphere::SetFollower(Sphere* m) {
    follower_ = m;
    if (m != nullptr) m->leader_ = this;
}

Sphere* Sphere::newLeader() const {
    Sphere* l = leader();
    return l != nullptr && l->type != Type::Hidden ? l : nullptr;
}

Sphere* Sphere::newFollower() const {
    Sphere* f = follower();
    return f != nullptr && f->type != Type::Hidden && f->type != Type::Pusher ? f : nullptr;
}

Sphere* Sphere::GetHead() {
    return GetHead(this);
}

Sphere* Sphere::GetHead(Sphere* from) {
    Sphere* s = from;
    while (s != nullptr && !s->isHeader())
        s = s->leader();
    return s;
}

Sphere* Sphere::GetTail() {
    return GetTail(this);
}

Sphere* Sphere::GetTail(Sphere* from) {
    Sphere* s = from;
    while (s != nullptr && s->follower() != nullptr)
        s = s->follower();
    return s;
}

Sphere* Sphere::GetNext() const {
    const SphereController* c = controller_.get();
    return c != nullptr ? GetNext(c->IndexOf(this)) : nullptr;
}

Sphere* Sphere::GetNext(int index) const {
    const SphereController* c = controller_.get();
    if (c == nullptr || index <= 0) return nullptr;
    return c->At(index - 1);
}

Sphere* Sphere::GetPrevious() const {
    const SphereController* c = controller_.get();
    return c != nullptr ? GetPrevious(c->IndexOf(this)) : nullptr;
}

Sphere* Sphere::GetPrevious(int index) const {
    const SphereController* c = controller_.get();
    if (c == nullptr || index < 0 || index + 1 >= static_cast<int>(c->spheres.size())) {
        return nullptr;
    }
    return c->At(index + 1);
}

void Sphere::OnCut() {
    if (Sphere* f = follower()) {
        // The part cut off goes on with the segment's backward motion, so that its end
        // finds the part's new head.
        f->TakeBackwardingOf(*GetHead(this));
        f->leader_.Reset();
    }
    follower_.Reset();
}

void Sphere::TakeBackwardingOf(const Sphere& head) {
    isBackwarding_ = head.isBackwarding_;
    speedBeforeBackwarding_ = head.speedBeforeBackwarding_;
}

std::vector<Sphere*> Sphere::GetAroundSpheres(int radius) {
    std::vector<Sphere*> ahead;
    for (Sphere* s = leader(); s != nullptr && static_cast<int>(ahead.size()) < radius;
         s = s->leader()) {
        ahead.push_back(s);
    }
    std::vector<Sphere*> around(ahead.rbegin(), ahead.rend());
    around.push_back(this);
    int behind = 0;
    for (Sphere* s = follower(); s != nullptr && behind < radius; s = s->follower(), ++behind) {
        if (s->type == Type::Pusher) break;
        around.push_back(s);
    }
    return around;
}

std::span<const glm::vec3> Sphere::waypoints() const {
    const SphereController* c = controller_.get();
    return c != nullptr ? c->waypoints() : std::span<const glm::vec3>();
}

glm::vec3 Sphere::destination() const {
    const auto w = waypoints();
    if (w.empty()) return position();
    const int i = direction_ == 1 ? pathIndex + 1 : pathIndex;
    return w[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(w.size()) - 1))];
}

float Sphere::DistanceToIndex() const {
    const auto w = waypoints();
    if (w.empty()) return 0.0f;
    const int i = std::clamp(pathIndex, 0, static_cast<int>(w.size()) - 1);
    return glm::length(position() - w[static_cast<std::size_t>(i)]);
}

float Sphere::GetDistance(const Sphere& a, const Sphere& b) {
    return ArcDistance(a.waypoints(), a.position(), a.pathIndex, b.position(), b.pathIndex);
}

float Sphere::GetDistanceToEnd() const {
    return DistanceToEnd(waypoints(), pathIndex);
}

float Sphere::GetRemainingTime() const {
    const SphereController* c = controller_.get();
    return c != nullptr ? std::max(0.0f, c->endSlowDownTime - Time::time()) : 0.0f;
}

std::optional<glm::vec3> Sphere::GetPosition(const Sphere& marker, int side, float distance,
                                             int& outPathIndex) const {
    const SphereController* c = controller_.get();
    if (c == nullptr) return std::nullopt;
    return c->GetPosition(marker.position(), marker.pathIndex, side, distance, outPathIndex);
}

glm::vec3 Sphere::position() const {
    return node()->position();
}

void Sphere::SetPosition(glm::vec3 p) {
    node()->SetPosition(p);
}

void Sphere::Init(SphereController* c) {
    controller_ = c;
    const auto w = waypoints();
    if (!w.empty()) SetPosition(w[0]);
}

void Sphere::Fly() {
    status = Status::Flying;
    GameState::BeginFlying();
    node()->SetParent(nullptr);
    const glm::vec3 p = position();
    Debug::Trace("Sphere: BeginFlying: (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                 ", " + std::to_string(p.z) + ")");
}

void Sphere::SetDirection(int d) {
    if (d == direction_) return;
    direction_ = d;
    OnDirectionChanged();
}

void Sphere::SetSpeed(float v) {
    Tween::StopAll(*node());
    if (!boosts_.pushing && !boosts_.replacingPusher && tweeningTo.has_value()) {
        ChangeSpeedValue(v, *tweeningTo, GetRemainingTime());
    } else {
        speed = v;
    }
}

void Sphere::SetSpeedAtOnce(float v) {
    Tween::StopAll(*node());
    speed = v;
}

void Sphere::ChangeSpeedValue(float from, float to, float time) {
    if (from == to || time == 0.0f) {
        speed = to;
        return;
    }
    speed = from;
    const Handle<Sphere> self(this);
    TweenOptions options;
    options.onComplete = [self] {  // OnCompleteUpdateSpeed
        if (Sphere* s = self.get()) s->tweeningTo.reset();
    };
    Tween::Value(
        *node(), from, to, time,
        [self](float value) {  // OnUpdateSpeed
            if (Sphere* s = self.get()) s->speed = value;
        },
        std::move(options));
}

void Sphere::CopyArgs(const Sphere& from) {
    speed = from.speed;
    tweeningTo = from.tweeningTo;
    SetDirection(from.direction());
    isPausing_ = from.isPausing_;
}

bool Sphere::UpdateLeaderPosition(float stepSpeed, const PathSpan& w) {
    const HeadStep step =
        StepHead(w, position(), pathIndex, direction_, Time::deltaTime() * stepSpeed);
    pathIndex = step.pathIndex;
    if (step.fellInHole) {
        isFallingHole_ = true;
        MyDestroy();
        return false;
    }
    SetPosition(step.position);
    return true;
}

void Sphere::MyUpdate() {
    const SphereController* c = controller_.get();
    MyUpdate(c != nullptr ? c->path() : PathSpan());
}

void Sphere::MyUpdate(const PathSpan& w) {
    if (status == Status::Joining) {
        ShotJoin::Slide(*this);
        return;
    }
    if (status != Status::Moving) return;
    SphereController* c = controller_.get();
    if (c == nullptr) return;
    if (Sphere* l = leader()) {
        CopyArgs(*l);
        const auto p = PositionAlong(w, l->position(), l->pathIndex, -1, SPACING);
        if (!p) return;
        pathIndex = p->pathIndex;
        SetPosition(p->point);
        if (!isPausing_) UpdateRotation(speed, w);
        return;
    }
    const bool atLevelSpeed = Approximately(speed, c->defaultSpeed);
    isPausing_ = (ChainLevel::Current().isPausing && atLevelSpeed) ||
                (GameState::pauseGame() && type != Type::Trace);
    needBackwarding_ = GameState::IsBackwarding() && (atLevelSpeed || speed == 0.0f);
    if (isPausing_) return;
    if (needBackwarding_) BeginBackwarding();
    if (UpdateLeaderPosition(speed, w)) UpdateRotation(speed, w);
}

void Sphere::BeginBackwarding() {
    isBackwarding_ = true;
    speedBeforeBackwarding_ = speed;
    SetSpeedAtOnce(BACKWARD_SPEED);
    SetDirection(-1);
}

void Sphere::UpdateRotation(float rollSpeed, const PathSpan& w) {
    if (!RollsShown()) return;
    const int next = pathIndex + direction_;
    if (pathIndex >= 0 && next >= 0 && next < w.count() && pathIndex < w.count()) {
        rotateAxis_ = AcrossSegment(w, pathIndex, next);
    }
    Roll(rotateAxis_ * Time::deltaTime() * (-kPathRollRate) * rollSpeed);
}

void Sphere::UpdateRotation(glm::vec3 v, float rollSpeed) {
    if (type == Type::Pusher || type == Type::Bomb || !RollsShown()) return;
    rotateAxis_ = Unit(glm::vec3(-v.y, v.x, 0.0f));
    Roll(rotateAxis_ * Time::deltaTime() * (-rollSpeed));
}

void Sphere::Roll(const glm::vec3& degrees) {
    // Matched bit for bit, so the turn is exactly the one the angles give.
    const std::array<std::uint32_t, 3> bits = {std::bit_cast<std::uint32_t>(degrees.x),
                                               std::bit_cast<std::uint32_t>(degrees.y),
                                               std::bit_cast<std::uint32_t>(degrees.z)};
    if (!rollKept_ || bits != rollDegrees_) {
        rollTurn_ = Node::EulerRotation(degrees);
        rollDegrees_ = bits;
        rollKept_ = true;
    }
    node()->Rotate(rollTurn_, true);
}

bool Sphere::RollsShown() {
    return kRollDisplay->shown;
}

void Sphere::ShowRolls(Engine& engine, bool shown) {
    kRollDisplay.get(engine).shown = shown;
}

void Sphere::UpdateShadow() {
    if (Node* s = shadow.get()) s->SetPosition(position() + kShadowOffset);
}

void Sphere::UpdateIceCover() {
    if (Node* ice = iceCover_.get()) ice->SetPosition(position() - kIceCoverDepth * kForward);
}

void Sphere::Start() {
    SphereController* c = controller_.get();
    if (c != nullptr && isHeader() && status == Status::Moving && type != Type::Trace) {
        tweeningTo = c->defaultSpeed;
        SetSpeed(ENTRY_SPEED);
    }
    const MonoUtils& registry = MonoUtils::Get();
    if (IsNormalKind(type) || type == Type::MultiColor) {
        Node* s = Instantiate(registry.ballShadow, position());
        if (c != nullptr) s->SetParent(c->node());
        shadow = s;
        UpdateShadow();
    }
    if (iceLayer != 0) {
        Node* ice = Instantiate(registry.iceCover, position());
        const int layers =
            std::clamp(iceLayer, 1, static_cast<int>(registry.iceCoverSprites.size()));
        if (auto* sprite = ice->GetComponent<SpriteRenderer>()) {
            sprite->sprite = registry.iceCoverSprites[static_cast<std::size_t>(layers - 1)];
        }
        if (c != nullptr) ice->SetParent(c->node());
        iceCover_ = ice;
        UpdateIceCover();
    }
}

void Sphere::Update() {
    switch (status) {
        case Status::Preparing:
            if (const auto aim = CannonDirection()) UpdateRotation(*aim, 500.0f);
            break;
        case Status::Joining:
            if (RollsShown()) node()->Rotate(kForward * Time::deltaTime() * -200.0f, true);
            break;
        case Status::Flying:
            SetPosition(position() + flyingDirection * Time::deltaTime() * FLYING_SPEED);
            if (const auto aim = CannonDirection()) UpdateRotation(*aim, 200.0f);
            break;
        default:
            break;
    }
    if (Node* s = shadow.get()) s->SetPosition(position() + kShadowOffset);
    if (iceLayer != 0) UpdateIceCover();
}

void Sphere::MyDestroy() {
    OnRemove();
    if (status == Status::Exploding) {
        for (Collider* collider : node()->GetComponents<Collider>())
            collider->enabled = false;
        Destroy(node(), kExplodeSeconds);
        if (Node* s = shadow.get()) Destroy(s, kExplodeSeconds);
        if (Node* ice = iceCover_.get()) Destroy(ice, kExplodeSeconds);
        Tween::ScaleTo(*node(), 0.0f, kExplodeSeconds);
    } else {
        Destroy(node());
        if (Node* s = shadow.get()) Destroy(s);
        if (Node* ice = iceCover_.get()) Destroy(ice);
        if (isFallingHole_ && type != Type::Pusher && type != Type::Trace) {
            if (ChainListener* l = ChainLevel::Current().listener()) l->OnMarbleFell(*this);
        }
    }
    onDestroyed.Raise(*this);
    status = Status::Destroyed;
}

void Sphere::OnRemove() {
    bool pendingEndHandedOn = false;
    // The backward motion belongs to the segment, whose head holds it.
    const Sphere* head = GetHead(this);
    if (Sphere* f = follower()) {
        f->leader_.Reset();
        if (status == Status::Moving ||
            (status == Status::Exploding && f->status == Status::Moving)) {
            if (boosts_.replacingPusher || pendingReplacingPusher) {
                // The speed handed back is without the boost, so no marble behind carries
                // it any more: not even those of the same exploding group behind an iced
                // marble that stays, which copied the head's flag and whose removal would
                // take it off a second time. A chain going on towards the hole never runs
                // below standing still.
                speed = std::max(speed - REPLACE_SPEED, 0.0f);
                for (Sphere* s = f; s != nullptr; s = s->follower()) {
                    s->boosts_.replacingPusher = false;
                    s->pendingReplacingPusher = false;
                }
            }
            f->tweeningTo = tweeningTo;
            f->boosts_.pushing = boosts_.pushing;
            // A backward motion goes on with the new head, so that its end finds it.
            f->TakeBackwardingOf(*head);
            // A boost that the join under way is to take off goes on with the new head,
            // whose join end then takes it off and closes the replacement.
            if (boosts_.pendingEndReplacingPusher) {
                f->boosts_.pendingEndReplacingPusher = true;
                pendingEndHandedOn = true;
            }
            f->SetSpeed(speed);
            for (Sphere* s = f->follower(); s != nullptr; s = s->follower()) {
                s->SetSpeedAtOnce(speed);
            }
        } else if (status == Status::Exploding && f->status == Status::Exploding &&
                   head->isBackwarding_) {
            // An exploding group: the backward motion goes through the group's marbles, each
            // handing it on as it goes, to the part left behind; otherwise that part would
            // roll towards the entrance for good once the effect is over.
            f->TakeBackwardingOf(*head);
        }
    }
    if (Sphere* l = leader()) l->follower_.Reset();
    if (boosts_.replacingPusher || (boosts_.pendingEndReplacingPusher && !pendingEndHandedOn)) {
        GameState::EndReplacingPusher();
    }
    boosts_.replacingPusher = false;
    boosts_.pendingEndReplacingPusher = false;
}

void Sphere::Explode() {
    status = Status::Exploding;
    const glm::vec3 at = position();
    MyDestroy();
    Instantiate(MonoUtils::Get().sphereExplosion, at);
}

void Sphere::OnTriggerEnter(const Collider& other) {
    Node* on = other.node();
    if (on == nullptr || status == Status::Destroyed) return;
    // Contacts are not logged: a shot makes one with every marble and bound it passes, more
    // than half of a level's lines.
    if (on->tag == "Item") {
        // The item reacts first, so a touched item's effect always happens: it uses this
        // marble up and ends its flight itself, and this rule then finds it no longer flying.
        if (status == Status::Flying) {
            if (ChainListener* l = ChainLevel::Current().listener())
                l->OnShotTouchedItem(*this, *on);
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
        ShotJoin::Touch(*this, *o);
    }
}

void Sphere::OnTriggerExit(const Collider& other) {
    if (status != Status::Flying || other.node() == nullptr) return;
    const Sphere* o = other.node()->GetComponent<Sphere>();
    if (o != nullptr && o->type == Type::Pusher && join_.touchedPusher.get() == o)
        join_.touchedPusher.Reset();
}

void Sphere::Hit(Sphere& o) {
    SphereController* c = o.controller_.get();
    // Only marbles of a controller's list have a place to join at. The tracer runs the path
    // in no list (and its template carries no trigger volume): a shot passes through it.
    if (c == nullptr || c->IndexOf(&o) < 0) return;
    controller_ = c;
    if (o.iceLayer > 0) o.BreakIce();
    if (o.type == Type::Pusher) {
        join_.touchedPusher = &o;  // shots pass through pushers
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
    ShotJoin::Begin(*this, o, *c);
}

void Sphere::CatchUp(Sphere& o) {
    const bool reversing = o.direction() != direction();  // the front was rolling back
    if (o.type == Type::Pusher) {
        BeginReplacingPusher(o);
        return;
    }
    if (boosts_.replacingPusher && !boosts_.pushing) {
        // The boosted wave has reached the wave ahead.
        boosts_.replacingPusher = false;
        GameState::EndReplacingPusher();
        boosts_.pendingEndReplacingPusher = false;
        SetSpeed(speed - REPLACE_SPEED);
    }
    for (Sphere* x = &o; x != nullptr; x = x->leader()) {
        x->tweeningTo = tweeningTo;
        x->SetDirection(direction());
        if (x->isHeader()) {
            if (boosts_.replacingPusher && boosts_.pushing) {
                boosts_.replacingPusher = false;
                x->boosts_.pendingEndReplacingPusher = true;
            }
            if (boosts_.pendingEndReplacingPusher) {  // moved like the push: one head ends it
                x->boosts_.pendingEndReplacingPusher = true;
                boosts_.pendingEndReplacingPusher = false;
            }
            if (boosts_.pushing) {
                boosts_.pushing = false;
                x->boosts_.pushing = true;
            }
            x->SetSpeed(speed);
        } else {
            x->SetSpeedAtOnce(speed);
        }
    }
    SetLeader(&o);
    // Joining a stopped segment is not examined; a rolled-back one ends the roll-back.
    if (!reversing) return;
    if (SphereController* c = controller_.get()) {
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

void Sphere::BeginReplacingPusher(Sphere& pusher) {
    pusher.Explode();  // not fallen, no bonus
    const SphereController* c = controller_.get();
    if (c != nullptr && c->IndexOf(this) != 0 && !GameState::IsReplacingPusher() && isHeader()) {
        BoostToReplacePusher();
    }
}

void Sphere::BoostToReplacePusher() {
    SetSpeedAtOnce(speed + REPLACE_SPEED);
    boosts_.replacingPusher = true;
    GameState::BeginReplacingPusher();
}

void Sphere::CarryReplacementOf(const Sphere& head) {
    boosts_.replacingPusher = head.boosts_.replacingPusher;
    pendingReplacingPusher = head.pendingReplacingPusher;
}

void Sphere::EndReplacingPusher() {
    // A pending end holds the replacement's play state as much as the boost itself does.
    if (boosts_.replacingPusher || boosts_.pendingEndReplacingPusher)
        GameState::EndReplacingPusher();
    boosts_.replacingPusher = false;
    boosts_.pendingEndReplacingPusher = false;
}

void Sphere::BreakIce() {
    if (iceLayer <= 0) return;
    --iceLayer;
    if (iceLayer == 0) {
        if (Node* cover = iceCover_.get()) Destroy(cover);
        iceCover_.Reset();
    } else if (Node* cover = iceCover_.get()) {
        const auto& pictures = MonoUtils::Get().iceCoverSprites;
        auto* sprite = cover->GetComponent<SpriteRenderer>();
        if (sprite != nullptr && !pictures.empty()) {
            // Layers beyond the last picture show the thickest one.
            const int i = std::min(iceLayer, static_cast<int>(pictures.size())) - 1;
            sprite->sprite = pictures[static_cast<std::size_t>(i)];
        }
    }
    ShowBreakIceEffect(*this);
}

void Sphere::LandBomb(Sphere& o) {
    SphereController* c = controller_.get();
    Instantiate(MonoUtils::Get().bombExplosion, o.position() - kForward);
    MyDestroy();
    if (c != nullptr) c->OnBombTouchSphere(o);
    ChainLevel::PlaySound(ChainSound::Explosion, kEffectVolume);
}

void Sphere::LandColor(Sphere& o) {
    SphereController* c = controller_.get();
    const auto kind = NormalKind(colorIndex);
    MyDestroy();
    for (Sphere* s : o.GetAroundSpheres(SHOT_REACH)) {
        // A repainted joker is a joker no more: it leaves the joker list, whose re-checks
        // would otherwise check it as an ordinary marble, find nothing and start again.
        if (s->type == Type::MultiColor && c != nullptr) {
            std::erase_if(c->listMultiColors,
                          [s](const Handle<Sphere>& h) { return h.id() == s->id(); });
        }
        ShowColour(*s, colorIndex);
        SphereController::ChangeSphereType(*s, kind);
        ShowRepaintEffect(*s);
    }
    GameState::EndFlying();
    if (c != nullptr) c->ArrangeSpheres(false);  // a repainted marble may match across a gap
    ChainLevel::PlaySound(ChainSound::ChangeColor, kEffectVolume);
}

void Sphere::EndBackwarding() {
    isBackwarding_ = false;
    SetSpeed(speedBeforeBackwarding_);
    SetDirection(1);
}

}  // namespace orbrail
