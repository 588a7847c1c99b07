#include "level/shot_forecast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "chain/chain_level.h"
#include "chain/path_geometry.h"
#include "chain/shot_join.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/overlap_grid.h"
#include "engine/time.h"
#include "engine/trigger_system.h"
#include "level/main_controller.h"

namespace orbrail {

namespace {

// The smallest group that explodes when a shot settles.
constexpr int kGroupToExplode = 3;
// Marbles still to enter that a forecast looks for behind a wave's tail: more than enter
// during the longest flight at the fastest entry.
constexpr int kEnteringAtMost = 16;

// Something the shot may touch: a trigger volume, with how it moves on. A chain marble
// rolls along its path with its segment's head: `arcSpeed` world units a second in
// `side` (+1 towards the hole, -1 back), changing evenly to `rampTo` over the next
// `rampSeconds` when the head's speed ramp is under way; an item stands still.
struct Target {
    std::uint64_t colliderId = 0;
    Volume volume;
    const Sphere* marble = nullptr;  // null: an item
    PathSpan path;
    glm::vec3 position{0.0f};
    int pathIndex = 0;
    int side = 1;
    float arcSpeed = 0.0f;
    float rampTo = 0.0f;
    float rampSeconds = 0.0f;
    // A marble still to enter: `entering` places behind the tail above, on its path, as
    // the spawner places each new marble one spacing behind the last.
    int entering = 0;
    // World units rolled along the path in `seconds`.
    float Rolled(float seconds) const {
        if (rampSeconds <= 0.0f) return arcSpeed * seconds;
        const float ramp = std::min(seconds, rampSeconds);
        const float during =
            arcSpeed * ramp + (rampTo - arcSpeed) * ramp * ramp / (2.0f * rampSeconds);
        return during + rampTo * (seconds - ramp);
    }
};

// Where a chain marble of `t` stands after `seconds` (and on which segment); none when it
// runs off its path by then.
std::optional<PathPoint> PlaceAfter(const Target& t, float seconds) {
    const float rolled = t.Rolled(seconds);
    std::optional<PathPoint> at = PathPoint{t.position, t.pathIndex};
    if (rolled != 0.0f) {
        at = PositionAlong(t.path, t.position, t.pathIndex, rolled > 0.0f ? t.side : -t.side,
                           std::abs(rolled));
    }
    if (!at || t.entering == 0) return at;
    // None while it has not entered yet: its place would lie before the path's start.
    return PositionAlong(t.path, at->point, at->pathIndex, -1,
                         Sphere::SPACING * static_cast<float>(t.entering));
}

const Collider* TriggerOf(const Node& node) {
    for (const Collider* c : node.GetComponents<Collider>()) {
        if (c->enabled) return c;
    }
    return nullptr;
}

std::vector<Target> Targets(const MainController& main) {
    std::vector<Target> targets;
    const ChainLevel* chain = ChainLevel::Find();
    const bool pausing = chain != nullptr && chain->isPausing;
    for (const auto& handle : main.sphereControllers) {
        const SphereController* c = handle.get();
        if (c == nullptr) continue;
        for (const auto& h : c->spheres) {
            const Sphere* s = h.get();
            // A flying marble hits only moving chain marbles, and passes through pushers.
            if (s == nullptr || s->status != Sphere::Status::Moving ||
                s->type == Sphere::Type::Pusher || !s->node()->activeInHierarchy())
                continue;
            const Collider* trigger = TriggerOf(*s->node());
            if (trigger == nullptr) continue;
            Target t;
            t.colliderId = trigger->id();
            t.volume = TriggerVolume(*trigger);
            t.marble = s;
            t.path = c->path();
            t.position = s->position();
            t.pathIndex = s->pathIndex;
            // Every marble of a segment is kept one spacing behind the one ahead, so the
            // whole segment moves along the path as its head does.
            const Sphere* head = Sphere::GetHead(const_cast<Sphere*>(s));
            const float speed = pausing ? 0.0f : head->speed;
            t.side = head->direction() >= 0 ? 1 : -1;
            t.arcSpeed = speed;
            // The ramp of a head's speed (a wave's entry slowing to the level's speed) runs
            // evenly to its end at the controller's end of slow-down.
            const Sphere::Boosts& boosts = head->boosts();
            if (!pausing && head->tweeningTo && !boosts.pushing && !boosts.replacingPusher) {
                t.rampTo = *head->tweeningTo;
                t.rampSeconds = std::max(0.0f, c->endSlowDownTime - Time::time());
            }
            targets.push_back(t);
        }
        // A wave still coming in goes on entering behind its tail (its last marble is a
        // pusher): marbles the shot may meet that are not on the board yet.
        const Sphere* tail = c->spheres.empty() ? nullptr : c->spheres.back().get();
        if (!c->completeSpawning && tail != nullptr && !targets.empty() &&
            targets.back().marble == tail && tail->type != Sphere::Type::Pusher &&
            c->DistanceToLast() < SphereController::SPAWN_GAP) {
            const Target last = targets.back();
            for (int k = 1; k <= kEnteringAtMost; ++k) {
                Target t = last;
                t.entering = k;
                t.marble = nullptr;
                // Made later than every collider there is, in turn.
                t.colliderId = UINT64_MAX - static_cast<std::uint64_t>(kEnteringAtMost - k);
                targets.push_back(t);
            }
        }
    }
    for (Node* item : Engine::Current().FindAllWithTag("Item")) {
        if (item == nullptr || !item->activeInHierarchy()) continue;
        const Collider* trigger = TriggerOf(*item);
        if (trigger == nullptr) continue;
        Target t;
        t.colliderId = trigger->id();
        t.volume = TriggerVolume(*trigger);
        t.position = item->position();
        targets.push_back(t);
    }
    return targets;
}

// Seconds until a centre leaving `from` along unit `dir` at the shot's speed crosses the
// edge of the board.
float SecondsToEdge(glm::vec3 from, glm::vec3 dir) {
    float s = INFINITY;
    const float hw = Camera::DESIGN_HALF_WIDTH, hh = Camera::DESIGN_HALF_HEIGHT;
    if (dir.x > 1e-6f) s = std::min(s, (hw - from.x) / dir.x);
    if (dir.x < -1e-6f) s = std::min(s, (-hw - from.x) / dir.x);
    if (dir.y > 1e-6f) s = std::min(s, (hh - from.y) / dir.y);
    if (dir.y < -1e-6f) s = std::min(s, (-hh - from.y) / dir.y);
    return std::isfinite(s) ? std::max(0.0f, s) / Sphere::FLYING_SPEED : 0.0f;
}

// The marbles of kind `kind` from `start` on, walking by `step` (leader or follower links).
template <class Step>
void RunOf(const Sphere* start, Sphere::Type kind, Step step, std::vector<const Sphere*>& out) {
    for (const Sphere* s = start; s != nullptr && s->type == kind; s = step(*s))
        out.push_back(s);
}

// The run the shot makes between `leader` (ahead) and `follower` (behind), as the group
// check counts it once the shot has settled there: for a marble of a colour, its colour's
// marbles linked on both sides; for a joker, the run of each neighbour's own colour.
std::vector<const Sphere*> RunAround(const Sphere& shot, const Sphere* leader,
                                     const Sphere* follower) {
    const auto ahead = [](const Sphere& s) { return s.leader(); };
    const auto behind = [](const Sphere& s) { return s.follower(); };
    std::vector<const Sphere*> front, back;
    if (IsNormalKind(shot.type)) {
        RunOf(leader, shot.type, ahead, front);
        RunOf(follower, shot.type, behind, back);
    } else if (shot.type == Sphere::Type::MultiColor) {
        if (leader != nullptr) RunOf(leader, leader->type, ahead, front);
        if (follower != nullptr) RunOf(follower, follower->type, behind, back);
    }
    std::vector<const Sphere*> run(front.rbegin(), front.rend());
    run.insert(run.end(), back.begin(), back.end());
    return run;
}

}  // namespace

BallShooter::LineOfFire CurrentLineOfFire(const BallShooter& shooter) {
    const glm::vec3 pivot = shooter.pivot()->position();
    // A press one unit along the present aim fires along it (and a sliding cannon stays).
    return BallShooter::LineOfFireFor(shooter.type, pivot, shooter.currentDirection,
                                      pivot + shooter.currentDirection);
}

ShotForecast ForecastShot(const Sphere& shot, const BallShooter::LineOfFire& line,
                          const MainController& main) {
    ShotForecast f;
    const glm::vec3 dir = line.direction;
    const float edge = SecondsToEdge(line.from, dir);
    f.end = line.from + dir * (edge * Sphere::FLYING_SPEED);
    f.seconds = edge;
    const Collider* own = TriggerOf(*shot.node());
    if (own == nullptr) return f;
    const std::vector<Target> targets = Targets(main);
    Volume volume = TriggerVolume(*own);
    const std::uint64_t ownId = own->id();
    // The trigger system tests volumes once per fixed step and tells the new overlaps in
    // the order of their pairs of collider ids; the first that the flight rule takes ends
    // the flight. A volume the shot already overlaps at the muzzle starts no overlap.
    const float step = Time::fixedDeltaTime() > 0.0f ? Time::fixedDeltaTime() : 0.02f;
    const float reach = volume.radius;
    for (int k = 1;; ++k) {
        const float t = step * static_cast<float>(k);
        if (t > edge + reach / Sphere::FLYING_SPEED) break;
        const glm::vec3 at = line.from + dir * (t * Sphere::FLYING_SPEED);
        volume.centre = {at.x, at.y};
        const Target* first = nullptr;
        std::pair<std::uint64_t, std::uint64_t> firstPair{};
        std::optional<PathPoint> firstPlace;
        for (const Target& target : targets) {
            std::optional<PathPoint> place = PlaceAfter(target, t);
            if (!place) continue;
            Volume moved = target.volume;
            moved.centre += glm::vec2(place->point - target.position);
            if (!Overlaps(volume, moved)) continue;
            const std::pair pair{std::min(ownId, target.colliderId),
                                 std::max(ownId, target.colliderId)};
            if (first == nullptr || pair < firstPair) {
                first = &target;
                firstPair = pair;
                firstPlace = place;
            }
        }
        if (first == nullptr) continue;
        f.end = at;
        f.seconds = t;
        if (first->entering != 0) {
            f.entering = true;
            return f;
        }
        if (first->marble == nullptr) {
            f.item = true;
            return f;
        }
        const Sphere& o = *first->marble;
        f.marble = const_cast<Sphere*>(&o);
        // The join rule's two places beside the marble where it will stand.
        std::optional<PathPoint> a = PositionAlong(first->path, firstPlace->point,
                                                   firstPlace->pathIndex, +1, Sphere::SPACING);
        std::optional<PathPoint> b = PositionAlong(first->path, firstPlace->point,
                                                   firstPlace->pathIndex, -1, Sphere::SPACING);
        glm::vec3 aheadAt, behindAt;
        if (a && b) {
            aheadAt = a->point;
            behindAt = b->point;
        } else {
            const glm::vec3 u = Unit(o.destination() - o.position());
            aheadAt = firstPlace->point + Sphere::SPACING * u;
            behindAt = firstPlace->point - Sphere::SPACING * u;
        }
        f.ahead = ShotJoin::ChoosesAhead(at, dir, aheadAt, behindAt);
        const Sphere* leader = f.ahead ? o.leader() : &o;
        const Sphere* follower = f.ahead ? &o : o.follower();
        if (IsNormalKind(shot.type) || shot.type == Sphere::Type::MultiColor) {
            const std::vector<const Sphere*> run = RunAround(shot, leader, follower);
            f.groupSize = 1 + static_cast<int>(run.size());
            if (f.groupSize >= kGroupToExplode) {
                for (const Sphere* s : run)
                    f.group.emplace_back(const_cast<Sphere*>(s));
            }
        }
        return f;
    }
    return f;
}

}  // namespace orbrail
