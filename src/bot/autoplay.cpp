#include "bot/autoplay.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "bot/flight_table.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/shot_join.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/time.h"
#include "level/ball_shooter.h"
#include "level/main_controller.h"
#include "level/score_number.h"
#include "platform/log.h"
#include "ui/dialog_controller.h"

namespace orbrail {
namespace {

// What the bot sees of a chain marble. Colours: 0..4 normal, JOKER for a multi-colour
// marble, BLACK (black marbles match each other), NONE for anything that matches nothing
// it can see (hidden, pusher).
constexpr int JOKER = 5;
constexpr int BLACK = 6;
constexpr int NONE = -1;
// Centre distance at which the flight is taken to touch a chain marble: a little under two
// radii, since overlaps are found at fixed steps of 0.24 units of flight.
constexpr float REACH = 0.48f;

struct Seen {
    const Sphere* sphere = nullptr;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 forward{1.0f, 0.0f, 0.0f};  // unit direction towards the hole
    int colour = NONE;
    bool pusher = false;
    bool linkedAhead = false;  // joined to the marble before it in the list (same segment)
    float toHole = 0.0f;       // arc distance to the hole
};

struct PathView {
    std::vector<Seen> marbles;  // list order: index 0 nearest the hole
    float length = 1.0f;
};

struct Obstacle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float radius = 0.0f;
    int path = -1;  // -1: an item
    int index = 0;
};

int ColourOf(const Sphere& s) {
    if (IsNormalKind(s.type)) return static_cast<int>(s.type);
    if (s.type == SphereKind::MultiColor) return JOKER;
    if (s.type == SphereKind::Black) return BLACK;
    return NONE;
}

bool Matches(int a, int b) {
    if (a == NONE || b == NONE) return false;
    return a == b || a == JOKER || b == JOKER;
}

// Seconds until a shot from `from` along `dir` leaves the play area.
float ExitTime(glm::vec3 from, glm::vec3 dir) {
    float t = 1e9f;
    const float hw = Camera::DESIGN_HALF_WIDTH, hh = Camera::DESIGN_HALF_HEIGHT;
    if (dir.x > 1e-6f) t = std::min(t, (hw - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, (-hw - from.x) / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (hh - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, (-hh - from.y) / dir.y);
    return std::max(0.0f, t) / Sphere::FLYING_SPEED;
}

// The run of marbles matching `colour` around an insertion between list entries
// `before` (index p − 1, ahead) and `after` (index p), with the links the join makes.
struct Run {
    int ahead = 0;   // matching marbles ahead of the inserted one
    int behind = 0;  // matching marbles behind it
    int size() const { return 1 + ahead + behind; }
};

Run RunAround(const std::vector<Seen>& m, int p, bool linkedToAhead, bool linkedToBehind,
              int colour) {
    Run run;
    if (linkedToAhead) {
        for (int i = p - 1; i >= 0; --i) {
            if (!Matches(m[static_cast<std::size_t>(i)].colour, colour)) break;
            ++run.ahead;
            if (!m[static_cast<std::size_t>(i)].linkedAhead) break;
        }
    }
    if (linkedToBehind) {
        for (int i = p; i < static_cast<int>(m.size()); ++i) {
            if (i > p && !m[static_cast<std::size_t>(i)].linkedAhead) break;
            if (!Matches(m[static_cast<std::size_t>(i)].colour, colour)) break;
            ++run.behind;
        }
    }
    return run;
}

// Value of removing marbles [first, last] (list indexes): the chain reaction the gap rule
// would cause, as extra points, when the marbles facing each other across the gap match.
float CascadeValue(const std::vector<Seen>& m, int first, int last) {
    float value = 0.0f;
    int front = first - 1;
    int back = last + 1;
    for (int depth = 0; depth < 4; ++depth) {
        if (front < 0 || back >= static_cast<int>(m.size())) break;
        const int colour = m[static_cast<std::size_t>(front)].colour;
        if (!Matches(colour, m[static_cast<std::size_t>(back)].colour)) break;
        value += 60.0f;  // the front part rolls back: the chain is pulled away from the hole
        int a = front;
        while (a > 0 && m[static_cast<std::size_t>(a)].linkedAhead &&
               Matches(m[static_cast<std::size_t>(a - 1)].colour, colour))
            --a;
        int b = back;
        while (b + 1 < static_cast<int>(m.size()) &&
               m[static_cast<std::size_t>(b + 1)].linkedAhead &&
               Matches(m[static_cast<std::size_t>(b + 1)].colour, colour))
            ++b;
        const int n = (front - a + 1) + (b - back + 1);
        if (n < 3) break;
        value += static_cast<float>(SphereController::GroupScore(n)) + 400.0f;
        front = a - 1;
        back = b + 1;
    }
    return value;
}

std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Node* Pivot(const BallShooter& shooter) {
    return shooter.pivot();
}

}  // namespace

Autoplay::Autoplay(std::uint64_t seed) : rng_(seed ^ 0xA5A5F00Dull) {}

void Autoplay::Track() {
    const MainController* main = MainController::instance.get();
    if (main == nullptr) return;
    ++tracks_;
    const float dt = Time::deltaTime() > 0.0f ? Time::deltaTime() : 1.0f / 60.0f;
    for (const auto& c : main->sphereControllers) {
        if (!c) continue;
        for (const auto& h : c->spheres) {
            const Sphere* s = h.get();
            if (s == nullptr) continue;
            const glm::vec3 p = s->node()->position();
            const std::uint64_t serial = s->serial();
            if (serial >= tracked_.size()) tracked_.resize(serial + 1);
            Tracked& t = tracked_[serial];
            if (t.seenAt != tracks_) {  // (a marble listed twice is judged from the same past)
                t.hasPrevious = t.seenAt != 0 && t.seenAt + 1 == tracks_;
                t.previous = t.position;
                t.seenAt = tracks_;
            }
            t.position = p;
            if (t.hasPrevious) t.velocity = (p - t.previous) / dt;
        }
    }
}

std::optional<glm::vec3> Autoplay::VelocityOf(std::uint64_t serial) const {
    if (serial >= tracked_.size()) return std::nullopt;
    const Tracked& t = tracked_[serial];
    if (t.seenAt != tracks_ || !t.hasPrevious) return std::nullopt;
    return t.velocity;
}

Autoplay::PathEnds& Autoplay::EndsOf(std::span<const glm::vec3> w, std::size_t path) const {
    if (path >= ends_.size()) ends_.resize(path + 1);
    PathEnds& e = ends_[path];
    if (e.toEnd.size() != w.size() + 1 ||
        !std::equal(w.begin(), w.end(), e.waypoints.begin(), e.waypoints.end())) {
        e.waypoints.assign(w.begin(), w.end());
        e.toEnd.assign(w.size() + 1, NAN);
    }
    return e;
}

float Autoplay::PathEnds::At(std::span<const glm::vec3> w, int index) {
    float& d = toEnd[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(w.size())))];
    if (std::isnan(d)) d = DistanceToEnd(w, index);
    return d;
}

bool Autoplay::CannonReady() const {
    const BallShooter* shooter = BallShooter::instance.get();
    const MainController* main = MainController::instance.get();
    if (shooter == nullptr || main == nullptr) return false;
    if (main->status != MainController::Status::Playing) return false;
    if (!shooter->slots[0].sphere || shooter->isReplacing || shooter->isExchanging) return false;
    if (GameState::states().size() != 1 || GameState::states()[0] != GameState::State::Normal)
        return false;
    if (const MonoUtils* mono = MonoUtils::instance.get(); mono && mono->numDroppingBomb > 0)
        return false;
    if (const DialogController* d = DialogController::instance.get(); d && d->IsDialogShowing())
        return false;
    return true;
}

namespace {

// `aim` moved into the visible design area (less a margin): along the line from `origin`
// for a turning cannon, whose shot follows only the direction; straight down for a sliding
// one, whose shot follows only the x.
glm::vec3 OnScreen(glm::vec3 aim, glm::vec3 origin, bool sliding) {
    constexpr float MARGIN = 0.1f;
    const float w = Camera::DESIGN_HALF_WIDTH - MARGIN, h = Camera::DESIGN_HALF_HEIGHT - MARGIN;
    if (std::abs(aim.x) <= w && std::abs(aim.y) <= h) return aim;
    if (sliding) return {std::clamp(aim.x, -w, w), std::clamp(aim.y, -h, h), aim.z};
    const glm::vec3 d = aim - origin;
    float t = 1.0f;  // the part of the way from origin to aim that stays on the screen
    if (std::abs(aim.x) > w && std::abs(d.x) > 1e-6f)
        t = std::min(t, ((d.x > 0 ? w : -w) - origin.x) / d.x);
    if (std::abs(aim.y) > h && std::abs(d.y) > 1e-6f)
        t = std::min(t, ((d.y > 0 ? h : -h) - origin.y) / d.y);
    return origin + d * std::max(0.0f, t);
}

// The board as the bot sees it: each path's marbles in list order, and everything a shot
// may touch (moving chain marbles, then the items).
struct Board {
    std::vector<PathView> paths;
    std::vector<Obstacle> obstacles;
};

// Reads the board. `endsOf(w, path)` gives a path's distances to its end and
// `velocityOf(serial)` what the tracker saw a marble move at (see Autoplay).
template <class EndsOf, class VelocityOf>
Board SeeBoard(const MainController& main, EndsOf&& endsOf, VelocityOf&& velocityOf) {
    Board board;
    for (const auto& c : main.sphereControllers) {
        PathView view;
        if (c) {
            const auto w = c->waypoints();
            auto& ends = endsOf(w, board.paths.size());
            view.length = std::max(1.0f, ends.At(w, 0));
            const Sphere* previous = nullptr;
            for (const auto& h : c->spheres) {
                const Sphere* s = h.get();
                if (s == nullptr) continue;
                Seen seen;
                seen.sphere = s;
                seen.position = s->node()->position();
                if (const auto v = velocityOf(s->serial())) seen.velocity = *v;
                const int i = std::clamp(s->pathIndex, 0, static_cast<int>(w.size()) - 2);
                if (w.size() >= 2) {
                    seen.forward =
                        Unit(w[static_cast<std::size_t>(i) + 1] - w[static_cast<std::size_t>(i)]);
                    seen.toHole = ends.At(w, i + 1) +
                                  glm::distance(seen.position, w[static_cast<std::size_t>(i) + 1]);
                }
                seen.colour = ColourOf(*s);
                seen.pusher = s->type == SphereKind::Pusher;
                seen.linkedAhead = previous != nullptr && s->leader() == previous;
                previous = s;
                if (s->status == Sphere::Status::Moving && !seen.pusher) {
                    board.obstacles.push_back({seen.position, seen.velocity, REACH,
                                               static_cast<int>(board.paths.size()),
                                               static_cast<int>(view.marbles.size())});
                }
                view.marbles.push_back(seen);
            }
        }
        board.paths.push_back(std::move(view));
    }
    for (Node* item : Engine::Current().FindAllWithTag("Item")) {
        if (item == nullptr || !item->activeInHierarchy()) continue;
        float radius = 0.4f;
        if (const auto* circle = item->GetComponent<CircleCollider>()) radius = circle->radius;
        board.obstacles.push_back(
            {item->position(), glm::vec3(0.0f), radius + Sphere::RADIUS, -1, 0});
    }
    return board;
}

// A shot of `colour` landing in list `m` at index p: ahead of `o` (p = o's index, `front`)
// or behind it (p = o's index + 1); the value of what it makes there. `hitIndex` is o's.
float ScoreLanding(const std::vector<Seen>& m, const Seen& o, int hitIndex, bool front, int colour,
                   bool painter, float urgency) {
    const int p = front ? hitIndex : hitIndex + 1;
    const bool toAhead = front ? o.linkedAhead : true;
    const bool toBehind =
        front ? true
              : (p < static_cast<int>(m.size()) && m[static_cast<std::size_t>(p)].linkedAhead);
    if (painter) {
        // Repaints o and up to two on each side: a run of up to five of its colour.
        const int first = std::max(0, hitIndex - 2);
        const int last = std::min(static_cast<int>(m.size()) - 1, hitIndex + 2);
        return (250.0f + 20.0f * static_cast<float>(last - first)) * urgency;
    }
    if (colour == NONE) return -30.0f;
    Run run = RunAround(m, p, toAhead, toBehind, colour);
    if (colour == JOKER) {
        // A joker joins the runs beside it: the longer one, or both when they match.
        const int left = p > 0 && toAhead ? m[static_cast<std::size_t>(p - 1)].colour : NONE;
        const int right = p < static_cast<int>(m.size()) && toBehind
                              ? m[static_cast<std::size_t>(p)].colour
                              : NONE;
        const Run l = RunAround(m, p, toAhead, false, left);
        const Run r = RunAround(m, p, false, toBehind, right);
        run = Matches(left, right)   ? RunAround(m, p, toAhead, toBehind, left)
              : l.size() >= r.size() ? l
                                     : r;
    }
    const int n = run.size();
    if (n >= 3) {
        const int first = p - run.ahead;
        const int last = p + run.behind - 1;
        return (200.0f + static_cast<float>(SphereController::GroupScore(n)) +
                CascadeValue(m, first, last)) *
               urgency;
    }
    if (n == 2) return 40.0f;
    // A lone marble of another colour.
    return -30.0f - 10.0f * urgency;
}

// Scores `shot` fired along `dir` from `from` that touches `hit` (null: nothing) after
// tHit seconds.
float ScoreShot(const std::vector<PathView>& paths, const Sphere& shot, glm::vec3 from,
                glm::vec3 dir, const Obstacle* hit, float tHit) {
    const int colour = ColourOf(shot);
    const bool bomb = shot.type == SphereKind::Bomb;
    const bool painter = shot.type == SphereKind::Color;
    const glm::vec3 v = dir * Sphere::FLYING_SPEED;
    if (hit == nullptr) return -25.0f;  // a miss wastes the marble
    if (hit->path < 0) return 150.0f;   // an item is collected
    const PathView& view = paths[static_cast<std::size_t>(hit->path)];
    const auto& m = view.marbles;
    const Seen& o = m[static_cast<std::size_t>(hit->index)];
    const float urgency = 1.0f + 2.0f * std::clamp(1.0f - o.toHole / view.length, 0.0f, 1.0f);
    const glm::vec3 at = o.position + o.velocity * tHit;
    if (bomb) {
        const int first = std::max(0, hit->index - 2);
        const int last = std::min(static_cast<int>(m.size()) - 1, hit->index + 2);
        return (300.0f + CascadeValue(m, first, last)) * urgency;
    }
    // The landing place: ahead of o or behind it, as the joining rule chooses.
    const glm::vec3 shotAt = from + v * tHit;
    const glm::vec3 a = at + o.forward * Sphere::SPACING;
    const glm::vec3 b = at - o.forward * Sphere::SPACING;
    const bool ahead = ShotJoin::ChoosesAhead(shotAt, dir, a, b);
    const float chosen = ScoreLanding(m, o, hit->index, ahead, colour, painter, urgency);
    const float other = ScoreLanding(m, o, hit->index, !ahead, colour, painter, urgency);
    // The side is predicted, not certain: the other side weighs in; long flights are
    // less sure and keep the cannon busy longer.
    return 0.75f * chosen + 0.25f * std::min(chosen, other) - 15.0f * tHit;
}

// An enabled on-screen control with the world box around its corners (and room for
// rounding), which a point must lie in before the exact test is worth making.
struct ControlBox {
    const Control* control;
    glm::vec2 lo, hi;
};

std::vector<ControlBox> ControlBoxes() {
    std::vector<ControlBox> controls;
    for (const Control* c : Engine::Current().controls()) {
        if (!c->enabled) continue;
        ControlBox box{c, glm::vec2(INFINITY), glm::vec2(-INFINITY)};
        for (const float sx : {-0.5f, 0.5f})
            for (const float sy : {-0.5f, 0.5f}) {
                const glm::vec3 corner =
                    c->node()->TransformPoint({sx * c->size.x, sy * c->size.y, 0.0f});
                box.lo = glm::min(box.lo, glm::vec2(corner));
                box.hi = glm::max(box.hi, glm::vec2(corner));
            }
        constexpr float ROOM = 1e-3f;  // world units
        const glm::vec2 room = ROOM + 1e-4f * glm::max(glm::abs(box.lo), glm::abs(box.hi));
        box.lo -= room;
        box.hi += room;
        // A box that is not finite (a control scaled to nothing) filters nothing.
        if (!std::isfinite(box.lo.x) || !std::isfinite(box.lo.y) || !std::isfinite(box.hi.x) ||
            !std::isfinite(box.hi.y)) {
            box.lo = glm::vec2(-INFINITY);
            box.hi = glm::vec2(INFINITY);
        }
        controls.push_back(box);
    }
    return controls;
}

bool OnControl(const std::vector<ControlBox>& controls, glm::vec3 p) {
    return std::any_of(controls.begin(), controls.end(), [p](const ControlBox& c) {
        return p.x >= c.lo.x && p.y >= c.lo.y && p.x <= c.hi.x && p.y <= c.hi.y &&
               c.control->Contains(p);
    });
}

// Where the bot presses to aim at obstacle `o`, `off` units to its side: for a sliding
// cannon under it (ahead of its motion), for a turning one at where it will be when the
// shot arrives. None when that aim is out of reach. `p0` is the cannon's pivot, `muzzle`
// the distance from it to the marble it fires.
std::optional<glm::vec3> AimAt(const Obstacle& o, float off, bool sliding, glm::vec3 p0,
                               float muzzle) {
    glm::vec3 from, dir, aim;
    if (sliding) {
        const float dy = o.position.y - (p0.y + muzzle);
        if (dy <= 0.3f) return std::nullopt;
        const float x = o.position.x + o.velocity.x * dy / Sphere::FLYING_SPEED + off;
        if (std::abs(x) > Camera::DESIGN_HALF_WIDTH - 0.3f) return std::nullopt;
        dir = {0.0f, 1.0f, 0.0f};
        from = p0 + dir * muzzle;
        aim = {x, std::max(o.position.y, p0.y + 1.5f), 0.0f};
    } else {
        glm::vec3 t = o.position;
        for (int k = 0; k < 2; ++k)
            t = o.position + o.velocity * (glm::distance(t, p0) / Sphere::FLYING_SPEED);
        const glm::vec3 d = Unit(t - p0);
        const glm::vec3 side(-d.y, d.x, 0.0f);
        t += side * off;
        dir = Unit(t - p0);
        if (glm::length(dir) < 0.5f) return std::nullopt;
        from = p0 + dir * muzzle;
        aim = t;
        if (glm::distance(aim, p0) < 1.3f) aim = p0 + dir * 1.3f;
    }
    // A player can only press on the screen: a target outside it is aimed at through the
    // point where the line of fire leaves the screen, which fires the same way.
    return OnScreen(aim, from - dir * muzzle, sliding);
}

}  // namespace

std::array<Autoplay::Plan, 2> Autoplay::BestShots(const Sphere* current, const Sphere* next) const {
    std::array<Plan, 2> best;
    const BallShooter* shooter = BallShooter::instance.get();
    const MainController* main = MainController::instance.get();
    if (shooter == nullptr || main == nullptr) return best;
    const Node* pivot = Pivot(*shooter);
    const glm::vec3 p0 = pivot->position();
    const bool sliding = shooter->type != BallShooter::Type::Rotate;
    const float muzzle = glm::length(cannon_scene::CURRENT_ANCHOR);

    const Board board = SeeBoard(
        *main,
        [this](std::span<const glm::vec3> w, std::size_t path) -> PathEnds& {
            return EndsOf(w, path);
        },
        [this](std::uint64_t serial) { return VelocityOf(serial); });
    const std::vector<Obstacle>& obstacles = board.obstacles;
    if (obstacles.empty()) return best;
    const Sphere* shots[2] = {current, next};

    // The flight test runs for every aim: the obstacles laid out for it (see FlightTable,
    // which answers as a test of every obstacle in list order would). The first thing a
    // shot touches is the earliest within reach of an obstacle moving on at its velocity
    // (one already in reach is not a hit the bot plans); on a tie the first listed.
    const std::size_t count = obstacles.size();
    std::vector<FlightTarget> targets;
    targets.reserve(count);
    for (const Obstacle& o : obstacles)
        targets.push_back({o.position, o.velocity, o.radius});
    const FlightTable table = FlightTable::Of(targets, p0, muzzle, sliding, Sphere::FLYING_SPEED);

    // A player does not aim through an on-screen control (the cannon's own touch area, a
    // button): a press there works the control instead of firing.
    const std::vector<ControlBox> controls = ControlBoxes();

    // Aims at every reachable marble and item, and a little to either side of it.
    const float offsets[] = {0.0f, -0.17f, 0.17f, -0.34f, 0.34f};
    for (const Obstacle& o : obstacles) {
        for (const float off : offsets) {
            const std::optional<glm::vec3> aim = AimAt(o, off, sliding, p0, muzzle);
            if (!aim || OnControl(controls, *aim)) continue;
            // The line the cannon fires along for a press there.
            const BallShooter::LineOfFire line =
                BallShooter::LineOfFireFor(shooter->type, p0, shooter->currentDirection, *aim);
            float tHit = ExitTime(line.from, line.direction);
            const std::size_t hitIndex =
                table.FirstHit(line.from, line.direction * Sphere::FLYING_SPEED, p0, tHit);
            const Obstacle* hit = hitIndex < count ? &obstacles[hitIndex] : nullptr;
            for (std::size_t k = 0; k < 2; ++k) {
                if (shots[k] == nullptr) continue;
                const float value =
                    ScoreShot(board.paths, *shots[k], line.from, line.direction, hit, tHit);
                if (value > best[k].value) {
                    best[k].value = value;
                    best[k].aim = *aim;
                    best[k].valid = true;
                }
            }
        }
    }
    return best;
}

void Autoplay::Press(glm::vec3 world) {
    Input::SetPointerPosition(Camera::main().WorldToScreen(world));
    Input::PressPointer();
    if (onPlayed) {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Press;
        e.x = world.x;
        e.y = world.y;
        onPlayed(e);
    }
}

void Autoplay::Release() {
    Input::ReleasePointer();
    if (onPlayed) {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Release;
        onPlayed(e);
    }
}

void Autoplay::BeforeFrame() {
    Track();
    if (releaseNext_) {
        Release();
        releaseNext_ = false;
        return;
    }
    if (Time::time() < waitUntil_ || !CannonReady()) return;
    const BallShooter* shooter = BallShooter::instance.get();
    const Sphere* current = shooter->slots[0].sphere.get();
    const Sphere* next = shooter->slots[1].sphere.get();
    const auto plans = BestShots(current, justSwapped_ ? nullptr : next);
    const Plan& now = plans[0];
    if (!justSwapped_ && next != nullptr) {
        const Plan& later = plans[1];
        if (later.valid && later.value > now.value + 40.0f && now.value < 150.0f) {
            // A tap on the cannon's touch area swaps the two marbles.
            glm::vec3 cannon = shooter->pivot()->position();
            if (auto* area = shooter->pivot()->GetComponentInChildren<TouchArea>())
                cannon = area->node()->position();
            Debug::Trace("Autoplay: swap for " + std::string(KindName(next->type)) + " worth " +
                         std::to_string(static_cast<int>(later.value)));
            Press(cannon);
            releaseNext_ = true;
            justSwapped_ = true;
            ++swaps_;
            waitUntil_ = Time::time() + BallShooter::MOVE_TIME + 0.05f;
            return;
        }
    }
    if (!now.valid) return;
    Debug::Trace("Autoplay: shoot " + std::string(KindName(current->type)) + " at (" +
                 std::to_string(now.aim.x) + ", " + std::to_string(now.aim.y) + ") worth " +
                 std::to_string(static_cast<int>(now.value)) + ", score " +
                 std::to_string(ScoreNumber::instance ? ScoreNumber::instance->number() : 0));
    Press(now.aim);
    releaseNext_ = true;
    justSwapped_ = false;
    ++shots_;
    // A moment to look before the next shot: 0.25 to 0.45 s.
    waitUntil_ = Time::time() + 0.25 + 0.2 * static_cast<double>(NextRandom(rng_) % 1000) / 1000.0;
}

}  // namespace orbrail
