/*
 * Tests how the level driver takes a play from loading to its end: the loss with its single revive
 * offer, the win with stars, unlocking and logged events, pausing by key, the guide tips and the
 * music. PlayDefault() loads a level, and the tests then call the driver or send input and read
 * the outcome from main(), the current dialog, the guides and the stored preferences. Stored
 * values are read while a level loads, so a test that depends on them sets them before
 * PlayDefault(), often in a new empty store. The two BonusWalk tests need no level and check only
 * the point spacing along a path.
 */
#include <gtest/gtest.h>

#include "chain/game_state.h"
#include "chain/sphere_controller.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "level/c_progress.h"
#include "level/complete_dialog.h"
#include "level/guide.h"
#include "level/guide_controller.h"
#include "level/revive_dialog.h"
#include "level/score_number.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "progress/level_controller.h"
#include "support/level_scene.h"
#include "ui/dialog_controller.h"

namespace orbrail::testing_level {
namespace {

using Status = MainController::Status;

// Null when no dialog is open. The revive offer does not show up here, since it is a node of its
// own that is switched on and off.
const Dialog* Current() {
    return DialogController::instance->current.get();
}

TEST(BonusWalk, PointsFollowThePathTwoUnitsApartToItsEnd) {
    std::vector<glm::vec3> dense;
    for (int i = 0; i <= 100; ++i)
        dense.push_back({0.1f * static_cast<float>(i), 0.0f, 0.0f});
    // The third argument is the index of the waypoint that begins the start's segment: x = 1.05
    // lies between waypoints 10 and 11. The first step is measured from waypoint 10 at x = 1.0 and
    // so lands on 3.0, only 1.95 from the start.
    const auto points = BonusWalkPoints(dense, {1.05f, 0.0f, 0.0f}, 10, 2.0f);
    // From the start, then 2.0 on from the waypoint that begins each point's segment (at
    // most one 0.1 segment behind the point), until less than that is left.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points[0].x, 1.05f, 1e-5f);
    EXPECT_NEAR(points[1].x, 3.0f, 1e-4f);
    for (std::size_t i = 2; i < points.size(); ++i) {
        // Measuring from the waypoint behind can shorten a step by one 0.1 segment but never
        // lengthen it, hence 1.9 to 2.0.
        EXPECT_GE(points[i].x - points[i - 1].x, 1.9f - 1e-4f) << i;
        EXPECT_LE(points[i].x - points[i - 1].x, 2.0f + 1e-4f) << i;
    }
    // The path ends at x = 10, so a last point beyond 8 leaves no room for another step.
    EXPECT_GT(points.back().x, 10.0f - 2.0f);
}

TEST(BonusWalk, SegmentsLongerThanTheStepStillMoveOnAndEnd) {
    const std::vector<glm::vec3> sparse = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 7, 0}};
    const auto points = BonusWalkPoints(sparse, {1.0f, 0.0f, 0.0f}, 0, 2.0f);
    ASSERT_GE(points.size(), 2u);
    // Each point has to move on by at least one waypoint, even where a segment of 5 or 7 is longer
    // than the step of 2. Otherwise the walk could stay on one segment without end.
    EXPECT_LE(points.size(), sparse.size());
    // This path goes right and then up, so x + y grows along its whole length and serves as the
    // distance covered.
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_GT(points[i].x + points[i].y, points[i - 1].x + points[i - 1].y) << i;
    // A start on the last waypoint has nothing left to walk and gives just itself.
    EXPECT_TRUE(BonusWalkPoints(sparse, {10, 7, 0}, 3, 2.0f).size() == 1u);
}

class DriverTest : public LevelTest {};

TEST_F(DriverTest, FirstLossOffersTheReviveQuietlyAndTheSecondShowsTheFailedDialog) {
    PlayDefault();
    for (int i = 0; i < 4; ++i)
        main().IncreaseFallingHole();
    EXPECT_EQ(main().status, Status::Playing) << "four marbles do not lose";
    // The fifth marble loses. The first loss opens only the offer: no dialog and no sound yet,
    // because the player may still go on.
    main().IncreaseFallingHole();
    EXPECT_EQ(main().status, Status::Completed);
    EXPECT_TRUE(main().ReviveDialog->activeSelf());
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(EffectsPlayed("Fail"), 0);
    main().IncreaseFallingHole();  // marbles still draining change nothing
    EXPECT_EQ(main().revive_tag, 2);

    // Reviving sets the hole count back to 0, so it takes five more marbles to lose again.
    main().ReviveDialog->GetComponent<ReviveDialog>()->ReviveCoin___();
    EXPECT_EQ(main().status, Status::Playing);
    EXPECT_EQ(main().numBallFallHoles, 0);
    EXPECT_FALSE(main().ReviveDialog->activeSelf());
    for (int i = 0; i < 5; ++i)
        main().IncreaseFallingHole();
    EXPECT_EQ(main().status, Status::Completed);
    EXPECT_FALSE(main().ReviveDialog->activeSelf()) << "the offer is made once per attempt";
    // The cast gives null for another kind of dialog as well as for none, so the assertion checks
    // both.
    const auto* done = dynamic_cast<const CompleteDialog*>(Current());
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isWin);
    EXPECT_EQ(EffectsPlayed("Fail"), 1);
    EXPECT_TRUE(analytics->events.empty()) << "a loss logs no level events";
}

TEST_F(DriverTest, DecliningTheReviveShowsTheFailedDialog) {
    PlayDefault();
    for (int i = 0; i < 5; ++i)
        main().IncreaseFallingHole();
    // Declining ends the attempt inside this call; no frame has to run before the failed dialog
    // and its sound.
    main().ReviveDialog->GetComponent<ReviveDialog>()->Close();
    ASSERT_NE(dynamic_cast<const CompleteDialog*>(Current()), nullptr);
    EXPECT_EQ(EffectsPlayed("Fail"), 1);
}

TEST_F(DriverTest, PathsEmptiedAfterALossDoNotTurnItIntoAWin) {
    for (const bool revive : {false, true}) {
        SCOPED_TRACE(revive ? "revive asked for" : "declined");
        PlayDefault();
        // A known balance, so that the check below can tell whether a revive was charged.
        ASSERT_TRUE(CurrencyController::SetBalance(10));
        for (int i = 0; i < 5; ++i)
            main().IncreaseFallingHole();
        main().OnCompletePath(0);  // the rest drained before the offer held it
        auto* offer = main().ReviveDialog->GetComponent<ReviveDialog>();
        if (revive) {
            offer->ReviveCoin___();  // nothing is left on the board: no revive to sell
        } else {
            offer->Close();
        }
        // A win is decided some time after the last path empties, so time has to pass before its
        // absence proves anything.
        Seconds(2.0f);
        EXPECT_FALSE(offer->IsShown());
        EXPECT_EQ(main().status, Status::Completed);
        EXPECT_FALSE(main().isWin);
        EXPECT_EQ(CurrencyController::GetBalance(), 10);
        const auto* done = dynamic_cast<const CompleteDialog*>(Current());
        ASSERT_NE(done, nullptr);
        EXPECT_FALSE(done->isWin);
    }
}

// The explosion that empties the last path can set off a bonus from far down the screen:
// the win waits for it to reach the score, so the dialog and the stored stars include it.
TEST_F(DriverTest, TheWinWaitsForABonusStillOnItsWay) {
    PlayDefault();
    ScoreNumber::instance->AddScore(1200);  // of 2000: one mark, two with the bonus
    // The bonus starts far below the score and adds its 500 only on arrival: 1200 + 500 = 1700.
    main().GiveCompliment(glm::vec3(0.0f, -7.0f, 0.0f), 500);
    // The win needs all paths emptied, so each one is reported.
    for (int i = 0; i < main().numPaths; ++i)
        main().OnCompletePath(i);
    Seconds(1.0f);
    EXPECT_EQ(main().status, Status::Playing) << "the bonus is still on its way";
    Seconds(3.0f);
    ASSERT_EQ(main().status, Status::Completed);
    const auto* done = dynamic_cast<const CompleteDialog*>(Current());
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isWin);
    EXPECT_EQ(done->score, 1700);
    EXPECT_EQ(done->numStars, 2);
}

struct WinCase {
    int level, unlocked, expectUnlocked;
};

TEST_F(DriverTest, AWinStoresStarsUnlocksOnlyFromTheHighestLevelAndLogsThreeEvents) {
    // Winning level 3 with 3 unlocked opens level 4; winning level 2 with 5 unlocked is a replay
    // and leaves 5 as it was.
    for (const WinCase c : {WinCase{3, 3, 4}, WinCase{2, 5, 5}}) {
        SCOPED_TRACE(c.level);
        // The empty store comes first because the setters below write into it, and so that stars
        // and attempts of the previous case do not carry over.
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        analytics->events.clear();
        LevelController::SetCurrentLevel(c.level);
        LevelController::SetUnlockLevel(c.unlocked);
        // With the one that PlayDefault() counts on loading this makes two attempts, the 2 in the
        // "Complete" event.
        Corvane::Utils::IncreaseNumAttempts(c.level);  // an earlier attempt
        PlayDefault();
        ScoreNumber::instance->AddScore(1500);  // of 2000: two marks
        // OnComplete() goes by this flag, so the win is set by hand without emptying the paths.
        main().isWin = true;
        main().OnComplete();
        main().OnComplete();  // a level ends once
        EXPECT_EQ(main().numStars, 2);
        EXPECT_EQ(LevelController::GetNumStar(c.level, 0), 2);
        EXPECT_EQ(LevelController::GetUnlockLevel(), c.expectUnlocked);
        const std::string label = std::to_string(c.level);
        // Compares the full list in order, so a second end of the level would show up as extra
        // events.
        EXPECT_EQ(analytics->events,
                  (std::vector<Analytics::Event>{{"Level", "Complete", label, 2},
                                                 {"Level", "Num stars", label, 2},
                                                 {"Level", "Score", label, 1500}}));
        const auto* done = dynamic_cast<const CompleteDialog*>(Current());
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(done->isWin);
        EXPECT_EQ(done->numStars, 2);
        EXPECT_EQ(done->score, 1500);
        EXPECT_EQ(EffectsPlayed("Win"), 1);
    }
}

TEST_F(DriverTest, BackKeyPausesOverAnotherDialogWhilePlayingAndNothingAfterTheEnd) {
    PlayDefault();
    // An open dialog that is not the pause: the back key must put the pause in its place rather
    // than just close it.
    DialogController::instance->ShowDialog(DialogType::Ok, DialogShow::STACK);
    Input::PressKey("Escape");
    Frames(1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->dialogType, DialogType::Pause);
    Frames(1);
    EXPECT_EQ(DialogController::instance->dialogs.size(), 1u) << "the pause replaced it";
    EXPECT_TRUE(GameState::pauseGame()) << "the pause holds the chains";
    Input::PressKey("Escape");
    Frames(1);
    EXPECT_EQ(Current(), nullptr) << "the back key again resumes";
    EXPECT_FALSE(GameState::pauseGame());

    // Setting the status by hand ends the level without opening the complete dialog, so an empty
    // Current() below can only mean that the key opened nothing.
    main().status = Status::Completed;
    DialogController::instance->CloseCurrentDialog();
    Input::PressKey("Escape");
    Frames(1);
    EXPECT_EQ(Current(), nullptr);
}

// P pauses and resumes like the back key while the level plays, but closes no other dialog
// and opens nothing after the end.
TEST_F(DriverTest, PPausesAndResumesLikeTheBackKey) {
    PlayDefault();
    Input::PressKey("P");
    Frames(1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->dialogType, DialogType::Pause);
    // One press must pause once: after 40 more frames the chains are still held.
    Frames(40);
    EXPECT_TRUE(GameState::pauseGame());
    Input::PressKey("P");
    Frames(1);
    EXPECT_FALSE(GameState::pauseGame()) << "P again lets the chains go on at once";
    // Unlike the pause itself, the dialog stays current until it has finished hiding.
    Frames(30);
    EXPECT_EQ(Current(), nullptr) << "and the dialog has gone once it has hidden";

    DialogController::instance->ShowDialog(DialogType::Ok, DialogShow::STACK);
    Input::PressKey("P");
    Frames(1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->dialogType, DialogType::Ok) << "P is no back key";
    DialogController::instance->CloseCurrentDialog();
    Frames(30);
    main().status = Status::Completed;
    Input::PressKey("P");
    Frames(1);
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(DriverTest, EveryLoadCountsAnAttempt) {
    LevelController::SetCurrentLevel(4);
    PlayDefault();
    PlayDefault();
    // The count belongs to the level number and goes up on loading, before anything is played.
    EXPECT_EQ(Corvane::Utils::GetNumAttempts(4), 2);
}

// Which tip shows at the start of a level, from the guides completed before.
TEST_F(DriverTest, TipsFollowTheLevelAndTheGuidesDone) {
    using G = Guide::Type;
    const struct {
        int level;
        bool switchDone, skipDone, switchTipDone;
        std::optional<G> shown;
    } cases[] = {
        {2, false, true, true, std::nullopt},   // no tip before the swap guide
        {2, true, true, true, G::TipSkipBall},  // 2, 4, 6: always the skip tip
        {6, true, true, true, G::TipSkipBall},
        {9, true, false, true, G::TipSkipBall},     // skip tip never completed
        {3, true, true, true, G::TipSwitchBalls},   // 3, 5, 7: the switch tip
        {9, true, true, false, G::TipSwitchBalls},  // switch tip never completed
        {9, true, true, true, std::nullopt},
        {5, true, false, true, G::TipSkipBall},  // the skip rule comes first
    };
    // The rules apply in order: no tip until the swap guide is done, then the skip tip on 2, 4, 6
    // or while not completed, then the switch tip on 3, 5, 7 or while not completed. Level 5 with
    // the skip tip open therefore shows the skip tip, although 5 is a switch level.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        LevelController::SetCurrentLevel(c.level);
        Guide::SetDone(G::SwitchBalls, c.switchDone);
        Guide::SetDone(G::TipSkipBall, c.skipDone);
        Guide::SetDone(G::TipSwitchBalls, c.switchTipDone);
        PlayDefault();
        GuideController& guides = *GuideController::instance;
        // An empty optional equals no guide type, so in the rows without a tip both checks expect
        // false.
        EXPECT_EQ(guides.IsShowing(G::TipSkipBall), c.shown == G::TipSkipBall);
        EXPECT_EQ(guides.IsShowing(G::TipSwitchBalls), c.shown == G::TipSwitchBalls);
        EXPECT_EQ(Corvane::Utils::IsTipShown(c.level), c.shown.has_value());
    }
}

// A level-start tip makes way after a few seconds without being done; it is done when the
// player does what it says: a shot that hits nothing for the skip tip, a swap for the swap
// tip (pressing the key as the window's Space does).
TEST_F(DriverTest, TipsAreDoneByWhatTheySayAndOtherwiseGoAfterAFewSeconds) {
    using G = Guide::Type;
    // Level 9 is in neither fixed list, so only the completed guides decide. The swap guide is set
    // as done because no tip shows without it, and the switch tip stays undone in the new store.
    const auto start = [this](int level, bool skipDone) {
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        LevelController::SetCurrentLevel(level);
        Guide::SetDone(G::SwitchBalls, true);
        Guide::SetDone(G::TipSkipBall, skipDone);
        PlayDefault();
        return GuideController::instance.get();
    };
    GuideController* guides = start(9, false);
    ASSERT_TRUE(guides->IsShowing(G::TipSkipBall));
    Seconds(3.0f);
    EXPECT_TRUE(guides->IsShowing(G::TipSkipBall)) << "still there after 3 s";
    // 6.5 s after the start in all.
    Seconds(3.5f);
    EXPECT_FALSE(guides->IsShowing(G::TipSkipBall)) << "gone after a few seconds";
    // Running out of time is not completing the tip, so it can still show at a later start.
    EXPECT_FALSE(Guide::IsDone(G::TipSkipBall));

    guides = start(9, false);
    // Aims low and to the right, well below the chain, so that the marble flies off the board
    // without touching anything.
    Input::SetPointerPosition(Camera::main().WorldToScreen({4.0f, -7.8f, 0.0f}));
    Input::PressPointer();
    // Press and release are a frame apart so that the input sees the one before the other.
    Frames(1);
    Input::ReleasePointer();
    Seconds(1.5f);
    EXPECT_FALSE(guides->IsShowing(G::TipSkipBall));
    EXPECT_TRUE(Guide::IsDone(G::TipSkipBall)) << "a shot that left the board skipped a marble";

    guides = start(9, true);  // the skip tip done: the swap tip can show now
    ASSERT_TRUE(guides->IsShowing(G::TipSwitchBalls));
    Input::PressKey("Space");
    Frames(1);
    EXPECT_FALSE(guides->IsShowing(G::TipSwitchBalls));
    EXPECT_TRUE(Guide::IsDone(G::TipSwitchBalls));
}

TEST_F(DriverTest, ADoneGuideHidesAndIsStored) {
    PlayDefault();
    GuideController& guides = *GuideController::instance;
    guides.Show(Guide::Type::TipSkipBall);
    EXPECT_TRUE(guides.IsShowing(Guide::Type::TipSkipBall));
    guides.Done(Guide::Type::TipSkipBall);
    EXPECT_FALSE(guides.IsShowing(Guide::Type::TipSkipBall));
    EXPECT_TRUE(Guide::IsDone(Guide::Type::TipSkipBall));
    // The key is built from the guide's name and is part of the saved data; with another key,
    // guides already done would count as open again.
    EXPECT_TRUE(CPlayerPrefs::Current().GetBool("is_guide_TipSkipBall_done", false));
}

TEST_F(DriverTest, LevelMusicIsAskedForOneSecondInAndPlaysAfterTheFade) {
    PlayDefault();
    // The music is due at 1 s + 0.5 s = 1.5 s, so 1.4 s is just before it and the next 0.2 s reach
    // 1.6 s.
    Seconds(1.4f);
    EXPECT_FALSE(audio().IsMusicPlaying()) << "asked for at 1 s, then 0.5 s of fade steps";
    Seconds(0.2f);
    ASSERT_TRUE(audio().IsMusicPlaying());
    // Which of the three tracks plays is not fixed, so each one is accepted.
    EXPECT_TRUE(audio().music == "Main1" || audio().music == "Main2" || audio().music == "Main3");
}

}  // namespace
}  // namespace orbrail::testing_level
