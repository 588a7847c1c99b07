/*
 * Steps a node through named states on the game clock and turns the time spent in a state into the
 * node's scale. Triggers and finished clips both enter a state through Play, which restarts its
 * clock. ShowHideAnimation fills the tables in Awake and from then on only reads the state and its
 * progress.
 */
#include "engine/animator.h"

#include <algorithm>

#include "engine/time.h"

namespace orbrail {

void Animator::SetTrigger(std::string_view name) {
    firedTriggers.emplace_back(name);
    if (auto it = states.find(name); it != states.end()) Play(it->second);
}

void Animator::Play(std::string_view state) {
    state_ = std::string(state);
    stateTime_ = 0.0f;
}

float Animator::ClipLength(std::string_view state) const {
    auto it = clips.find(state);
    return it != clips.end() ? it->second.length : 0.0f;
}

float Animator::Progress() const {
    const float length = ClipLength(state_);
    return length > 0.0f ? std::min(1.0f, stateTime_ / length) : 1.0f;
}

void Animator::Update() {
    auto it = clips.find(state_);
    if (it == clips.end()) return;
    stateTime_ += Time::deltaTime() * speed;
    // Play zeroes the time, so any overshoot past the clip's end is dropped. With an empty next
    // the time keeps growing and Progress holds at 1.
    if (stateTime_ >= it->second.length && !it->second.next.empty()) Play(it->second.next);
}

void ShowHideAnimation::Configure(Animator& anim, float showLength, float hideLength) {
    anim.states["show"] = "Show";
    anim.states["hide"] = "Hide";
    anim.clips["Show"] = {showLength, "Idle"};
    anim.clips["Hide"] = {hideLength, ""};
}

void ShowHideAnimation::Awake() {
    Animator* a = GetComponent<Animator>();
    if (a == nullptr) a = node()->AddComponent<Animator>();
    Configure(*a, showLength, hideLength);
    anim_ = a;
    baseScale_ = node()->localScale().x;
}

void ShowHideAnimation::Update() {
    const Animator* a = anim_.get();
    if (a == nullptr) return;
    float k = 1.0f;
    // Smoothstep of the clip's progress.
    const float t = a->Progress();
    // Halfway through Show, t = 0.5 gives eased = 0.5 and k = 0.82 + 0.18 * 0.5 = 0.91.
    const float eased = t * t * (3.0f - 2.0f * t);
    if (a->IsInState("Show")) k = POP_SCALE + (1.0f - POP_SCALE) * eased;
    if (a->IsInState("Hide")) k = 1.0f - (1.0f - POP_SCALE) * eased;
    node()->SetLocalScale(baseScale_ * k);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

}  // namespace orbrail
