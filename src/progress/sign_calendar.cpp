/*
 * Holds the rules of the daily sign-in gifts: the texts in which moments are written and read
 * back, the wait until the next claim, and the gift and sprites of a day. Moments are seconds
 * since the start of 1970, and the caller passes in the current time, so results depend on the
 * arguments alone. NextClaim() reads the stored text through ParseDateTime() and counts days with
 * WholeDays(); its wait is in seconds, the unit NextGiftWords() takes.
 */
#include "progress/sign_calendar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace orbrail::sign_calendar {

namespace {

constexpr std::int64_t kSignTicksPerSecond = 10'000'000;  // 100-ns ticks
constexpr std::int64_t kSignTicksPerDay = 86'400 * kSignTicksPerSecond;

// Rounds down where plain division rounds toward zero, so moments before 1970 fall in the right
// day: -1 / 10 gives 0, but -1 here. `b` must not be 0.
std::int64_t SignFloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Reads exactly `count` decimal digits at `at`, advancing it.
std::optional<int> SignDigits(std::string_view text, std::size_t& at, int count) {
    // On failure `at` may already have moved past some digits, so callers give up at once instead
    // of trying another reading. With the counts used here, at most 7, the value fits an int.
    if (at + static_cast<std::size_t>(count) > text.size()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at++];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool SignExpect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Row n - 1 is the gift of day n, so the order of the rows is the order of the cycle. A missing
// row would still compile and leave an empty gift at the end; one too many would not compile.
constexpr std::array<Gift, DAYS> kSignGifts = {{
    {"awardBack", 0, {false, false, false, false, true}, "x1"},
    {"awardBricks", 10, {}, "x10"},
    {"awardBrush", 0, {false, false, false, true, false}, "x1"},
    {"awardCommon", 0, {false, false, true, false, false}, "x1"},
    {"awardBomb", 0, {false, true, false, false, false}, "x1"},
    {"awardBricks", 15, {}, "x15"},
    {"awardMeteor", 0, {true, false, false, false, true}, "x1"},
    {"awardBrush_Common", 0, {false, true, true, false, false}, "x1"},
    {"awardBack_Bomb", 0, {true, true, false, false, false}, "x1"},
    {"awardAll", 0, {true, true, true, true, true}, ""},
}};

}  // namespace

std::string DateTimeText(double seconds) {
    using namespace std::chrono;
    // Whole seconds and fraction apart: the product with 10^7 would lose the last digits.
    const double whole = std::floor(seconds);
    // The fraction is added before the split into day and time, so one that rounds up to a full
    // second carries into the seconds, and over midnight into the date.
    const auto ticks = static_cast<std::int64_t>(whole) * kSignTicksPerSecond +
                       std::llround((seconds - whole) * static_cast<double>(kSignTicksPerSecond));
    // For -0.5 seconds the ticks are -5,000,000, the day is -1 and the rest counts up from that
    // day's midnight: 23:59:59.5000000 on the last day of 1969.
    const std::int64_t day = SignFloorDiv(ticks, kSignTicksPerDay);
    const std::int64_t inDay = ticks - day * kSignTicksPerDay;
    const year_month_day date{sys_days{days{day}}};
    const std::int64_t secs = inDay / kSignTicksPerSecond;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%07lld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                  static_cast<long long>(inDay % kSignTicksPerSecond));
    return text;
}

// Strict counterpart of DateTimeText(): every field has its fixed width, and white space around
// the text or anything after it is refused. Only the fraction may be shorter or absent.
std::optional<double> ParseDateTime(std::string_view text) {
    using namespace std::chrono;
    std::size_t at = 0;
    const auto y = SignDigits(text, at, 4);
    if (!y || !SignExpect(text, at, '-')) return std::nullopt;
    const auto mo = SignDigits(text, at, 2);
    if (!mo || !SignExpect(text, at, '-')) return std::nullopt;
    const auto d = SignDigits(text, at, 2);
    if (!d || !SignExpect(text, at, ' ')) return std::nullopt;
    const auto h = SignDigits(text, at, 2);
    if (!h || !SignExpect(text, at, ':')) return std::nullopt;
    const auto mi = SignDigits(text, at, 2);
    if (!mi || !SignExpect(text, at, ':')) return std::nullopt;
    const auto s = SignDigits(text, at, 2);
    if (!s || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    std::int64_t fraction = 0;
    if (at < text.size()) {
        if (!SignExpect(text, at, '.')) return std::nullopt;
        const std::size_t digits = text.size() - at;
        if (digits < 1 || digits > 7) return std::nullopt;
        const auto f = SignDigits(text, at, static_cast<int>(digits));
        if (!f) return std::nullopt;
        fraction = *f;
        // Scales a short fraction up to seven digits: ".5" reads as 5 and becomes 5,000,000 ticks,
        // half a second.
        for (std::size_t i = digits; i < 7; ++i)
            fraction *= 10;
    }
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)},
                              day{static_cast<unsigned>(*d)}};
    // Refuses days the calendar does not have, such as 30 February or month 13, before the
    // conversion to a day number.
    if (!date.ok()) return std::nullopt;
    const std::int64_t dayNumber = sys_days{date}.time_since_epoch().count();
    const std::int64_t ticks = dayNumber * kSignTicksPerDay +
                               (static_cast<std::int64_t>(*h) * 3600 + *mi * 60 + *s) *
                                   kSignTicksPerSecond +
                               fraction;
    // Whole seconds and fraction become doubles separately, to keep the precision. Rounding down
    // leaves the fraction in [0, 1): -5,000,000 ticks give -1 + 0.5.
    return static_cast<double>(SignFloorDiv(ticks, kSignTicksPerSecond)) +
           static_cast<double>(ticks - SignFloorDiv(ticks, kSignTicksPerSecond) * kSignTicksPerSecond) /
               static_cast<double>(kSignTicksPerSecond);
}

// Time of day as "HH:MM", with seconds cut off and not rounded. A moment before 1970 still counts
// from its own midnight: -60 gives "23:59".
std::string ShortTimeText(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::floor(seconds));
    const std::int64_t inDay = whole - SignFloorDiv(whole, 86'400) * 86'400;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60));
    return text;
}

// Minutes after midnight: "9:05" and "09:05" both give 545. A text of any other length fails in
// one of the checks, and "24:00" is refused.
std::optional<int> ParseShortTime(std::string_view text) {
    std::size_t at = 0;
    // One or two hour digits, then two minute digits.
    const int hourDigits = text.size() == 4 ? 1 : 2;
    const auto h = SignDigits(text, at, hourDigits);
    if (!h || !SignExpect(text, at, ':')) return std::nullopt;
    const auto m = SignDigits(text, at, 2);
    if (!m || at != text.size() || *h > 23 || *m > 59) return std::nullopt;
    return *h * 60 + *m;
}

ClaimState NextClaim(int signDays, const std::optional<std::string>& lastSignTime, double now) {
    // No claim yet, a day count outside the cycle or no stored moment: the gift is open at once. A
    // stored moment that cannot be parsed has the same effect below.
    if (signDays <= 0 || signDays > DAYS || !lastSignTime) return {true, 0.0};
    const std::optional<double> moment = ParseDateTime(*lastSignTime);
    if (!moment || WholeDays(now - *moment) >= 2) return {true, 0.0};
    // Whole days truncate toward zero, so the second whole day is complete at exactly two
    // days after the claim; a clock set back waits longer, as the panel does.
    return {false, std::max(0.0, *moment + 2.0 * SECONDS_PER_DAY - now)};
}

// Both units round up, so the text never promises the gift too early. 0 seconds still reads "1
// min", 3599 seconds make 60 minutes and read "1 h", and 3601 seconds read "2 h".
std::string NextGiftWords(double seconds) {
    const double wait = std::max(0.0, seconds);
    const int minutes = std::max(1, static_cast<int>(std::ceil(wait / 60.0)));
    if (minutes < 60) return "Next gift in " + std::to_string(minutes) + " min";
    return "Next gift in " + std::to_string(static_cast<int>(std::ceil(wait / 3600.0))) + " h";
}

// Part days are dropped toward zero: 1.9 days give 1 and -1.5 days give -1.
int WholeDays(double elapsed) {
    const double daysElapsed = std::trunc(elapsed / SECONDS_PER_DAY);
    // Results are held within a thousand million either way, since converting a double beyond the
    // int range is undefined. The negated comparison also catches NaN, which ends up at the lower
    // bound.
    if (!(daysElapsed > -1e9)) return -1'000'000'000;
    if (daysElapsed > 1e9) return 1'000'000'000;
    return static_cast<int>(daysElapsed);
}

// Minutes part of the time since `minuteOfDay` on the day of `now`, without the full hours: 75
// minutes after it gives 15. Before that minute the result is negative, so 10 minutes ahead gives
// -10.
int MinutesField(double now, int minuteOfDay) {
    const double today = std::floor(now / SECONDS_PER_DAY) * SECONDS_PER_DAY;
    const double elapsed = now - (today + static_cast<double>(minuteOfDay) * 60.0);
    const auto totalMinutes = static_cast<std::int64_t>(std::trunc(elapsed / 60.0));
    return static_cast<int>(totalMinutes % 60);
}

// Days count from 1; null for any day outside the cycle. The gift lives in the constant table and
// is not the caller's to free.
const Gift* GiftOfDay(int day) {
    if (day < 1 || day > DAYS) return nullptr;
    return &kSignGifts[static_cast<std::size_t>(day - 1)];
}

// Days 7 and 10 have a background of their own here and in DefaultSprite(); a change to these days
// belongs in both.
std::string_view HighlightSprite(int day) {
    return day == 7 || day == 10 ? "Skin/sign_doday_bg02" : "Skin/sign_doday_bg01";
}

std::string_view DefaultSprite(int day) {
    return day == 7 || day == 10 ? "Skin/sign_more_bg_default" : "Skin/sign_day_bg_default";
}

}  // namespace orbrail::sign_calendar
