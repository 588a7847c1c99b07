#pragma once

#include <string>

// Texts of durations, for the countdown labels. A count of seconds s is split as a duration:
// hours h = floor(s / 3600) mod 24 (whole days are not shown), minutes m = floor(s / 60) mod 60,
// seconds s mod 60, each with at least two digits. A negative count shows as zero.
namespace orbrail::TimeText {

// "hh:mm:ss".
std::string HoursMinutesSeconds(int seconds);
// The text of a timer label with the given fields on: all three give "hh:mm:ss", hours and
// minutes without seconds give "hh:mm", every other combination "mm:ss".
std::string Fields(int seconds, bool showHour, bool showMinute, bool showSecond);
// `prefix` followed by "mm:ss".
std::string MinutesSeconds(const std::string& prefix, int seconds);

}  // namespace orbrail::TimeText
