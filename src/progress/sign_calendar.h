#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The rules of the daily sign-in calendar that need no scene: its stored texts, the whole
// days between claims, the video bonus cool-down and the gift of each day.
namespace orbrail::sign_calendar {

inline constexpr int DAYS = 10;
inline constexpr double SECONDS_PER_DAY = 86400.0;

// A wall-clock moment (seconds since 1970, local time counted as UTC) as the stored text
// "YYYY-MM-DD HH:MM:SS.fffffff", to 100 ns. ParseDateTime reads it back to the same moment
// (the fraction may have 1 to 7 digits, or be left out with its point); none for any text
// that is not such a date and time.
std::string DateTimeText(double seconds);
std::optional<double> ParseDateTime(std::string_view text);

// The local clock time of a moment in short form "HH:MM" (no date, no seconds), and the
// minute of the day (0..1439) such a text names; none for any other text.
std::string ShortTimeText(double seconds);
std::optional<int> ParseShortTime(std::string_view text);

// Whole days in `elapsed` seconds, truncated toward zero (negative when the clock went back).
int WholeDays(double elapsed);

// The minutes field (-59..59, not the total minutes) of the time from today's date at
// `minuteOfDay` to `now`; negative when that clock time lies later in the day than now.
int MinutesField(double now, int minuteOfDay);

// The sign-in video is offered again only when this minutes field exceeds it.
inline constexpr int VIDEO_COOLDOWN_MINUTES = 10;

// What the claim of one day gives.
struct Gift {
    std::string_view popup;        // the pop-up shown ("awardBack" ...)
    int rubies = 0;                // rubies credited
    std::array<bool, 5> boosters{};  // boosters by id given one each
    std::string_view number;       // the pop-up's "number" text; empty: left as it is
};
// The gift of day 1..10; day outside that range: null.
const Gift* GiftOfDay(int day);

// Whether a gift can be claimed at `now`, and if not, in how many seconds one can, from the
// days claimed in the cycle (`signDays`, as stored) and the stored claim moment's text (none
// when nothing was ever claimed). The panel's own rule: a fresh cycle (no claim, 0 days, or a
// count outside 0..10) or an unreadable moment offers a gift at once; otherwise one comes
// two whole days after the last claim (day 1 again after day 10).
struct ClaimState {
    bool ready = false;
    double secondsLeft = 0.0;  // 0 when ready; never negative
};
ClaimState NextClaim(int signDays, const std::optional<std::string>& lastSignTime, double now);

// "Next gift in 5 h" for a wait of `seconds`: whole hours rounded up, "1 h" at least, and
// minutes under the last hour ("Next gift in 25 min").
std::string NextGiftWords(double seconds);

// The resource name of a day box's highlight (the claimable day) and of its plain look.
std::string_view HighlightSprite(int day);
std::string_view DefaultSprite(int day);

}  // namespace orbrail::sign_calendar
