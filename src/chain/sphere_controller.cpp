#include "chain/sphere_controller.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "chain/chain_random.h"
#include "chain/const.h"
#include "chain/game_state.h"
#include "chain/list_balls.h"
#include "chain/marble_effects.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/paths.h"
#include "chain/shot_join.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "platform/log.h"

namespace orbrail {

namespace {

Sphere* MakeFrom(const std::string& templateName) {
    Node* n = Instantiate(templateName);
    return n != nullptr ? n->GetComponent<Sphere>() : nullptr;
}

const std::vector<glm::vec3> kNoWaypoints;

// A named function, not a lambda: a coroutine frame that held a closure would have a member
// of a type without linkage once this file is compiled inside a unity source.
bool IsListed(const std::vector<int>& numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// The smoke shows while the front marble is nearer the hole than this, in world units
// along the path counted from the start waypoint of its segment.
constexpr float kSmokeDistance = 2.5f;
constexpr float kSmokeDepth = 0.4f;  // towards the viewer

bool IsOn(const SphereController& c, const Sphere* s) {
    return s != nullptr && c.IndexOf(s) >= 0;
}

// The marble just behind s in the list is a shot still joining with s as its leader: the
// gap behind s is the one that shot is pushing open, and its join closes it.
bool IsLeadingAJoin(const SphereController& c, const Sphere& s) {
    const int i = c.IndexOf(&s);
    const Sphere* next = i >= 0 ? c.At(i + 1) : nullptr;
    return next != nullptr && next->status == Sphere::Status::Joining &&
           next->join().leader.get() == &s;
}

}  // namespace

std::span<const glm::vec3> SphereController::waypoints() const {
    const Paths* p = Paths::instance.get();
    if (p == nullptr || index < 0 || index >= static_cast<int>(p->waypoints.size())) {
        return kNoWaypoints;
    }
    return p->waypoints[static_cast<std::size_t>(index)];
}

PathSpan SphereController::path() const {
    const Paths* p = Paths::instance.get();
    if (p == nullptr || index < 0 || index >= static_cast<int>(p->waypoints.size())) return {};
    const auto i = static_cast<std::size_t>(index);
    return PathSpan(p->waypoints[i], p->segments[i]);
}

const Attacks* SphereController::attacks() {
    const ChainLevel* level = ChainLevel::Find();
    return level != nullptr ? level->attacks.get() : nullptr;
}

void SphereController::Awake() {
    ChainLevel& level = ChainLevel::Current();
    level.ClearCensus();
    level.paths.emplace_back(this);
}

void SphereController::Start() {
    const Attacks* attacks = SphereController::attacks();
    if (attacks == nullptr) {
        Debug::Warning("SphereController: no level definition; path " + std::to_string(index) +
                       " stays empty");
        return;
    }
    defaultSpeed = attacks->speed;
    if (Node* old = FindWithTag("Quad")) Destroy(old);
    if (Node* old = FindWithTag("Paths")) Destroy(old);
    if (!attacks->quad.empty()) Instantiate("quad/" + attacks->quad);
    Instantiate("paths/" + attacks->pathSet.name);
    if (ChainListener* l = ChainLevel::Current().listener()) l->OnPathStarted(*attacks);
    StartRoutine(SpawnRoutine());
    InvokeRepeating("IUpdateSmokeHole", 2.0f, 0.3f, [this] { IUpdateSmokeHole(); });
}

void SphereController::Update() {
    // The path set stays in place through the frame (a new one comes only with a Start).
    const PathSpan w = path();
    // The list is read anew each pass: a marble removed during the loop shortens it.
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        if (Sphere* s = spheres[i].get()) s->MyUpdate(w);
    }
    // Each entry leaves the list before its settle step: the group check it runs may
    // destroy marbles, which drops them from the list.
    while (!lateUpdateSpheres.empty()) {
        const Handle<Sphere> next = lateUpdateSpheres.front();
        lateUpdateSpheres.erase(lateUpdateSpheres.begin());
        if (Sphere* s = next.get()) ShotJoin::Settle(*s);
    }
    CheckReversal();
}

Routine SphereController::SpawnRoutine() {
    co_await Wait(0.5f);
    {
        const MonoUtils& registry = MonoUtils::Get();
        const int paths = std::clamp(ChainLevel::Current().attacks->numPaths, 1, 2);
        if (Sphere* t = MakeFrom(registry.trace[static_cast<std::size_t>(paths - 1)])) {
            t->Init(this);
            tracer_ = t;
        }
    }
    co_await Wait(3.0f);
    // The level definition stays alive while the routine runs, even if it is replaced.
    ChainLevel& shared = ChainLevel::Current();
    const std::shared_ptr<const Attacks> level = shared.attacks;
    for (std::size_t i = 0; i < level->attacks.size(); ++i) {
        const Attack& a = level->attacks[i];
        shared.beginDelayTime = Time::time();
        while (Time::time() - shared.beginDelayTime < a.delay) {
            co_await Wait(0.2f);
            if (spheres.empty()) {
                co_await Wait(1.0f);
                break;
            }
        }
        if (i == 0 && index == 1) co_await Wait(static_cast<float>(Random::Range(4, 8)));
        while (shared.isPausing && Time::time() < shared.endPausedTime)
            co_await Wait(shared.endPausedTime - Time::time());
        while (GameState::IsBackwarding() || (!spheres.empty() && DistanceToLast() < SPAWN_GAP)) {
            co_await Wait(1.0f);
        }
        if (!a.listBalls.empty()) {
            co_await ListedWave(a);
        } else {
            co_await RandomWave(a);
        }
    }
    completeSpawning = true;
    // The player may clear the board while the last wave is still coming in; then no later
    // removal reports the path emptied, and the level would never end.
    if (spheres.empty()) CompletePath();
}

void SphereController::CompletePath() {
    if (ChainListener* l = ChainLevel::Current().listener()) {
        l->OnPathEmptied(*this, lastRemovedAt_, lastRemovedPathIndex_);
    }
}

Routine SphereController::ListedWave(const Attack& a) {
    const std::vector<BallToken> tokens = ReadListBalls(a.listBalls);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const BallToken& token = tokens[t];
        bool leads = true;
        if (t > 0) {
            for (;;) {
                if (spheres.empty()) break;
                const float d = DistanceToLast();
                if (d >= SPAWN_GAP) break;
                if (d >= Sphere::SPACING) {
                    leads = false;
                    break;
                }
                co_await NextFrame();
            }
        }
        std::optional<Sphere::Type> kind = token.kind;
        if (token.uniformColour) kind = NormalKind(Random::Range(0, kNormalKinds));
        Sphere* m = Spawn(leads, kind);
        if (t == 0) endSlowDownTime = Time::time() + GetSlowDownTime();
        m->iceLayer = std::min(token.iceLayer, Const::MAX_ICE_LAYERS);
    }
    if (!spheres.empty()) Spawn(false, Sphere::Type::Pusher);
}

Routine SphereController::RandomWave(const Attack& a) {
    ChainLevel::Current().lastSphere =
        Random::Range(0, static_cast<int>(MonoUtils::Get().spheres.size()));
    int n = Random::Range(a.ballFrom, a.ballTo + 1);
    std::vector<int> numbers;
    for (int k = 2; k <= n; ++k)
        numbers.push_back(k);
    const std::vector<int> hidden = GetRandomValues(numbers, a.numHidden);
    const std::vector<int> black = GetRandomValues(numbers, a.numBlack);
    Spawn(true, std::nullopt);
    endSlowDownTime = Time::time() + GetSlowDownTime();
    co_await NextFrame();
    while (n > 0) {
        if (spheres.empty()) {
            if (n == 1) {
                n = 0;  // no pusher for an emptied path
            } else {
                Spawn(true, std::nullopt);
                --n;
            }
        } else {
            const float d = DistanceToLast();
            if (d >= SPAWN_GAP && n != 1) {
                Spawn(true, std::nullopt);
                --n;
            } else if (d >= Sphere::SPACING) {
                std::optional<Sphere::Type> kind;
                if (n == 1)
                    kind = Sphere::Type::Pusher;
                else if (IsListed(hidden, n))
                    kind = Sphere::Type::Hidden;
                else if (IsListed(black, n))
                    kind = Sphere::Type::Black;
                Spawn(false, kind);
                --n;
            }
        }
        co_await NextFrame();
    }
}

Sphere* SphereController::Spawn(bool isLeader, std::optional<Sphere::Type> type) {
    Sphere* m = type ? Spawn(*type) : SpawnRandom();
    m->node()->SetParent(node());
    m->Init(this);
    // A new marble follows only a marble rolling on the path: a shot still joining at the
    // entrance is already off it, and leading the wave from there froze or misled the chain.
    Sphere* last = spheres.empty() ? nullptr : spheres.back().get();
    if (!isLeader && last != nullptr && last->status == Sphere::Status::Moving) m->SetLeader(last);
    Watch(*m);
    m->Move();
    spheres.emplace_back(m);
    if (type == Sphere::Type::Pusher) {
        listPushers.emplace_back(m);
    } else if (IsNormalKind(m->type)) {
        Add2ListTypes(m->type);
    } else if (type == Sphere::Type::Hidden) {
        Add2ListTypes(m->hiddenType);
    }
    return m;
}

Sphere* SphereController::Spawn(std::optional<Sphere::Type> type) {
    const MonoUtils& r = MonoUtils::Get();
    const int colours = static_cast<int>(r.spheres.size());
    if (!type) {
        int c = Random::Range(0, colours);
        const auto& currentTypes = ChainLevel::Current().currentTypes;
        if (!currentTypes.empty()) {
            c = ColourOf(currentTypes[static_cast<std::size_t>(
                                          Random::Range(0, static_cast<int>(currentTypes.size())))]
                             .type);
        }
        return MakeFrom(r.spheres[static_cast<std::size_t>(c)]);
    }
    switch (*type) {
        case Sphere::Type::MultiColor:
            return MakeFrom(r.multiColor);
        case Sphere::Type::Bomb:
            return MakeFrom(r.bomb);
        case Sphere::Type::Color: {
            const int c = Random::Range(0, colours);
            Sphere* s = MakeFrom(r.sphereColors[static_cast<std::size_t>(c)]);
            s->colorIndex = c;
            return s;
        }
        case Sphere::Type::Pusher:
            return MakeFrom(r.pusher);
        case Sphere::Type::Hidden: {
            Sphere* s = MakeFrom(r.hidden);
            s->hiddenType = NormalKind(GetNormalRandom());
            return s;
        }
        case Sphere::Type::Black:
            return MakeFrom(r.black);
        default:
            break;
    }
    const int c = std::clamp(ColourOf(*type), 0, colours - 1);
    return MakeFrom(r.spheres[static_cast<std::size_t>(c)]);
}

Sphere* SphereController::SpawnRandom() {
    return MakeFrom(MonoUtils::Get().spheres[static_cast<std::size_t>(GetNormalRandom())]);
}

int SphereController::GetNormalRandom() {
    ChainLevel& level = ChainLevel::Current();
    ColourGeneratorState state{level.lastSphere, level.sameSpheres};
    const int colours = static_cast<int>(MonoUtils::Get().spheres.size());
    const Attacks* a = level.attacks.get();
    const int c = NextNormalColour(state, a != nullptr ? a->sameBallCoef : 200,
                                   a != nullptr ? a->maxSameBalls : 4, colours);
    level.lastSphere = state.lastSphere;
    level.sameSpheres = state.sameSpheres;
    return c;
}

void SphereController::Add2ListTypes(Sphere::Type t) {
    ChainLevel::Current().CountIn(t);
}

void SphereController::RemoveFromListTypes(Sphere::Type t) {
    ChainLevel::Current().CountOut(t);
}

void SphereController::ChangeSphereType(Sphere& s, Sphere::Type t) {
    RemoveFromListTypes(s.type == Sphere::Type::Hidden ? s.hiddenType : s.type);
    s.type = t;
    if (IsNormalKind(t)) Add2ListTypes(t);
}

void SphereController::Watch(Sphere& s) {
    const Handle<SphereController> self(this);
    s.onDestroyed.Add(this, [self](Sphere& m) {
        if (SphereController* c = self.get()) c->OnSphereDestroyed(m);
    });
}

void SphereController::Insert(Sphere& s, int at) {
    const int clamped = std::clamp(at, 0, static_cast<int>(spheres.size()));
    spheres.insert(spheres.begin() + clamped, Handle<Sphere>(&s));
    if (IsNormalKind(s.type)) {
        Add2ListTypes(s.type);
    } else if (s.type == Sphere::Type::MultiColor) {
        listMultiColors.emplace_back(&s);
    }
    Watch(s);
}

void SphereController::OnSphereDestroyed(Sphere& s) {
    // The handle of a marble being destroyed may already read null; compare by id.
    const auto dropById = [&s](std::vector<Handle<Sphere>>& list) {
        const std::uint64_t id = s.id();
        const auto it = std::find_if(list.begin(), list.end(),
                                     [id](const Handle<Sphere>& h) { return h.id() == id; });
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    const bool wasListed = dropById(spheres);
    if (IsNormalKind(s.type)) {
        RemoveFromListTypes(s.type);
    } else if (s.type == Sphere::Type::Pusher) {
        dropById(listPushers);
    } else if (s.type == Sphere::Type::MultiColor) {
        dropById(listMultiColors);
    } else if (s.type == Sphere::Type::Hidden) {
        RemoveFromListTypes(s.hiddenType);
    }
    dropById(lateUpdateSpheres);
    // Only the removal of the list's last marble empties the path, and only once.
    if (wasListed && spheres.empty()) {
        lastRemovedAt_ = s.position();
        lastRemovedPathIndex_ = s.pathIndex;
        if (completeSpawning) CompletePath();
    }
}

float SphereController::DistanceToLast() const {
    const auto w = waypoints();
    const Sphere* last = spheres.empty() ? nullptr : spheres.back().get();
    if (w.empty() || last == nullptr) return 0.0f;
    return glm::length(w[0] - last->position());
}

float SphereController::GetSlowDownTime() const {
    const float share = ChainLevel::Current().attacks->numPaths == 1 ? 1.0f : 0.5f;
    return share * (spheres.size() < 10 ? Sphere::SLOWDOWN_TIME_LONG : Sphere::SLOWDOWN_TIME_SHORT);
}

std::optional<glm::vec3> SphereController::GetPosition(glm::vec3 marker, int pathMarker, int side,
                                                       float distance, int& outPathIndex) const {
    const auto p = PositionAlong(path(), marker, pathMarker, side, distance);
    if (!p) return std::nullopt;
    outPathIndex = p->pathIndex;
    return p->point;
}

int SphereController::IndexOf(const Sphere* s) const {
    if (s == nullptr) return -1;
    const std::uint64_t id = s->id();
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        if (spheres[i].id() == id) return static_cast<int>(i);
    }
    return -1;
}

Sphere* SphereController::At(int i) const {
    if (i < 0 || i >= static_cast<int>(spheres.size())) return nullptr;
    return spheres[static_cast<std::size_t>(i)].get();
}

void SphereController::OnListSpheresChanged(Sphere& s, int minForExploding) {
    using T = Sphere::Type;
    if (s.type == T::MultiColor && s.isHeader()) {
        // A joker heading a segment waits until it is joined (a pusher ahead does not count).
        const Sphere* ahead = s.GetNext();
        if (ahead != nullptr && ahead->type != T::Pusher) {
            ArrangeSpheres(false);
            return;
        }
    }
    std::vector<Sphere*> group =
        s.type == T::MultiColor ? s.GetTheSamesOfMultiColor() : s.GetTheSames();
    bool exploding = false;
    if (group.empty() || static_cast<int>(group.size()) < minForExploding ||
        group.front()->type == T::Hidden) {
        if (s.type != T::MultiColor) {
            // A joker anywhere on the path may complete a group now. Each check may remove
            // jokers, so the list is read from a copy and only jokers still on it are checked.
            const std::vector<Handle<Sphere>> jokers = listMultiColors;
            for (auto it = jokers.rbegin(); it != jokers.rend(); ++it) {
                Sphere* m = it->get();
                if (IsOn(*this, m) && m->type == T::MultiColor) OnListSpheresChanged(*m, 3);
            }
        }
    } else {
        Sphere* first = group.front();
        Sphere* last = group.back();
        // The marbles just outside the group are revealed and lose a layer of ice, unless
        // the group's end marble on that side is iced itself.
        if (first->iceLayer == 0) {
            RevealHiddenSphere(first->leader());
            BreakIceSphere(first->leader());
        }
        if (last->iceLayer == 0) {
            RevealHiddenSphere(last->follower());
            BreakIceSphere(last->follower());
        }
        // The head's replacement flags go with the exploding marbles, so that removing them
        // does not hand a replacement boost on to the marbles behind.
        const Sphere* h = Sphere::GetHead(first);
        for (Sphere* m : group) {
            if (m->iceLayer != 0) continue;
            m->status = Sphere::Status::Exploding;
            m->CarryReplacementOf(*h);
        }
        // An iced marble only loses a layer (and its bomb mark) and stays. The match's
        // colour changes are told once, after its marbles have left the board.
        ChainLevel& level = ChainLevel::Current();
        level.BeginMatch();
        for (Sphere* m : group) {
            if (m->iceLayer == 0) {
                m->Explode();
            } else {
                m->BreakIce();
                m->willExplode = false;
            }
        }
        level.EndMatch();
        if (ChainListener* l = level.listener()) {
            l->OnGroupExploded(group, GroupScore(static_cast<int>(group.size())));
        }
        ChainLevel::PlaySound(ChainSound::Match, kEffectVolume);
        exploding = true;
    }

    // A pusher with nothing left to push (first on the path, or right behind another
    // pusher) is removed with a bonus.
    const std::vector<Handle<Sphere>> pushers = listPushers;
    for (auto it = pushers.rbegin(); it != pushers.rend(); ++it) {
        Sphere* p = it->get();
        if (!IsOn(*this, p) || !p->isHeader()) continue;
        const int i = IndexOf(p);
        const Sphere* ahead = At(i - 1);
        if (i == 0 || (ahead != nullptr && ahead->type == T::Pusher)) {
            p->Explode();
            if (ChainListener* l = ChainLevel::Current().listener())
                l->OnPusherRemoved(PUSHER_BONUS);
        }
    }
    ArrangeSpheres(exploding);
}

void SphereController::ArrangeSpheres(bool isExploding) {
    using T = Sphere::Type;
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        Sphere* s = spheres[i].get();
        if (s == nullptr || s->type == T::Pusher || s->follower() != nullptr) continue;
        // A shot still joining is not the rear of a segment, and the part it pushes ahead
        // faces no gap: its join links them. Stopping or rolling back either would undo the
        // push under way, and the slide's end would then take off a push and a saved speed
        // the head no longer holds, and the joined chain would run backwards.
        if (s->status == Sphere::Status::Joining || IsLeadingAJoin(*this, *s)) continue;
        if (i + 1 < spheres.size()) {
            const Sphere* r = spheres[i + 1].get();  // front marble of what follows
            if (r == nullptr) continue;
            if (s->type == r->type || s->type == T::MultiColor || r->type == T::Pusher ||
                r->type == T::MultiColor) {
                if (!GameState::IsReversing()) Reverse(*s, isExploding);
            } else {
                Stop(*s);
            }
        } else if (DistanceToLast() >= SPAWN_GAP) {
            Stop(*s);  // no pusher behind: the chain stops once clear of the entrance
        }
    }
}

void SphereController::Stop(Sphere& s) {
    bool rolledBack = false;
    for (Sphere* x = &s; x != nullptr; x = x->leader()) {
        x->SetSpeedAtOnce(0.0f);
        x->tweeningTo.reset();
        if (x->isHeader()) {
            x->EndReplacingPusher();
            rolledBack = x->direction() == -1 && !x->isBackwarding();
        }
    }
    // A segment stopped while it rolled back to close a gap (a later group check found the
    // gap no longer matching) has ended its roll-back: it faces the hole again, and the
    // roll-back's play state ends now rather than when the slow part behind arrives.
    if (rolledBack && reversal_ == Reversal::Rolling) {
        for (Sphere* x = &s; x != nullptr; x = x->leader())
            x->SetDirection(1);
        EndReversal();
    }
}

void SphereController::DoReverse(Sphere& s) {
    for (Sphere* x = &s; x != nullptr; x = x->leader()) {
        x->SetSpeedAtOnce(Sphere::REVERSE_SPEED);
        x->tweeningTo.reset();
        x->SetDirection(-1);
        if (x->isHeader()) x->EndReplacingPusher();
    }
}

void SphereController::Reverse(Sphere& s, bool isExploding) {
    GameState::BeginReversing();
    reversal_ = Reversal::Rolling;
    if (!isExploding) {
        DoReverse(s);
        return;
    }
    // After an explosion the segment first halts, then rolls back with its rear marble
    // leading, unless that marble is gone or followed again by then.
    Stop(s);
    reversal_ = Reversal::Halting;
    const Handle<SphereController> self(this);
    const Handle<Sphere> rear(&s);
    RunAfter(*this, REVERSE_DELAY, [self, rear] {
        SphereController* c = self.get();
        if (c == nullptr) {
            GameState::EndReversing();
            return;
        }
        Sphere* r = rear.get();
        if (IsOn(*c, r) && r->follower() == nullptr && !IsLeadingAJoin(*c, *r)) {
            c->reversal_ = Reversal::Rolling;
            c->DoReverse(*r);
        } else {
            c->EndReversal();
        }
    });
}

void SphereController::EndReversal() {
    GameState::EndReversing();
    reversal_ = Reversal::None;
}

void SphereController::OnRolledBackSegmentCaught(Sphere& joint) {
    // The task belongs to the controller, not to the marble: the roll-back is over even if
    // the marble is gone by the next frame.
    reversal_ = Reversal::Caught;
    const Handle<SphereController> self(this);
    const Handle<Sphere> at(&joint);
    RunAfter(*this, 0.0f, [self, at] {
        SphereController* c = self.get();
        if (c == nullptr) return;
        c->EndReversal();
        Sphere* s = at.get();
        if (IsOn(*c, s)) c->OnListSpheresChanged(*s, 3);
    });
}

void SphereController::CheckReversal() {
    // The backward effect turns other segments round too; the check waits for its end.
    if (reversal_ != Reversal::Rolling || GameState::IsBackwarding()) return;
    Sphere* rolling = nullptr;  // the rearmost head turned towards the entrance
    for (const auto& h : spheres) {
        Sphere* s = h.get();
        if (s != nullptr && s->isHeader() && s->direction() == -1) rolling = s;
    }
    if (rolling == nullptr) {
        EndReversal();  // the rolled-back segment is gone
        return;
    }
    Sphere* rear = Sphere::GetTail(rolling);
    if (IndexOf(rear) + 1 == static_cast<int>(spheres.size())) {
        // The segment behind is gone: there is nothing left to roll back to.
        Stop(*rear);
        EndReversal();
        return;
    }
    // The rear marble has come back to the entrance (less than a radius of path behind
    // it): it can go no further, and whatever lies behind it already overlapped it before
    // it got there (marbles crowded at the entrance), so no catch-up will ever tell of
    // the meeting. The roll-back ends there, its segment standing still.
    if (!PositionAlong(path(), rear->position(), rear->pathIndex, -1, Sphere::RADIUS)) {
        Stop(*rear);
        if (reversal_ != Reversal::None) EndReversal();
    }
}
void SphereController::BreakIceSphere(Sphere* s) {
    if (s != nullptr && s->iceLayer > 0) s->BreakIce();
}

void SphereController::RevealHiddenSphere(Sphere* s) {
    if (s == nullptr || s->type != Sphere::Type::Hidden) return;
    ShowColour(*s, ColourOf(s->hiddenType));
    s->type = s->hiddenType;  // the census already counts its colour
    ShowRevealEffect(*s);
}

void SphereController::OnBombTouchSphere(Sphere& s) {
    for (Sphere* m : s.GetAroundSpheres(Sphere::SHOT_REACH))
        m->willExplode = true;
    const Handle<SphereController> self(this);
    const Handle<Sphere> hit(&s);
    RunAfter(*this, 0.0f, [self, hit] {
        GameState::EndFlying();
        SphereController* c = self.get();
        Sphere* m = hit.get();
        if (c != nullptr && m != nullptr && c->IndexOf(m) >= 0) c->OnListSpheresChanged(*m, 1);
    });
}
void SphereController::Pause() {
    ChainLevel& level = ChainLevel::Current();
    level.isPausing = true;
    level.endPausedTime = Time::time() + Const::PAUSE_TIME;
    // Each pause clears the flag PAUSE_TIME after itself, so a second pause moves the end
    // of spawning on but not the end of the standstill that the first one started.
    const Handle<ChainLevel> owner(&level);
    RunAfter(level, Const::PAUSE_TIME, [owner] {
        if (ChainLevel* l = owner.get()) l->isPausing = false;
    });
    ChainLevel::PlaySound(ChainSound::Pause, kEffectVolume);
}

void SphereController::Backward(float time) {
    GameState::BeginBackwarding();
    ChainLevel& level = ChainLevel::Current();
    const Handle<ChainLevel> owner(&level);
    RunAfter(level, time, [owner] {
        if (const ChainLevel* l = owner.get()) {
            for (const auto& h : l->paths) {
                if (SphereController* c = h.get()) c->EndBackwarding();
            }
        }
        GameState::EndBackwarding();
    });
    ChainLevel::PlaySound(ChainSound::MoveBack, kEffectVolume);
}

void SphereController::EndBackwarding() {
    for (const auto& h : spheres) {
        Sphere* s = h.get();
        if (s != nullptr && s->isHeader() && s->isBackwarding()) s->EndBackwarding();
    }
    if (Sphere* t = tracer_.get(); t != nullptr && t->isBackwarding()) t->EndBackwarding();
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
