/*
 * Drives a label from a routine that shows timeValue, waits a second and then changes it. Run
 * replaces the routine, while Stop just clears the flag that its loop tests.
 */
#include "progress/timer_text.h"

#include <algorithm>

#include "progress/c_extension.h"
#include "progress/time_text.h"

namespace orbrail {

void TimerText::Start() {
    UpdateText();
    if (runOnStart) Run();
}

void TimerText::Run() {
    isRunning = true;
    StopRoutine(counting_);
    counting_ = StartRoutine(Count());
}

void TimerText::Stop() {
    isRunning = false;
}

void TimerText::SetTime(int value) {
    timeValue = std::max(0, value);
    UpdateText();
}

void TimerText::UpdateText() {
    CExtension::SetText(node(), TimeText::Fields(timeValue, showHour, showMinute, showSecond));
}

Routine TimerText::Count() {
    while (isRunning) {
        UpdateText();
        co_await Wait(1.0f);
        if (countUp) {
            ++timeValue;
        } else if (timeValue == 0) {
            // Zero stays on show for a full second before this point, so a count from 2 completes
            // after three waits. The flag is cleared first, so the callback finds the timer
            // stopped.
            isRunning = false;
            if (onCountDownComplete) onCountDownComplete();
        } else {
            --timeValue;
        }
    }
}

}  // namespace orbrail
