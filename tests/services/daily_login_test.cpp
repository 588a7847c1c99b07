/*
 * Drives the daily gift panel through a ten-day cycle of gifts and its separate video bonus, with
 * the clock, the store and the adverts replaced by ones the test controls. The fixture builds a
 * panel, and a test then moves the clock or edits the stored values, opens the panel so that it
 * works out its offer, claims, and compares balance, boosters, store and sprites. Progress lives
 * in static values and in the store rather than in the panel, so tests can set it directly and
 * must open the panel again to see the effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/prefs_store.h"
#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "services/app_init_info.h"
#include "services/daily_login.h"
#include "ui/ad_layer.h"
#include "ui/dialog_controller.h"
#include "ui/toast.h"

namespace orbrail {
namespace {

constexpr double kDay = 86400.0;
// The first term is midnight and the second adds 43200 seconds. The clock's value is read as local
// time without an offset, which is why a claim made at this moment is stored as "2027-01-01
// 12:00:00.0000000".
constexpr double kNoon = 1798761600.0 + 12 * 3600.0;  // 2027-01-01 12:00 local time

// An advertising layer with a video ready or not; a requested video is held until the test
// ends it, as a player watching it would.
class HeldVideoAds final : public AdLayer {
  public:
    bool ready = true;
    // Holds the callback of the latest request; it is empty when no video is playing.
    std::function<void(bool)> playing;
    bool IsRewardedVideoReady() const override { return ready; }
    bool IsReviveVideoReady() const override { return false; }
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    void ShowRewardedVideo(RewardKind, bool, std::function<void(bool)> done) override {
        playing = std::move(done);
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void End(bool rewarded) {
        // The callback is taken out and the field cleared before the call, so a callback that asks
        // for another video would not have its new request wiped. Calling this with no video
        // playing does nothing.
        auto done = std::move(playing);
        playing = nullptr;
        if (done) done(rewarded);
    }
};

class DailyLoginTest : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<HeldVideoAds> ads = std::make_shared<HeldVideoAds>();
    Engine engine;
    DailyLoginControll* panel = nullptr;

    void SetUp() override {
        CPlayerPrefs::Current().SetStore(store);
        WallClock::Set(kNoon);
        AdLayer::Set(ads);
        // Both values are static and outlive a test: a count or flag left by an earlier test would
        // change what this panel offers.
        AppInitInfo::SignDays() = 0;
        AppInitInfo::SignWatchVideo() = false;
        panel = BuildSignPanel();
    }
    void TearDown() override {
        // The layer, the store and the clock are reached through globals, so they are put back
        // here, before the fixture's own members are destroyed.
        AdLayer::Set(nullptr);
        AppInitInfo::SignWatchVideo() = false;
        CPlayerPrefs::Current().SetStore(nullptr);
        WallClock::UseSystem();
    }
    // Shows the panel (as the gift button does) and lets it take its first frame.
    void Open() {
        // Tests call this repeatedly without closing the panel; each showing works out the offer
        // again from the count, the stored time and the clock. The frame must run before anything
        // is checked.
        panel->Show();
        engine.Run(1);
    }
    void Claim() { panel->GetAward(); }
    // Days count from 1 and the list from 0, so day 10 reads index 9. Day 0 would wrap round to a
    // huge index and must not be passed.
    std::string Sprite(int day) const { return panel->dayBG[static_cast<std::size_t>(day - 1)]->sprite; }
    int Checked() const {
        int n = 0;
        for (const auto& s : panel->daySelect) n += s->activeSelf() ? 1 : 0;
        return n;
    }
    // Reads the button's own active flag, which says nothing about whether its parents are shown.
    bool VideoShown() const { return panel->watchVideo->node()->activeSelf(); }
    std::string Number(std::string_view award) const {
        // The pop-up needs a child called "number" with a text on it, as neither lookup is checked
        // here.
        return panel->Award(award)->node()->FindChild("number")->GetComponent<TextRenderer>()->text;
    }
};

// The wait is counted from the moment of the claim: noon on 1 January plus 86400 seconds offers
// nothing, plus 172800 seconds offers day 2.
TEST_F(DailyLoginTest, AFreshGameClaimsDayOneOnceThenWaitsTwoWholeDays) {
    Open();
    EXPECT_EQ(panel->whichDayLiang, 1);
    EXPECT_EQ(Sprite(1), "Skin/sign_doday_bg01");
    Claim();
    EXPECT_EQ(Corvane::Utils::GetBoosterNumber(4), 3);
    EXPECT_TRUE(panel->Award("awardBack")->node()->activeSelf());
    EXPECT_EQ(Number("awardBack"), "x1");
    EXPECT_EQ(store->GetInt("mabo_sign_days"), 1);
    EXPECT_EQ(store->GetString("LastSignTime"), "2027-01-01 12:00:00.0000000");
    EXPECT_EQ(Sprite(1), "Skin/sign_day_bg_default");
    // Zero means that no day can be claimed, and this is what makes the second press below
    // harmless.
    EXPECT_EQ(panel->whichDayLiang, 0);
    Claim();  // a second press gives nothing
    EXPECT_EQ(Corvane::Utils::GetBoosterNumber(4), 3);
    EXPECT_EQ(AppInitInfo::SignDays(), 1);

    WallClock::Advance(kDay);
    Open();
    EXPECT_EQ(panel->whichDayLiang, 0) << "one day on: nothing to claim";
    EXPECT_EQ(Checked(), 1);
    WallClock::Advance(kDay);
    Open();
    EXPECT_EQ(panel->whichDayLiang, 2);
    EXPECT_EQ(Sprite(2), "Skin/sign_doday_bg01");
    const int balance = CurrencyController::GetBalance();
    Claim();
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 10);
    EXPECT_EQ(Number("awardBricks"), "x10");
}

// The toast showing and those queued after it, oldest first.
std::vector<std::string> Toasts() {
    std::vector<std::string> toasts;
    if (!Toast::instance) return toasts;
    // The showing toast goes first, so back() is the newest message. The list is empty when no
    // toast exists, so back() may only be used after something has raised one.
    toasts.push_back(Toast::instance->message());
    for (const auto& queued : Toast::instance->queue)
        toasts.push_back(queued.msg);
    return toasts;
}

// A save the store refuses gives nothing and keeps nothing for a later save: the day stays
// claimable, the video bonus starts no cool-down, and the toast says what happened.
TEST_F(DailyLoginTest, ARefusedSaveGivesNothingAndLeavesTheDayClaimable) {
    Open();
    Claim();
    // Day 1 is claimed first so that an earlier count and claim time exist to compare with, and
    // because day 2 pays rubies, which show in the balance.
    WallClock::Advance(2 * kDay);
    Open();
    ASSERT_EQ(panel->whichDayLiang, 2);
    const int balance = CurrencyController::GetBalance();
    const auto claimedAt = store->GetString("LastSignTime");

    // Refuses a single save: the explicit save further down succeeds.
    store->FailNextSave("disk full");
    Claim();
    EXPECT_EQ(CurrencyController::GetBalance(), balance);
    EXPECT_EQ(store->GetInt("mabo_sign_days"), 1);
    EXPECT_EQ(store->GetString("LastSignTime"), claimedAt);
    EXPECT_FALSE(panel->Award("awardBricks")->node()->activeSelf());
    EXPECT_EQ(Toasts().back(), "The gift could not be saved: try again later");
    // A save that succeeds would write out any change still pending from the refused claim, so the
    // committed count must still be 1 after it.
    ASSERT_TRUE(CPlayerPrefs::Current().Save());
    EXPECT_EQ(std::get<int>(store->Committed().at("mabo_sign_days")), 1)
        << "the day's mark was committed later without its rubies";

    Claim();
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 10) << "the day is claimable again";
    EXPECT_EQ(std::get<int>(store->Committed().at("mabo_sign_days")), 2);

    store->FailNextSave("disk full");
    // Pays 2 rubies despite the number in its name: the refused call leaves the balance at +10 and
    // the next one brings it to +12. Without the stored time no cool-down runs, so the retry can
    // pay at once.
    panel->GetBricks_100();
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 10);
    EXPECT_FALSE(store->HasKey("LastSignWatchVideoTime"));
    EXPECT_EQ(Toasts().back(), "The 2 rubies could not be saved");
    panel->GetBricks_100();
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 12);
    EXPECT_EQ(Toasts().back(), "You got 2 free rubies");
}

TEST_F(DailyLoginTest, MissedDaysKeepTheCycleAndDayTenRestartsItTwoDaysLater) {
    // A week without playing after day 3: day 4 is next, not day 1.
    AppInitInfo::SignDays() = 3;
    // Seven days before the fixture's noon, so the two-day wait is long over. It has no fraction
    // of a second, unlike the times the panel writes, and both forms must be readable.
    store->SetString("LastSignTime", "2026-12-25 12:00:00");
    Open();
    EXPECT_EQ(panel->whichDayLiang, 4);
    EXPECT_EQ(Checked(), 3);

    // Day 7 and day 10 are lit with the larger box.
    AppInitInfo::SignDays() = 6;
    Open();
    EXPECT_EQ(Sprite(7), "Skin/sign_doday_bg02");

    AppInitInfo::SignDays() = 9;
    Open();
    ASSERT_EQ(panel->whichDayLiang, 10);
    std::array<int, 5> before{};
    // Day 10 gives one of each booster, ids 0 to 4, so the counts are noted first and compared one
    // by one.
    for (int id = 0; id < 5; ++id) before[static_cast<std::size_t>(id)] = Corvane::Utils::GetBoosterNumber(id);
    Claim();
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(Corvane::Utils::GetBoosterNumber(id), before[static_cast<std::size_t>(id)] + 1) << id;
    EXPECT_EQ(Number("awardAll"), "x1") << "day 10 leaves the pop-up's text as it is";
    EXPECT_EQ(Sprite(10), "Skin/sign_more_bg_default");
    EXPECT_EQ(Checked(), 10);

    // 172799 seconds after the claim is one second short. The next second makes exactly two days,
    // which is enough; only then does the count drop from 10 to 0, so the ten check marks stay
    // during the wait.
    WallClock::Advance(2 * kDay - 1.0);
    Open();
    EXPECT_EQ(panel->whichDayLiang, 0);
    WallClock::Advance(1.0);
    Open();
    EXPECT_EQ(panel->whichDayLiang, 1);
    EXPECT_EQ(AppInitInfo::SignDays(), 0);
    EXPECT_EQ(store->GetInt("mabo_sign_days"), 0);
}

TEST_F(DailyLoginTest, DamagedStoredValuesLoseNothingAndLeaveADayClaimable) {
    // An unreadable claim time counts as long ago: the next day is offered.
    AppInitInfo::SignDays() = 4;
    store->SetString("LastSignTime", "last Tuesday");
    Open();
    EXPECT_EQ(panel->whichDayLiang, 5);
    // A count outside the cycle starts it again rather than leaving nothing claimable.
    AppInitInfo::SignDays() = 37;
    // The unreadable claim time is still stored, so the wait counts as over and the count alone
    // decides the offer.
    Open();
    EXPECT_EQ(panel->whichDayLiang, 1);
    EXPECT_EQ(store->GetInt("mabo_sign_days"), 0);
    // A clock moved back before the last claim offers nothing.
    AppInitInfo::SignDays() = 2;
    // Four days ahead of the fixture's clock, so the time elapsed is negative.
    store->SetString("LastSignTime", "2027-01-05 12:00:00");
    Open();
    EXPECT_EQ(panel->whichDayLiang, 0);
}

TEST_F(DailyLoginTest, TheVideoBonusPaysTwoRubiesAndWaitsOutItsCooldown) {
    ads->ready = false;
    Open();
    EXPECT_FALSE(VideoShown()) << "no video ready";
    ads->ready = true;
    Open();
    ASSERT_TRUE(VideoShown());
    const int balance = CurrencyController::GetBalance();
    // The press sets a flag and hides the button; the rubies, the cool-down time and the clearing
    // of the flag come only when the video ends with a reward.
    panel->WatchVideo();
    EXPECT_FALSE(VideoShown()) << "hidden at once, before any reward";
    EXPECT_TRUE(AppInitInfo::SignWatchVideo());
    ads->End(true);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2);
    EXPECT_FALSE(AppInitInfo::SignWatchVideo());
    EXPECT_EQ(store->GetString("LastSignWatchVideoTime"), "12:00");
    EXPECT_EQ(Number("awardBricks"), "x2");

    // The stored time is "12:00" with no date, and the check looks at the minutes field of the
    // difference, not at the total. A field of 11 shows the button and 10 does not, so 65 minutes,
    // whose field is 5, hides it again.
    const struct {
        double at;  // seconds after noon
        bool shown;
    } cases[] = {
        {10 * 60 + 59.0, false},  // the minutes field is 10
        {11 * 60.0, true},
        {65 * 60.0, false},       // 1 h 5 min: the field is 5
        {-30 * 60.0, false},      // the stored time lies later in the day
    };
    for (const auto& c : cases) {
        // Set from noon rather than advanced, so no case depends on the one before it.
        WallClock::Set(kNoon + c.at);
        Open();  // the press is forgotten after one showing
        Open();
        EXPECT_EQ(VideoShown(), c.shown) << c.at;
    }
}

TEST_F(DailyLoginTest, TheVideoBonusIsPaidAlsoWhenThePanelHasClosedBeforeTheReward) {
    Open();
    ASSERT_TRUE(VideoShown());
    panel->WatchVideo();
    panel->Close();
    // After these frames the panel is gone and the fixture's pointer must not be used, so the
    // checks below go through static values and the store.
    engine.Run(30);  // its hide clip, then it goes
    ASSERT_FALSE(DailyLoginControll::instance);
    const int balance = CurrencyController::GetBalance();
    ads->End(true);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2);
    EXPECT_EQ(store->GetString("LastSignWatchVideoTime"), "12:00");
    EXPECT_FALSE(AppInitInfo::SignWatchVideo());
}

TEST_F(DailyLoginTest, AsADialogItStacksAndComesBackWorkingOutWhatItOffers) {
    // Adding the controller is what fills the instance used two lines below, and the template must
    // be registered before the dialog is asked for.
    Node::Create("Dialogs")->AddComponent<DialogController>();
    RegisterSignPanelTemplate();
    DialogController& dialogs = *DialogController::instance;
    dialogs.ShowDialog(DialogType::DailyGift, DialogShow::REPLACE_CURRENT);
    engine.Run(30);
    DailyLoginControll* shown = DailyLoginControll::instance.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(dialogs.current.get(), shown);
    EXPECT_EQ(shown->whichDayLiang, 1);
    shown->GetAward();
    // A value that is wrong on purpose: if coming back kept the old offer, the last check would
    // see 5 instead of 0.
    shown->whichDayLiang = 5;  // what it offers is worked out anew when it comes back

    dialogs.ShowOkDialog("Note", "Over the gifts", nullptr, DialogShow::STACK);
    engine.Run(30);
    EXPECT_FALSE(shown->node()->activeSelf()) << "hidden under the stacked dialog";
    dialogs.CloseCurrentDialog();
    engine.Run(30);
    EXPECT_EQ(dialogs.current.get(), shown);
    EXPECT_TRUE(shown->node()->activeSelf());
    EXPECT_EQ(shown->whichDayLiang, 0) << "day 1 claimed: nothing until two days have passed";

    // A button bound in the scene (DONT_SHOW_IF_OTHERS_SHOWING) opens no second calendar.
    dialogs.ShowDialog(static_cast<int>(DialogType::DailyGift));
    engine.Run(1);
    EXPECT_EQ(engine.FindObjectsOfType<DailyLoginControll>().size(), 1u);
    EXPECT_EQ(DailyLoginControll::instance.get(), shown);
}

TEST_F(DailyLoginTest, AClaimWhileTheVideoBonusPopUpShowsReplacesIt) {
    Open();
    panel->GetBricks_100();
    ASSERT_TRUE(panel->Award("awardBricks")->node()->activeSelf());
    Claim();
    int shown = 0;
    // Counts over the whole list of pop-ups, so one left open behind the new gift would make the
    // total 2.
    for (const std::string_view award : DailyLoginControll::AWARDS)
        shown += panel->Award(award)->node()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(panel->Award("awardBack")->node()->activeSelf()) << "day 1's gift in front";
}

TEST_F(DailyLoginTest, EveryDaysWordsFitInsideTheirBox) {
    for (int day = 1; day <= 10; ++day) {
        SCOPED_TRACE(day);
        const Node* box = panel->node()->FindChild("Day" + std::to_string(day));
        ASSERT_NE(box, nullptr);
        const float width = box->GetComponent<SpriteRenderer>()->size.x;
        for (const char* part : {"Name", "Gift"}) {
            const auto* words = box->FindChild(part)->GetComponent<TextRenderer>();
            EXPECT_LE(words->PreferredWidth(), width - 0.25f) << words->text;
            // A lower limit on the font size, so that the width check cannot be met by shrinking
            // the words until nobody can read them.
            EXPECT_GE(words->fontSize, 0.2f) << "still readable: " << words->text;
        }
    }
}

TEST_F(DailyLoginTest, AVideoWithoutRewardLeavesTheFlagForTheNextPaidVideo) {
    Open();
    panel->WatchVideo();
    // Ending without a reward pays nothing and leaves the flag set. The flag is what lets the
    // static call below pay, and paying clears it, so the second call returns false.
    ads->End(false);
    EXPECT_TRUE(AppInitInfo::SignWatchVideo());
    const int balance = CurrencyController::GetBalance();
    // The next video that pays, of any kind, is the sign-in bonus.
    EXPECT_TRUE(DailyLoginControll::DeliverVideoReward());
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2);
    EXPECT_FALSE(DailyLoginControll::DeliverVideoReward()) << "once";
}

}  // namespace
}  // namespace orbrail
