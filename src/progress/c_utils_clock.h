#pragma once

#include <string_view>

// The wall clock and time-gated actions. CUtils is shared by several subsystems; this header
// holds its clock part.
namespace orbrail::CUtils {

// Seconds from 1970-01-01 00:00:00 to the local date and time, counted as if both were in
// UTC (the local offset is not removed), with fraction. Moves with the machine's clock and
// time zone.
double GetCurrentTime();
double GetCurrentTimeInDays();
double GetCurrentTimeInMills();

// Stamps of time-gated actions: seconds on the wall clock under action + "_time".
void SetActionTime(std::string_view action);
// The stamp; 0.0 when absent.
double GetActionTime(std::string_view action);
// Seconds since the stamp; 0.0 when the stamp is 0.0 or absent.
double GetActionDeltaTime(std::string_view action);

// Whether `time` whole seconds have passed since the action's stamp. With no stamp the action
// is available when `availableFirstTime`; otherwise the action is stamped now (its period
// starts) and is not available.
bool IsActionAvailable(std::string_view action, int time, bool availableFirstTime);

// Whole seconds in `seconds`, truncated toward zero and held within the int range.
int TruncatedSeconds(double seconds);

}  // namespace orbrail::CUtils
