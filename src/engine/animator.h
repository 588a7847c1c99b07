#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"

namespace orbrail {

// A stand-in for an animation controller: records triggers, flags and the current state
// so rules and tests can read them. No animation is played. A fired trigger moves the
// state to a state of the same name when `states` maps it (trigger -> state), otherwise
// the state stays.
class Animator : public Behaviour {
  public:
    float speed = 1.0f;
    std::map<std::string, std::string, std::less<>> states;  // trigger -> state it enters
    std::vector<std::string> firedTriggers;                  // in order

    void SetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
    bool GetBool(std::string_view name) const;
    void Play(std::string_view state) { state_ = std::string(state); }
    bool IsInState(std::string_view state) const { return state_ == state; }
    const std::string& state() const { return state_; }

  private:
    std::map<std::string, bool, std::less<>> bools_;
    std::string state_ = "Idle";
};

}  // namespace orbrail
