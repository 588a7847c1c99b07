/*
 * Builds the node templates a level scene spawns and runs the rain of bombs.
 * RegisterMarbleTemplates stores factories under the names that MonoUtils holds as strings, so the
 * two sides must agree on the spelling. RainBomb is a coroutine: on each turn it checks
 * GetTotalBalls, and when a drop is due it passes GetPositions to ChooseRainTarget and drops a
 * bomb there. The marbles are read afresh from the current ChainLevel for each drop, so the choice
 * follows the chains as they move and shrink.
 */
#include "chain/mono_utils.h"

#include <algorithm>

#include "chain/chain_level.h"
#include "chain/falling_bomb.h"
#include "chain/game_state.h"
#include "chain/marble_effects.h"
#include "chain/pusher.h"
#include "chain/sphere_controller.h"
#include "chain/trace.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"

namespace orbrail {

namespace {

constexpr float kDiameter = 2.0f * Sphere::RADIUS;
constexpr int kMarbleOrder = 10;  // above the track and shadows, below effects

template <class T = Sphere>
Node* MakeMarble(SphereKind kind, const std::string& picture) {
    Node* n = Node::Create(std::string(KindName(kind)));
    n->tag = "Sphere";
    auto* sprite = n->AddComponent<SpriteRenderer>(picture, glm::vec2(kDiameter));
    sprite->sortingOrder = kMarbleOrder;
    sprite->rolling = true;
    // Shots and chains meet through their trigger volumes of one marble radius. The tracer
    // carries none: it is in no chain list, so a shot has nowhere to join it.
    if (kind != SphereKind::Trace) n->AddComponent<CircleCollider>(Sphere::RADIUS);
    T* s = n->AddComponent<T>();
    s->type = kind;
    return n;
}

// A name already taken keeps its factory, so templates registered beforehand win and a second
// registration changes nothing.
void RegisterIfMissing(const std::string& name, Engine::Factory factory) {
    if (!Templates::Has(name)) Templates::Register(name, std::move(factory));
}

}  // namespace

const MonoUtils& MonoUtils::Get() {
    // Each engine's own object: an object lives in the table of the engine that made it.
    static const EngineLocal<MonoUtils> defaults;
    const MonoUtils* m = instance.get();
    return m != nullptr ? *m : defaults.get();
}

// Counts list entries, dead handles included, while GetPositions skips those; the total can thus
// be above 0 with no position to offer. Without a level it is 0.
int MonoUtils::GetTotalBalls() {
    int total = 0;
    if (const ChainLevel* level = ChainLevel::Find()) {
        for (const auto& h : level->paths) {
            if (const SphereController* c = h.get()) total += static_cast<int>(c->spheres.size());
        }
    }
    return total;
}

// Finds the live paths and the longest list first, then takes one marble per path in each round.
// Paths A and B with 3 and 1 marbles give A0, B0, A1, A2; a path that has run out is skipped.
std::vector<glm::vec3> MonoUtils::GetPositions() {
    std::vector<glm::vec3> out;
    const ChainLevel* level = ChainLevel::Find();
    if (level == nullptr) return out;
    std::vector<const SphereController*> paths;
    std::size_t rounds = 0;
    for (const auto& h : level->paths) {
        if (const SphereController* c = h.get()) {
            paths.push_back(c);
            rounds = std::max(rounds, c->spheres.size());
        }
    }
    for (std::size_t i = 0; i < rounds; ++i) {
        for (const SphereController* c : paths) {
            if (i >= c->spheres.size()) continue;
            if (const Sphere* s = c->spheres[i].get()) out.push_back(s->position());
        }
    }
    return out;
}

// Taken by value because the last entry is removed before the uniform pick. With 8 positions, r =
// 3 gives index 4 or 5, and r = 7 draws from indexes 0 to 6. With 3 to 5 positions, every r leads
// to the uniform pick.
std::optional<glm::vec3> ChooseRainTarget(std::vector<glm::vec3> positions) {
    if (positions.empty()) return std::nullopt;
    const int r = Random::Range(0, 10);
    if (r <= 5 && positions.size() >= 6) return positions[Random::Range(0, 2) == 0 ? 4 : 5];
    if (positions.size() <= 2) return positions[0];
    positions.pop_back();
    return positions[static_cast<std::size_t>(
        Random::Range(0, static_cast<int>(positions.size())))];
}

Routine MonoUtils::RainBomb() {
    // A count rather than a flag, so overlapping rains hold the cannon until the last one ends.
    // The loop below has no early return that would skip the matching decrement.
    ++numDroppingBomb;
    float lastDropTime = 0.0f;
    int drops = 0;
    while (GetTotalBalls() > 0 && drops < RAIN_BOMBS) {
        if (!GameState::IsNormal() || Time::time() - lastDropTime < RAIN_GAP) {
            co_await Wait(RAIN_POLL);
            continue;
        }
        // Finding no target leaves drops unchanged, so the loop polls again rather than using up a
        // bomb.
        if (const auto target = ChooseRainTarget(GetPositions())) {
            Node* dropped = Instantiate(rainBomb, *target + RAIN_FROM);
            ChainLevel::PlaySound(ChainSound::FireBall, kEffectVolume);
            if (auto* falling = dropped->GetComponent<FallingBomb>()) {
                falling->Fall(*target, RAIN_FALL_TIME);
            }
            lastDropTime = Time::time();
            ++drops;
        }
        if (drops < RAIN_BOMBS) co_await Wait(RAIN_POLL);
    }
    // Keeps the count up for another 0.6 seconds after the loop, even when the board emptied
    // early.
    co_await Wait(RAIN_GAP);
    --numDroppingBomb;
}

void RegisterMarbleTemplates() {
    RegisterSpecialEffectTemplates();
    for (int c = 0; c < kNormalKinds; ++c) {
        const SphereKind kind = NormalKind(c);
        const std::string picture = "marble/" + std::string(KindName(kind));
        // Captured by value: the factory runs later, when the loop's variables are gone.
        RegisterIfMissing(picture, [kind, picture] { return MakeMarble(kind, picture); });
        // Colour numbers in names start at 1 while colorIndex starts at 0: c = 0 gives
        // marble/Color1.
        const std::string color = "marble/Color" + std::to_string(c + 1);
        RegisterIfMissing(color, [color, c] {
            Node* n = MakeMarble(SphereKind::Color, color);
            n->GetComponent<Sphere>()->colorIndex = c;
            return n;
        });
    }
    for (const SphereKind kind :
         {SphereKind::MultiColor, SphereKind::Bomb, SphereKind::Hidden, SphereKind::Black}) {
        const std::string picture = "marble/" + std::string(KindName(kind));
        RegisterIfMissing(picture, [kind, picture] { return MakeMarble(kind, picture); });
    }
    RegisterIfMissing("marble/Pusher", [] {
        Node* n = MakeMarble<Pusher>(SphereKind::Pusher, "marble/Pusher");
        auto* pusher = n->GetComponent<Pusher>();
        for (const char* wheelName : {"Wheel1", "Wheel2"}) {
            // Pusher::OnDirectionChanged finds the wheels by these names, and Pusher::Update
            // expects the sprite and the Animator on the same node.
            Node* wheel = Node::Create(wheelName, n);
            wheel->AddComponent<SpriteRenderer>("marble/Wheel", glm::vec2(kDiameter * 0.4f))
                ->sortingOrder = kMarbleOrder + 1;
            auto* anim = wheel->AddComponent<Animator>();
            (std::string(wheelName) == "Wheel1" ? pusher->anim1 : pusher->anim2) = anim;
        }
        n->FindChild("Wheel1")->SetLocalPosition({-0.15f, 0.0f, 0.0f});
        n->FindChild("Wheel2")->SetLocalPosition({0.15f, 0.0f, 0.0f});
        return n;
    });
    for (const char* name : {"marble/Trace1", "marble/Trace2"}) {
        RegisterIfMissing(name, [] {
            Node* n = MakeMarble<Trace>(SphereKind::Trace, "marble/Trace");
            n->GetComponent<Trace>()->speed = kTraceSpeed;
            return n;
        });
    }
    RegisterIfMissing("shadow", [] {
        Node* n = Node::Create("Shadow");
        n->AddComponent<SpriteRenderer>("shadow", glm::vec2(kDiameter))->sortingOrder =
            kMarbleOrder - 1;
        return n;
    });
    RegisterIfMissing("ice", [] {
        Node* n = Node::Create("IceCover");
        n->AddComponent<SpriteRenderer>("ice/1", glm::vec2(kDiameter))->sortingOrder =
            kMarbleOrder + 2;
        return n;
    });
    RegisterIfMissing("fx/smokeHole", [] {
        Node* n = Node::Create("SmokeHole");
        n->AddComponent<SpriteRenderer>("fx/smoke", glm::vec2(kDiameter * 2.5f))->sortingOrder =
            kMarbleOrder + 4;
        return n;
    });
    RegisterIfMissing("fx/bombExplode", [] {
        Node* n = Node::Create("BombExplosion");
        n->AddComponent<SpriteRenderer>("fx/bomb", glm::vec2(kDiameter * 5.0f))->sortingOrder =
            kMarbleOrder + 5;
        // The timer starts as the node is built, so the spawning code need not remove the blast.
        Destroy(n, 0.6f);
        return n;
    });
    RegisterIfMissing("fx/rainBomb", [] {
        Node* n = Node::Create("RainBomb");
        n->AddComponent<SpriteRenderer>("marble/Bomb", glm::vec2(kDiameter))->sortingOrder =
            kMarbleOrder + 3;
        // RainBomb looks this component up to start the fall; without it the bomb would stay at
        // its starting point.
        n->AddComponent<FallingBomb>();
        return n;
    });
    RegisterIfMissing("fx/explode", [] {
        Node* n = Node::Create("Explosion");
        n->AddComponent<SpriteRenderer>("fx/explode", glm::vec2(kDiameter * 2.0f))->sortingOrder =
            kMarbleOrder + 5;
        Destroy(n, 0.5f);
        return n;
    });
}

}  // namespace orbrail
