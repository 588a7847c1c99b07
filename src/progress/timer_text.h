#pragma once

#include <functional>

#include "engine/behaviour.h"

namespace orbrail {

// A label that counts whole seconds up or down once per game second and shows them (see
// TimeText::Fields for the format). The text goes to the node's TextRenderer.
class TimerText : public Behaviour {
  public:
    bool countUp = true;
    bool runOnStart = false;
    int timeValue = 0;  // the shown value, seconds
    bool showHour = false;
    bool showMinute = true;
    bool showSecond = true;
    std::function<void()> onCountDownComplete;  // may be empty
    bool isRunning = false;

    // Shows the text; starts counting when runOnStart.
    void Start() override;
    // Starts counting (a count already running is replaced, so it never counts twice).
    void Run();
    // Stops counting at the routine's next tick.
    void Stop();
    // Shows max(0, value).
    void SetTime(int value);

  private:
    void UpdateText();
    Routine Count();

    RoutineHandle counting_;
};

}  // namespace orbrail
