#include "chain/sphere_controller.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "chain/chain_random.h"
#include "chain/const.h"
#include "chain/game_state.h"
#include "chain/list_balls.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/paths.h"
#include "level/ball_shooter.h"
#include "level/main_controller.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "engine/random.h"
#include "engine/time.h"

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

}  // namespace

std::span<const glm::vec3> SphereController::waypoints() const {
    const Paths* p = Paths::instance.get();
    if (p == nullptr || index < 0 || index >= static_cast<int>(p->waypoints.size())) {
        return kNoWaypoints;
    }
    return p->waypoints[static_cast<std::size_t>(index)];
}

void SphereController::ResetShared() {
    currentTypes.clear();
    lastSphere = 0;
    sameSpheres = 0;
    beginDelayTime = 0.0f;
    isPausing = false;
    endPausedTime = 0.0f;
}

void SphereController::Awake() {
    currentTypes.clear();
}

void SphereController::Start() {
    if (!attacks) {
        Debug::Log("SphereController: no level definition; path " + std::to_string(index) +
                   " stays empty");
        return;
    }
    defaultSpeed = attacks->speed;
    if (Node* old = FindWithTag("Quad")) Destroy(old);
    if (Node* old = FindWithTag("Paths")) Destroy(old);
    if (!attacks->quad.empty()) Instantiate("quad/" + attacks->quad);
    Instantiate("paths/" + attacks->pathSet.name);
    if (BallShooter* shooter = BallShooter::instance.get()) shooter->SetUp(*attacks);
    StartRoutine(SpawnRoutine());
    InvokeRepeating("IUpdateSmokeHole", 2.0f, 0.3f, [this] { IUpdateSmokeHole(); });
}

void SphereController::Update() {
    // The list is read anew each pass: a marble removed during the loop shortens it.
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        if (Sphere* s = spheres[i].get()) s->MyUpdate();
    }
    // Each entry leaves the list before its settle step: the group check it runs may
    // destroy marbles, which drops them from the list.
    while (!lateUpdateSpheres.empty()) {
        const Handle<Sphere> next = lateUpdateSpheres.front();
        lateUpdateSpheres.erase(lateUpdateSpheres.begin());
        if (Sphere* s = next.get()) s->MyLateUpdate();
    }
    CheckReversal();
}

Routine SphereController::SpawnRoutine() {
    co_await Wait(0.5f);
    {
        const MonoUtils& registry = MonoUtils::Get();
        const MainController* main = MainController::instance.get();
        const int paths = std::clamp(main != nullptr ? main->numPaths : attacks->numPaths, 1, 2);
        if (Sphere* t = MakeFrom(registry.trace[static_cast<std::size_t>(paths - 1)])) {
            t->Init(this);
            tracer_ = t;
        }
    }
    co_await Wait(3.0f);
    // The level definition stays alive while the routine runs, even if it is replaced.
    const std::shared_ptr<const Attacks> level = attacks;
    for (std::size_t i = 0; i < level->attacks.size(); ++i) {
        const Attack& a = level->attacks[i];
        beginDelayTime = Time::time;
        while (Time::time - beginDelayTime < a.delay) {
            co_await Wait(0.2f);
            if (spheres.empty()) {
                co_await Wait(1.0f);
                break;
            }
        }
        if (i == 0 && index == 1) co_await Wait(static_cast<float>(Random::Range(4, 8)));
        while (isPausing && Time::time < endPausedTime)
            co_await Wait(endPausedTime - Time::time);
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
    if (MainController* m = MainController::instance.get()) {
        m->OnPathEmptied(*this, lastRemovedAt_, lastRemovedPathIndex_);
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
        if (t == 0) endSlowDownTime = Time::time + GetSlowDownTime();
        m->iceLayer = std::min(token.iceLayer, Const::MAX_ICE_LAYERS);
    }
    if (!spheres.empty()) Spawn(false, Sphere::Type::Pusher);
}

Routine SphereController::RandomWave(const Attack& a) {
    lastSphere = Random::Range(0, static_cast<int>(MonoUtils::Get().spheres.size()));
    int n = Random::Range(a.ballFrom, a.ballTo + 1);
    std::vector<int> numbers;
    for (int k = 2; k <= n; ++k)
        numbers.push_back(k);
    const std::vector<int> hidden = GetRandomValues(numbers, a.numHidden);
    const std::vector<int> black = GetRandomValues(numbers, a.numBlack);
    Spawn(true, std::nullopt);
    endSlowDownTime = Time::time + GetSlowDownTime();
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
    if (!isLeader && !spheres.empty()) m->SetLeader(spheres.back().get());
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
    ColourGeneratorState state{lastSphere, sameSpheres};
    const int colours = static_cast<int>(MonoUtils::Get().spheres.size());
    const int c = NextNormalColour(state, attacks ? attacks->sameBallCoef : 200,
                                   attacks ? attacks->maxSameBalls : 4, colours);
    lastSphere = state.lastSphere;
    sameSpheres = state.sameSpheres;
    return c;
}

void SphereController::Add2ListTypes(Sphere::Type t) {
    for (SphereType& entry : currentTypes) {
        if (entry.type == t) {
            ++entry.number;
            return;
        }
    }
    currentTypes.push_back({t, 1});
}

void SphereController::RemoveFromListTypes(Sphere::Type t) {
    for (auto it = currentTypes.begin(); it != currentTypes.end(); ++it) {
        if (it->type != t) continue;
        if (--it->number <= 0) currentTypes.erase(it);
        return;
    }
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
    const float share = attacks->numPaths == 1 ? 1.0f : 0.5f;
    return share * (spheres.size() < 10 ? Sphere::SLOWDOWN_TIME_LONG : Sphere::SLOWDOWN_TIME_SHORT);
}

std::optional<glm::vec3> SphereController::GetPosition(glm::vec3 marker, int pathMarker, int side,
                                                       float distance, int& outPathIndex) const {
    const auto p = PositionAlong(waypoints(), marker, pathMarker, side, distance);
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

}  // namespace orbrail
