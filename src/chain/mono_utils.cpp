#include "chain/mono_utils.h"

#include "chain/special_effects.h"
#include "chain/special_spheres.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"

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
    // Shots and chains meet through their trigger volumes of one marble radius. The tracer
    // carries none: it is in no chain list, so a shot has nowhere to join it.
    if (kind != SphereKind::Trace) n->AddComponent<CircleCollider>(Sphere::RADIUS);
    T* s = n->AddComponent<T>();
    s->type = kind;
    return n;
}

void RegisterIfMissing(const std::string& name, Engine::Factory factory) {
    if (!Templates::Has(name)) Templates::Register(name, std::move(factory));
}

}  // namespace

const MonoUtils& MonoUtils::Get() {
    static const MonoUtils defaults;
    const MonoUtils* m = instance.get();
    return m != nullptr ? *m : defaults;
}

void RegisterMarbleTemplates() {
    RegisterSpecialEffectTemplates();
    for (int c = 0; c < kNormalKinds; ++c) {
        const SphereKind kind = NormalKind(c);
        const std::string picture = "marble/" + std::string(KindName(kind));
        RegisterIfMissing(picture, [kind, picture] { return MakeMarble(kind, picture); });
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
    RegisterIfMissing("fx/explode", [] {
        Node* n = Node::Create("Explosion");
        n->AddComponent<SpriteRenderer>("fx/explode", glm::vec2(kDiameter * 2.0f))->sortingOrder =
            kMarbleOrder + 5;
        Destroy(n, 0.5f);
        return n;
    });
}

}  // namespace orbrail
