/*
 * Formats second counts for labels: each public function splits the count with SplitOf and prints
 * the fields it needs.
 */
#include "progress/time_text.h"

#include <algorithm>
#include <cstdio>

namespace orbrail::TimeText {
namespace {

struct Split {
    int h, m, s;
};

// Clamping comes first, as a negative count would give negative fields. 90,061 seconds are
// 25:01:01 and come out as 1, 1, 1.
Split SplitOf(int seconds) {
    seconds = std::max(seconds, 0);
    return {seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
}

std::string Two(int a, int b) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", a, b);
    return buffer;
}

}  // namespace

std::string HoursMinutesSeconds(int seconds) {
    const Split t = SplitOf(seconds);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.h, t.m, t.s);
    return buffer;
}

std::string Fields(int seconds, bool showHour, bool showMinute, bool showSecond) {
    const Split t = SplitOf(seconds);
    if (showHour && showMinute && showSecond) return HoursMinutesSeconds(seconds);
    if (showHour && showMinute) return Two(t.h, t.m);
    // Also reached for hours with seconds but no minutes.
    return Two(t.m, t.s);
}

std::string MinutesSeconds(const std::string& prefix, int seconds) {
    const Split t = SplitOf(seconds);
    return prefix + Two(t.m, t.s);
}

}  // namespace orbrail::TimeText
