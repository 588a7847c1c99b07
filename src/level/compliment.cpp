/*
 * Shows a compliment picture for SHOW_TIME seconds and then hides it. The animator's state is the
 * only lock: DoTask goes ahead in "Idle" alone, and the delayed EndShow returns it there.
 */
#include "level/compliment.h"

#include <array>

#include "engine/animator.h"
#include "engine/sprite_renderer.h"

namespace orbrail {

const char* Compliment::Name(Type type) {
    static constexpr std::array<const char*, 7> kNames = {
        "Threehit", "Fourhit", "GoodJob", "Great", "Welldone", "Excellent", "Awesome"};
    const auto i = static_cast<std::size_t>(type);
    // A value outside the enum gives an empty name, not a read past the table.
    return i < kNames.size() ? kNames[i] : "";
}

void Compliment::Awake() {
    if (!anim) anim = GetComponent<Animator>();
    if (!sRenderer) sRenderer = GetComponent<SpriteRenderer>();
    if (Animator* a = anim.get()) a->states.emplace("show", "show");
}

bool Compliment::IsAvailable2Show() const {
    const Animator* a = anim.get();
    return a != nullptr && a->IsInState("Idle");
}

void Compliment::DoTask(Type type) {
    if (!IsAvailable2Show()) return;
    const auto i = static_cast<std::size_t>(type);
    if (SpriteRenderer* r = sRenderer.get()) {
        // A type with no picture in the list keeps the previous one.
        if (i < sprites.size()) r->sprite = sprites[i];
        r->visible = true;
    }
    // Not null here: IsAvailable2Show is false without an animator.
    Animator* a = anim.get();
    a->SetTrigger("show");
    // The show animation's end: back to Idle with the banner hidden.
    Invoke("EndShow", SHOW_TIME, [this] {
        if (Animator* an = anim.get()) an->Play("Idle");
        if (SpriteRenderer* r = sRenderer.get()) r->visible = false;
    });
}

}  // namespace orbrail
