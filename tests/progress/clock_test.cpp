/*
 * Checks how wall-clock seconds are given in days and milliseconds, and how a timed action is held
 * back until its period has passed. The tests move the test clock or write a stamp by hand, then
 * ask CUtils for the elapsed time or the verdict. The stamp is one preference per action, named
 * after the action with "_time" added, so a test can damage it through the store.
 */
#include "platform/wall_clock.h"
#include "progress/c_utils_clock.h"
#include "support/prefs_test.h"

namespace orbrail {
namespace {

using ClockTest = PrefsTest;

TEST_F(ClockTest, DayAndMillisecondForms) {
    WallClock::Set(172800.5);
    EXPECT_EQ(CUtils::GetCurrentTime(), 172800.5);
    // 172800 is exactly two days, so the extra half second shows that neither conversion cuts the
    // fraction off.
    EXPECT_DOUBLE_EQ(CUtils::GetCurrentTimeInDays(), 172800.5 / 86400.0);
    EXPECT_EQ(CUtils::GetCurrentTimeInMills(), 172800500.0);
}

TEST_F(ClockTest, NeverStampedAction) {
    EXPECT_TRUE(CUtils::IsActionAvailable("gift", 60, true));
    // With true as the last argument an unstamped action is available and the check writes
    // nothing, so its time and its delta both read 0.0.
    EXPECT_FALSE(CPlayerPrefs::Current().HasKey("gift_time"));
    EXPECT_EQ(CUtils::GetActionDeltaTime("gift"), 0.0);
    EXPECT_EQ(CUtils::GetActionTime("gift"), 0.0);

    // Not available the first time: the period starts now.
    const double now = CUtils::GetCurrentTime();
    EXPECT_FALSE(CUtils::IsActionAvailable("video", 60, false));
    EXPECT_EQ(CUtils::GetActionTime("video"), now);
    WallClock::Advance(60.0);
    EXPECT_TRUE(CUtils::IsActionAvailable("video", 60, false));
}

TEST_F(ClockTest, AvailableOnceWholePeriodHasPassed) {
    const double t = 1'800'000'000.25;
    WallClock::Set(t);
    CUtils::SetActionTime("spin");
    const struct {
        double after;
        // At -10 the clock stands before the stamp: the elapsed time is negative and the action
        // stays unavailable.
        bool available;
    } cases[] = {{0.0, false}, {59.9, false}, {60.0, true}, {3600.0, true}, {-10.0, false}};
    for (const auto& c : cases) {
        WallClock::Set(t + c.after);
        EXPECT_EQ(CUtils::IsActionAvailable("spin", 60, true), c.available) << c.after;
        EXPECT_EQ(CUtils::IsActionAvailable("spin", 60, false), c.available) << c.after;
    }
    WallClock::Set(t + 12.5);
    EXPECT_DOUBLE_EQ(CUtils::GetActionDeltaTime("spin"), 12.5);
    // The stamp was written once; checks never move it.
    EXPECT_EQ(CUtils::GetActionTime("spin"), t);
}

TEST_F(ClockTest, DamagedStampDoesNotBreakTheCheck) {
    store->SetString("spin_time", "-1e300");
    EXPECT_TRUE(CUtils::IsActionAvailable("spin", 60, true));
    store->SetString("spin_time", "1e300");  // far future: unavailable, no overflow
    EXPECT_FALSE(CUtils::IsActionAvailable("spin", 60, true));
    store->SetString("spin_time", "garbage");  // reads as 0.0, so long ago
    EXPECT_TRUE(CUtils::IsActionAvailable("spin", 60, true));
}

}  // namespace
}  // namespace orbrail
