// The daily gifts in the whole game headless: a set wall clock, moved by the script, claims
// day 1 on the map, is refused a second claim the same day and one day later, claims day 2
// two days after day 1, and a later run on the same saved game goes on with day 3.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/wall_clock.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

HeadlessRun PlayGifts(const fs::path& dataDir, const std::string& script, int frames, double clock) {
    HeadlessRunOptions o = ScriptedRun(dataDir, script, frames);
    o.clock = clock;
    return RunHeadless(o);
}

TEST(DailyGiftRun, ClaimsFollowTheMovedWallClockAndOutliveTheRun) {
    const TempFolder dir("orbrail_daily_gift_run");
    const double newYear = 1798761600.0;  // 2027-01-01 00:00 local time
    const HeadlessRun first = PlayGifts(dir, R"({"t":0.5,"do":"tap","control":"home.play"}
{"t":2.0,"do":"tap","control":"map.gift"}
{"t":2.5,"do":"tap","control":"sign.get"}
{"t":3.0,"do":"tap","control":"sign.award.awardBack"}
{"t":3.5,"do":"tap","control":"sign.get"}
{"t":4.0,"do":"advanceClock","seconds":86400}
{"t":4.0,"do":"tap","control":"sign.close"}
{"t":4.5,"do":"tap","control":"map.gift"}
{"t":5.0,"do":"tap","control":"sign.get"}
{"t":5.5,"do":"advanceClock","seconds":86399}
{"t":5.5,"do":"tap","control":"sign.close"}
{"t":6.0,"do":"tap","control":"map.gift"}
{"t":6.5,"do":"tap","control":"sign.get"}
{"t":7.0,"do":"advanceClock","seconds":1}
{"t":7.0,"do":"tap","control":"sign.close"}
{"t":7.5,"do":"tap","control":"map.gift"}
{"t":8.0,"do":"tap","control":"sign.get"}
)",
                                    510, newYear);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_FALSE(WallClock::IsSet()) << "the machine's clock again after the run";
    const struct {
        double t;
        int signDays, balance, rollBacks;
    } expected[] = {
        {2.4, 0, 10, 2},  // a fresh game: nothing claimed, 10 rubies, 2 of each booster
        {2.9, 1, 10, 3},  // day 1: a roll-back booster
        {3.9, 1, 10, 3},  // the second press the same day gives nothing
        {5.4, 1, 10, 3},  // nor one day later
        {6.9, 1, 10, 3},  // nor a second short of two days
        {8.4, 2, 20, 3},  // two whole days: day 2, 10 rubies
    };
    for (const auto& e : expected) {
        const auto& f = first.From(e.t);
        SCOPED_TRACE(e.t);
        EXPECT_EQ(f["signDays"], e.signDays);
        EXPECT_EQ(f["balance"], e.balance);
        EXPECT_EQ(f["boosters"][4], e.rollBacks);
    }

    // Two days after day 2 (claimed at newYear + 2 days), a new run offers day 3.
    const HeadlessRun second = PlayGifts(dir, R"({"t":0.5,"do":"tap","control":"home.play"}
{"t":2.0,"do":"tap","control":"map.gift"}
{"t":2.5,"do":"tap","control":"sign.get"}
)",
                                     180, newYear + 4 * 86400.0);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.From(1.0)["signDays"], 2) << "read from the saved game at start-up";
    const auto& last = second.frames.back();
    EXPECT_EQ(last["signDays"], 3);
    EXPECT_EQ(last["boosters"][3], 3) << "day 3: a colour shot";
}

// The calendar is a dialog of the map: the dimming is on under it, the back key closes it
// instead of asking to quit, its close control ends it, and only then does the back key ask.
TEST(DailyGiftRun, TheCalendarIsADialogThatTheBackKeyClosesWithoutTheQuitDialog) {
    const TempFolder dir("orbrail_daily_gift_dialog");
    const HeadlessRun run = PlayGifts(dir, R"({"t":0.5,"do":"tap","control":"home.play"}
{"t":2.0,"do":"tap","control":"map.gift"}
{"t":3.0,"do":"key","key":"Escape"}
{"t":3.5,"do":"tap","control":"map.gift"}
{"t":4.0,"do":"tap","control":"sign.close"}
{"t":4.5,"do":"key","key":"Escape"}
)",
                                      300, 1798761600.0);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& open = run.At(2.8);
    EXPECT_EQ(open["dialog"]["type"], "DailyGift");
    EXPECT_EQ(open["dialogs"].size(), 1u);
    EXPECT_TRUE(open["overlay"]);
    EXPECT_TRUE(HeadlessRun::Shows(open, "sign.get"));
    EXPECT_FALSE(HeadlessRun::Shows(open, "map.gift")) << "under the dimming";

    const auto& backed = run.At(3.4);
    EXPECT_TRUE(backed["dialog"].is_null()) << backed["dialog"];
    EXPECT_FALSE(backed["overlay"]);
    EXPECT_EQ(backed["scene"]["name"], "Map");

    EXPECT_EQ(run.At(3.9)["dialog"]["type"], "DailyGift") << "opens again";
    EXPECT_TRUE(run.At(4.4)["dialog"].is_null()) << "sign.close ends it";
    EXPECT_EQ(run.At(4.9)["dialog"]["type"], "QuitGame") << "the back key with no dialog asks";
}

}  // namespace
}  // namespace orbrail
