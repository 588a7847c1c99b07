#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"

namespace orbrail {

// A stand-in for an animation controller: records triggers, flags and the current state
// so rules and tests can read them. A fired trigger moves the state to a state of the same
// name when `states` maps it (trigger -> state), otherwise the state stays. A state may
// have a clip: `length` seconds of game clock (times `speed`) after it was entered, the
// state moves on to the clip's `next` (when not empty). Pictures are not animated here;
// behaviours such as ShowHideAnimation read the state and its progress to move their node.
class Animator : public Behaviour {
  public:
    struct Clip {
        float length = 0.0f;  // seconds
        std::string next;     // the state entered when the clip ends; empty: stay
    };

    float speed = 1.0f;
    std::map<std::string, std::string, std::less<>> states;  // trigger -> state it enters
    std::map<std::string, Clip, std::less<>> clips;          // state -> its clip
    std::vector<std::string> firedTriggers;                  // in order

    void SetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
    bool GetBool(std::string_view name) const;
    void Play(std::string_view state);
    bool IsInState(std::string_view state) const { return state_ == state; }
    const std::string& state() const { return state_; }
    // Seconds since the state was entered (scaled by speed).
    float stateTime() const { return stateTime_; }
    // The length of the state's clip; 0 when it has none.
    float ClipLength(std::string_view state) const;
    // Progress through the current state's clip, 0..1 (1 when it has none).
    float Progress() const;

    void Update() override;

  private:
    std::map<std::string, bool, std::less<>> bools_;
    std::string state_ = "Idle";
    float stateTime_ = 0.0f;
};

// The show and hide animation of a dialog or panel: the trigger "show" plays the state
// "Show" for `showLength` seconds and goes back to "Idle"; "hide" plays "Hide" for
// `hideLength` seconds and stays there. While a clip plays the node grows from (or
// shrinks to) POP_SCALE of its size. Needs an Animator on the same node (added when
// missing, in Awake).
class ShowHideAnimation : public Behaviour {
  public:
    static constexpr float POP_SCALE = 0.82f;
    static constexpr float SHOW_LENGTH = 0.25f, HIDE_LENGTH = 0.2f;  // seconds
    float showLength = SHOW_LENGTH, hideLength = HIDE_LENGTH;

    // Configures `anim` with the two clips.
    static void Configure(Animator& anim, float showLength, float hideLength);

    void Awake() override;
    void Update() override;

  private:
    Handle<Animator> anim_;
    float baseScale_ = 1.0f;
};

}  // namespace orbrail
