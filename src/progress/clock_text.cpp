/*
 * Counts a label down from an action's stored stamp. ShowClockText works out remainingTime once
 * and CountDown then lowers it on its own, while UpdateTimeClockText derives it from the stamp
 * again, and a running CountDown goes on from that value.
 */
#include "progress/clock_text.h"

#include <algorithm>
#include <climits>

#include "progress/c_extension.h"
#include "progress/c_utils_clock.h"
#include "progress/time_text.h"

namespace orbrail {

int ClockText::TimeLeft() const {
    const int elapsed =
        CUtils::TruncatedSeconds(CUtils::GetCurrentTime() - CUtils::GetActionTime(action));
    // Widened first: a stamp far in the future gives a hugely negative elapsed, and subtracting
    // that from duration would overflow int.
    const long long left = static_cast<long long>(duration) - elapsed;
    return static_cast<int>(std::clamp<long long>(left, INT_MIN, INT_MAX));
}

void ClockText::ShowClockText() {
    StopRoutine(countDown_);
    // Has to come before TimeLeft: it may stamp the action now, and TimeLeft then finds the full
    // duration.
    if (!CUtils::IsActionAvailable(action, duration, availableFirstTime)) {
        remainingTime = TimeLeft();
        countDown_ = StartRoutine(CountDown());
    } else {
        ClockComplete();
    }
}

void ClockText::UpdateTimeClockText() {
    if (!CUtils::IsActionAvailable(action, duration, availableFirstTime)) {
        remainingTime = TimeLeft();
        UpdateText();
    }
}

void ClockText::UpdateText() {
    CExtension::SetText(node(), TimeText::HoursMinutesSeconds(remainingTime));
}

void ClockText::ClockComplete() {
    CExtension::SetText(node(), contentWhenComplete);
    if (onClockComplete) onClockComplete();
}

Routine ClockText::CountDown() {
    for (;;) {
        // Tested before the text is drawn, so a count of 2 shows 2, then 1, then completes without
        // showing zero.
        if (remainingTime < 1) {
            ClockComplete();
            co_return;
        }
        UpdateText();
        co_await Wait(1.0f);
        --remainingTime;
    }
}

}  // namespace orbrail
