#include "chain/marble_effects.h"

#include <algorithm>
#include <string>

#include "chain/const.h"
#include "chain/follow_target.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"

namespace orbrail {

namespace {

constexpr float kIceEffectDepth = 0.3f;  // world units towards the viewer, in the marble
constexpr float kMarbleDiameter = 2.0f * Sphere::RADIUS;
constexpr int kEffectOrder = 15;  // above marbles and their ice covers
constexpr float kRevealSeconds = 1.0f;

// Makes an effect at s − forward that keeps to s at that offset.
Node* RidingEffect(const std::string& templateName, Sphere& s) {
    Node* fx = Instantiate(templateName, s.position() - kForward);
    if (fx == nullptr) return nullptr;
    auto* follow = fx->GetComponent<FollowTarget>();
    if (follow == nullptr) follow = fx->AddComponent<FollowTarget>();
    follow->Follow(s.node(), -kForward);
    return fx;
}

Node* Effect(const char* name, const char* picture, float size, float lifetime) {
    Node* n = Node::Create(name);
    n->AddComponent<SpriteRenderer>(picture, glm::vec2(size))->sortingOrder = kEffectOrder;
    if (lifetime > 0.0f) Destroy(n, lifetime);
    return n;
}

}  // namespace

void ShowColour(Sphere& s, int colour) {
    if (auto* sprite = s.GetComponent<SpriteRenderer>()) {
        sprite->sprite = "marble/" + std::string(KindName(NormalKind(colour)));
    }
}

void ShowRevealEffect(Sphere& s) {
    RidingEffect(MonoUtils::Get().hiddenExplosion, s);
}

void ShowRepaintEffect(Sphere& s) {
    if (Node* fx = RidingEffect(MonoUtils::Get().colorExplosion, s)) {
        Destroy(fx, REPAINT_EFFECT_SECONDS);
    }
}

void ShowBreakIceEffect(Sphere& s) {
    const auto& effects = MonoUtils::Get().breakIceFx;
    if (effects.empty()) return;
    const int i = std::clamp(s.iceLayer, 0, static_cast<int>(effects.size()) - 1);
    Node* fx = Instantiate(effects[static_cast<std::size_t>(i)], s.position(), s.node());
    if (fx == nullptr) return;
    fx->SetLocalPosition(-kIceEffectDepth * kForward);
    Destroy(fx, BREAK_ICE_EFFECT_SECONDS);
}

void RegisterSpecialEffectTemplates() {
    const auto add = [](const std::string& name, Engine::Factory factory) {
        if (!Templates::Has(name)) Templates::Register(name, std::move(factory));
    };
    add("fx/reveal",
        [] { return Effect("RevealHidden", "fx/color", kMarbleDiameter * 1.6f, kRevealSeconds); });
    // The repaint effect's life is set where it is made (it rides on its marble).
    add("fx/repaint", [] { return Effect("Repaint", "fx/color", kMarbleDiameter * 1.6f, 0.0f); });
    // One per number of layers left: the last layer breaks with the largest splinters.
    for (int left = 0; left < Const::MAX_ICE_LAYERS; ++left) {
        const float size = kMarbleDiameter * (1.8f - 0.25f * static_cast<float>(left));
        add("fx/breakIce" + std::to_string(left),
            [size] { return Effect("BreakIce", "fx/breakIce", size, 0.0f); });
    }
}

}  // namespace orbrail
