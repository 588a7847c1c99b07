#pragma once

#include <functional>
#include <string>

#include "engine/behaviour.h"

namespace orbrail {

// A label that counts down to the next availability of a time-gated action, as "hh:mm:ss",
// and shows `contentWhenComplete` once the action is available. The text goes to the node's
// TextRenderer. The scene decides when to call ShowClockText or UpdateTimeClockText.
class ClockText : public Behaviour {
  public:
    std::string action;
    int duration = 0;  // the action's period, seconds
    std::string contentWhenComplete;
    bool availableFirstTime = true;
    std::function<void()> onClockComplete;  // may be empty
    int remainingTime = 0;                  // seconds left, counted down once per second

    // Shows the time left and counts it down once per game second (replacing a count-down
    // already running), or completes at once when the action is available.
    void ShowClockText();
    // Recomputes and shows the time left once, when the action is not available.
    void UpdateTimeClockText();

  private:
    void UpdateText();
    void ClockComplete();
    // Seconds until the action is available again, from its stamp.
    int TimeLeft() const;
    Routine CountDown();

    RoutineHandle countDown_;
};

}  // namespace orbrail
