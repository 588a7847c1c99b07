// The special marbles' side of matching: the replacement of a lost pusher, ice layers, the
// reveal of hidden marbles, and the landing of bomb and colour shots.
#include <algorithm>
#include <string>

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/marble_effects.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "ui/sound.h"
#include "ui/timer.h"

namespace orbrail {

namespace {

// Marbles on each side of the hit marble that a bomb marks and a colour shot repaints.
constexpr int kShotReach = 2;

}  // namespace

void ShowColour(Sphere& s, int colour) {
    if (auto* sprite = s.GetComponent<SpriteRenderer>()) {
        sprite->sprite = "marble/" + std::string(KindName(NormalKind(colour)));
    }
}

void Sphere::BeginReplacingPusher(Sphere& pusher) {
    pusher.Explode();  // not fallen, no bonus
    const SphereController* c = controller.get();
    if (c != nullptr && c->IndexOf(this) != 0 && !GameState::IsReplacingPusher() && isHeader()) {
        SetSpeedAtOnce(speed + REPLACE_SPEED);
        replacingPusher = true;
        GameState::BeginReplacingPusher();
    }
}

void Sphere::EndReplacingPusher() {
    // A pending end holds the replacement's play state as much as the boost itself does.
    if (replacingPusher || pendingEndReplacingPusher) GameState::EndReplacingPusher();
    replacingPusher = false;
    pendingEndReplacingPusher = false;
}

void Sphere::BreakIce() {
    if (iceLayer <= 0) return;
    --iceLayer;
    if (iceLayer == 0) {
        if (Node* cover = iceCover.get()) Destroy(cover);
        iceCover.Reset();
    } else if (Node* cover = iceCover.get()) {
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
    SphereController* c = controller.get();
    Instantiate(MonoUtils::Get().bombExplosion, o.position() - kForward);
    MyDestroy();
    if (c != nullptr) c->OnBombTouchSphere(o);
    Sound::Play(Sound::Others::Explosion, kEffectVolume);
}

void Sphere::LandColor(Sphere& o) {
    SphereController* c = controller.get();
    const auto kind = NormalKind(colorIndex);
    MyDestroy();
    for (Sphere* s : o.GetAroundSpheres(kShotReach)) {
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
    Sound::Play(Sound::Others::ChangeColor, kEffectVolume);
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
    for (Sphere* m : s.GetAroundSpheres(kShotReach))
        m->willExplode = true;
    const Handle<SphereController> self(this);
    const Handle<Sphere> hit(&s);
    Timer::Schedule(this, 0.0f, [self, hit] {
        GameState::EndFlying();
        SphereController* c = self.get();
        Sphere* m = hit.get();
        if (c != nullptr && m != nullptr && c->IndexOf(m) >= 0) c->OnListSpheresChanged(*m, 1);
    });
}

}  // namespace orbrail
