/*
 * Checks the calendar arithmetic behind the daily sign-in: turning moments into text and back,
 * counting days and minutes, the gift of each day, and when the next claim opens. The functions
 * take the current moment as an argument, so no test needs a fixed clock or a saved game. Moments
 * are seconds since 1970, and the last claim is handed over as text, which is why exact parsing
 * matters for the claim rule.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "progress/sign_calendar.h"

namespace orbrail {
namespace {

namespace cal = sign_calendar;

TEST(SignCalendar, DateTimeTextsReadBackToTheSameMoment) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "1970-01-01 00:00:00.0000000"},
        {1798761600.0, "2027-01-01 00:00:00.0000000"},
        {951782400.0 + 86399.5, "2000-02-29 23:59:59.5000000"},  // a leap day's last second
        {1800000000.125, "2027-01-15 08:00:00.1250000"},
        {12345.1234567, "1970-01-01 03:25:45.1234567"},
        {-0.25, "1969-12-31 23:59:59.7500000"},  // a clock moved back before 1970
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cal::DateTimeText(c.seconds), c.text);
        const auto back = cal::ParseDateTime(c.text);
        ASSERT_TRUE(back);
        // Near 1.8e9 neighbouring doubles lie about 2.4e-7 apart, coarser than the seven decimals
        // of the text, so the seconds are compared with a tolerance. Writing the parsed moment out
        // again must still give the same text.
        EXPECT_NEAR(*back, c.seconds, 1e-6);
        EXPECT_EQ(cal::DateTimeText(*back), c.text);
    }
    EXPECT_EQ(cal::ParseDateTime("2027-01-01 00:00:00"), 1798761600.0);  // no fraction
    EXPECT_EQ(cal::ParseDateTime("2027-01-01 00:00:00.5"), 1798761600.5);
}

TEST(SignCalendar, TextsThatAreNoDateOrClockTimeAreRefused) {
    // Besides impossible dates such as 29 February in a common year, the shape is strict:
    // two-digit month and day, a space between date and time, one to seven decimals after a point,
    // and nothing trailing.
    for (const char* bad : {"", "yesterday", "2027-02-29 00:00:00", "2027-13-01 00:00:00",
                            "2027-01-01 24:00:00", "2027-01-01 00:60:00", "2027-01-01T00:00:00",
                            "2027-01-01 00:00:00.", "2027-01-01 00:00:00.12345678",
                            "2027-01-01 00:00:00 ", "27-01-01 00:00:00", "2027-1-01 00:00:00"}) {
        EXPECT_FALSE(cal::ParseDateTime(bad)) << bad;
    }
    // Seconds are cut, not rounded: 14:05:59.9 is still "14:05".
    EXPECT_EQ(cal::ShortTimeText(1798761600.0 + 14 * 3600 + 5 * 60 + 59.9), "14:05");
    EXPECT_EQ(cal::ParseShortTime("14:05"), 14 * 60 + 5);
    // The hour may have a single digit but the minutes may not, so "9:30" is read while "12:5" is
    // refused.
    EXPECT_EQ(cal::ParseShortTime("9:30"), 9 * 60 + 30);
    for (const char* bad : {"", "24:00", "12:60", "12:5", "1205", "12:05:00", "ab:cd", " 9:30"})
        EXPECT_FALSE(cal::ParseShortTime(bad)) << bad;
}

TEST(SignCalendar, WholeDaysTruncateAndTheVideoCooldownReadsTheMinutesField) {
    EXPECT_EQ(cal::WholeDays(2 * 86400.0 - 0.001), 1);
    EXPECT_EQ(cal::WholeDays(2 * 86400.0), 2);
    // Truncation is toward zero: minus one and a half days gives -1, where rounding down would
    // give -2.
    EXPECT_EQ(cal::WholeDays(-1.5 * 86400.0), -1);
    const double midnight = 1798761600.0;
    const int at1400 = 14 * 60;
    const struct {
        double now;  // seconds after midnight
        int field;
    } cases[] = {
        {14 * 3600 + 10 * 60 + 59.0, 10},  // 10 min 59 s after: still within the cool-down
        {14 * 3600 + 11 * 60.0, 11},
        {15 * 3600 + 5 * 60.0, 5},        // 65 minutes on: the field, not the total
        {13 * 3600 + 30 * 60.0, -30},     // the stored time lies later today
        {13 * 3600 + 59 * 60 + 30.0, 0},  // 30 s before it
    };
    // The stored time of day is placed on the day of now, and the whole minutes between them are
    // reduced to the remainder by 60 with the sign kept. At 15:05 that is 65 minutes, so 5; at
    // 13:59:30 it is half a minute before, which truncates to 0.
    for (const auto& c : cases)
        EXPECT_EQ(cal::MinutesField(midnight + c.now, at1400), c.field) << c.now;
}

TEST(SignCalendar, GiftTable) {
    // Gifts exist for days 1 to 10 only, so callers have to expect a null pointer for other days.
    EXPECT_EQ(cal::GiftOfDay(0), nullptr);
    EXPECT_EQ(cal::GiftOfDay(11), nullptr);
    const struct {
        int day;
        const char* popup;
        int rubies;
        std::array<bool, 5> boosters;
        const char* number;
    } cases[] = {
        {1, "awardBack", 0, {false, false, false, false, true}, "x1"},
        {2, "awardBricks", 10, {}, "x10"},
        {6, "awardBricks", 15, {}, "x15"},
        {7, "awardMeteor", 0, {true, false, false, false, true}, "x1"},
        {9, "awardBack_Bomb", 0, {true, true, false, false, false}, "x1"},
        {10, "awardAll", 0, {true, true, true, true, true}, ""},
    };
    for (const auto& c : cases) {
        const cal::Gift* g = cal::GiftOfDay(c.day);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->popup, c.popup) << c.day;
        EXPECT_EQ(g->rubies, c.rubies) << c.day;
        EXPECT_EQ(g->boosters, c.boosters) << c.day;
        EXPECT_EQ(g->number, c.number) << c.day;
    }
    EXPECT_EQ(cal::HighlightSprite(7), "Skin/sign_doday_bg02");
    EXPECT_EQ(cal::HighlightSprite(3), "Skin/sign_doday_bg01");
    EXPECT_EQ(cal::DefaultSprite(10), "Skin/sign_more_bg_default");
    EXPECT_EQ(cal::DefaultSprite(1), "Skin/sign_day_bg_default");
}

TEST(SignCalendar, NextClaimFollowsThePanelsTwoWholeDays) {
    const double claim = 1798761600.0;  // 2027-01-01 00:00
    const std::string claimed = cal::DateTimeText(claim);
    const double day = cal::SECONDS_PER_DAY;
    const struct {
        const char* what;
        int signDays;
        std::optional<std::string> last;
        double now;
        bool ready;
        // The wait is the last claim plus two days minus now: one day on leaves one day, and a
        // clock set back by a day leaves three. A count of 0 or outside 1 to 10, or a moment that
        // cannot be read, makes the gift ready at once, so a damaged save cannot lock the player
        // out.
        double secondsLeft;
    } cases[] = {
        {"never claimed", 0, std::nullopt, claim, true, 0.0},
        {"a fresh cycle with an old moment", 0, claimed, claim + 60.0, true, 0.0},
        {"just claimed", 1, claimed, claim, false, 2 * day},
        {"one day on", 3, claimed, claim + day, false, day},
        {"a second short", 3, claimed, claim + 2 * day - 1.0, false, 1.0},
        {"two whole days", 3, claimed, claim + 2 * day, true, 0.0},
        {"day 10, cycle not yet over", 10, claimed, claim + day, false, day},
        {"day 10, cycle over", 10, claimed, claim + 2 * day, true, 0.0},
        {"clock set back", 4, claimed, claim - day, false, 3 * day},
        {"unreadable moment", 4, std::string("yesterday"), claim, true, 0.0},
        {"count outside the cycle", 11, claimed, claim, true, 0.0},
        {"negative count", -1, claimed, claim, true, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cal::ClaimState s = cal::NextClaim(c.signDays, c.last, c.now);
        EXPECT_EQ(s.ready, c.ready);
        EXPECT_NEAR(s.secondsLeft, c.secondsLeft, 1e-3);
    }
}

TEST(SignCalendar, NextGiftWordsRoundTheWaitUp) {
    const struct {
        // The wait is rounded up to whole minutes, and from 60 minutes on to whole hours: 3599 s
        // is 60 minutes and reads "1 h", 3540 s is 59 minutes, and 14401 s reads "5 h". The result
        // is never below one minute, even for a wait of 0.
        double seconds;
        const char* words;
    } cases[] = {
        {2 * 86400.0, "Next gift in 48 h"},
        {5 * 3600.0, "Next gift in 5 h"},
        {4 * 3600.0 + 1.0, "Next gift in 5 h"},
        {3600.0, "Next gift in 1 h"},
        {3599.0, "Next gift in 1 h"},
        {3540.0, "Next gift in 59 min"},
        {61.0, "Next gift in 2 min"},
        {0.5, "Next gift in 1 min"},
        {0.0, "Next gift in 1 min"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cal::NextGiftWords(c.seconds), c.words) << c.seconds;
}

}  // namespace
}  // namespace orbrail
