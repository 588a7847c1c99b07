#include <set>
#include <string>

#include <gtest/gtest.h>

#include "chain/game_state.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/input.h"
#include "engine/text_renderer.h"
#include "level/ball_shooter.h"
#include "level/complete_dialog.h"
#include "level/footer_booster.h"
#include "level/pause_dialog.h"
#include "level/revive_dialog.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "progress/level_controller.h"
#include "progress/number_text.h"
#include "support/level_scene.h"
#include "ui/dialog.h"
#include "ui/dialog_controller.h"
#include "ui/music.h"
#include "ui/shop_dialog.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail::testing_level {
namespace {

using Status = MainController::Status;
// Compared word for word with the toast, both for a revive and for a booster pack, so the two
// places must keep the same wording.
constexpr const char* NOT_ENOUGH = "Not enough rubies, please buy more.";

class LevelDialogs : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        PlayDefault();
    }
    void Lose() {
        for (int i = 0; i < MainController::MAX_FALLEN; ++i)
            main().IncreaseFallingHole();
    }
    DialogController& dialogs() { return *DialogController::instance.get(); }
    const Dialog* Current() { return dialogs().current.get(); }
    ReviveDialog& revive() { return *main().ReviveDialog->GetComponent<ReviveDialog>(); }
    std::string ToastText() { return Toast::instance ? Toast::instance->message() : ""; }
    // The completion dialog, shown as the level driver shows it.
    CompleteDialog* ShowComplete(bool win, int stars, int score) {
        auto* d = dynamic_cast<CompleteDialog*>(dialogs().GetDialog(DialogType::Complete));
        d->isWin = win;
        d->numStars = stars;
        d->score = score;
        dialogs().ShowDialog(d, DialogShow::REPLACE_CURRENT);
        return d;
    }
};

// The dialogs are built on their own here, without being shown, so the check covers the words they
// are built with.
TEST_F(LevelDialogs, EveryButtonsWordsFitInsideTheButton) {
    // "Revive: 3 rubies" and "Revive: watch a video" ran over their buttons' edges.
    for (Node* root : {PauseDialog::Build(), CompleteDialog::Build(), ReviveDialog::Build()}) {
        SCOPED_TRACE(root->name);
        for (const Button* b : root->GetComponentsInChildren<Button>(true)) {
            const TextRenderer* words = b->label.get();
            if (words == nullptr || words->text.empty()) continue;
            // The words must leave LABEL_MARGIN of the button's width free; the small extra term
            // only absorbs float rounding.
            EXPECT_LE(words->PreferredWidth(), b->size.x - LABEL_MARGIN + 1e-4f)
                << b->controlName << ": " << words->text;
            // Without a lower bound on the font size, a label could pass the width check by
            // shrinking until nobody can read it.
            EXPECT_GE(words->fontSize, 0.28f) << b->controlName << " still readable";
        }
    }
}

// The number shown is the time left rounded up: 0.9 s after the loss 5.1 s are left and it reads
// 6, at 1.1 s 4.9 s are left and it reads 5, and at 5.9 s the last tenth still reads 1.
TEST_F(LevelDialogs, TheReviveOfferCountsDownSixSecondsThenShowsTheFailForm) {
    Lose();
    ASSERT_TRUE(revive().IsShown());
    const struct {
        float at;  // seconds after the loss
        const char* shown;
    } countdown[] = {{0.1f, "6"}, {0.9f, "6"}, {1.1f, "5"}, {3.1f, "3"}, {5.1f, "1"}, {5.9f, "1"}};
    // The table holds times since the loss, so each step runs only the difference from the step
    // before, for example 0.8 s between 0.1 and 0.9.
    float elapsed = 0.0f;
    for (const auto& step : countdown) {
        Seconds(step.at - elapsed);
        elapsed = step.at;
        EXPECT_EQ(revive().bumber->text, step.shown) << step.at;
    }
    EXPECT_TRUE(GameState::pauseGame()) << "the chains are held behind the offer";
    EXPECT_EQ(Current(), nullptr);
    // This goes from 5.9 s to 6.1 s, just past the end of the offer. The fail form and its sound
    // must come by themselves, with no button pressed.
    Seconds(0.2f);
    EXPECT_FALSE(revive().IsShown());
    EXPECT_EQ(revive().bumber->text, "0");
    const auto* done = dynamic_cast<const CompleteDialog*>(Current());
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isWin);
    EXPECT_EQ(EffectsPlayed("Fail"), 1);
}

// Each price is tried with exactly enough rubies and with one too few, which pins the comparison
// at its edge: 5 buys a revive on the offer and 4 does not, 3 buys one on the fail form and 2 does
// not.
TEST_F(LevelDialogs, RevivesCostFiveOnTheOfferAndThreeOnTheFailForm) {
    const struct {
        const char* where;
        int balance;
        bool revived;
    } cases[] = {{"revive.coin", 5, true},          {"revive.coin", 4, false},
                 {"complete.reviveCoin", 3, true},  {"complete.reviveCoin", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " with " + std::to_string(c.balance));
        // A new attempt for each case, since the offer is made once per attempt and an earlier
        // revive would have used it up.
        PlayDefault();
        ASSERT_TRUE(CurrencyController::SetBalance(c.balance));
        Lose();
        if (std::string(c.where) == "complete.reviveCoin") {
            revive().Close();  // declined: the fail form
            // A third of a second for the fail form to come up before its button is tapped.
            Frames(20);
        }
        ASSERT_TRUE(Tap(c.where));
        const int price = std::string(c.where) == "revive.coin" ? 5 : 3;
        EXPECT_EQ(CurrencyController::GetBalance(), c.revived ? c.balance - price : c.balance);
        // A refused revive must leave the level lost; only a paid one puts it back into play.
        EXPECT_EQ(main().status, c.revived ? Status::Playing : Status::Completed);
        if (c.revived) {
            EXPECT_TRUE(GameState::IsBackwarding()) << "the chains roll back";
            EXPECT_FALSE(GameState::pauseGame());
            EXPECT_EQ(main().numBallFallHoles, 0);
            // Long enough to pass the moment, half a second after a dialog shows, at which a
            // leftover pause task would stop the revived game.
            Seconds(1.0f);
            EXPECT_FALSE(GameState::pauseGame()) << "the offer's pause task died with it";
        } else {
            EXPECT_EQ(ToastText(), NOT_ENOUGH);
            if (price == 5) {
                EXPECT_TRUE(revive().IsShown()) << "the countdown goes on";
                // Less than a second has gone since the loss, so the countdown still shows its
                // first number.
                EXPECT_EQ(revive().bumber->text, "6");
            }
        }
    }
}

// A lost level is never won without play: its chains stay where they were behind the
// revive offer and the fail form, and a board that emptied is offered no revive.
TEST_F(LevelDialogs, ALostLevelsChainsWaitBehindItsDialogsForTheRevive) {
    ASSERT_TRUE(CurrencyController::SetBalance(10));
    Play(Level({Listed("1 2 3 4 1 2 3 4 1 2 3 4")}, 2.0f, {Straight(-4, 4)}));
    ASSERT_TRUE(RunUntil([this] { return main().status == Status::Completed; }, 20.0f));
    Seconds(1.0f);
    const std::size_t held = Marbles().size();
    ASSERT_GT(held, 0u);
    ASSERT_TRUE(Tap("revive.decline"));
    Seconds(10.0f);
    EXPECT_EQ(Marbles().size(), held) << "nothing drains behind the fail form";
    EXPECT_EQ(main().numCompletePaths, 0);
    ASSERT_TRUE(Tap("complete.reviveCoin"));
    EXPECT_EQ(CurrencyController::GetBalance(), 7);
    Seconds(3.0f);
    EXPECT_EQ(main().status, Status::Playing) << "a revive puts the marbles back into play";
    EXPECT_EQ(LevelController::GetUnlockLevel(), 1);
}

TEST_F(LevelDialogs, ABoardThatEmptiedAsTheLevelWasLostIsOfferedNoRevive) {
    ASSERT_TRUE(CurrencyController::SetBalance(10));
    // Five marbles: the fifth in the hole loses the level and leaves nothing on the board.
    Play(Level({Listed("1 2 3 4 1")}, 2.0f, {Straight(-4, 4)}));
    ASSERT_TRUE(RunUntil([this] { return main().status == Status::Completed; }, 20.0f));
    Seconds(0.5f);
    EXPECT_FALSE(revive().IsShown()) << "the revive offer ends at once";
    const auto* done = dynamic_cast<const CompleteDialog*>(Current());
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isWin);
    EXPECT_EQ(FindVisibleButton("complete.reviveCoin"), nullptr);
    EXPECT_EQ(FindVisibleButton("complete.reviveVideo"), nullptr);
    EXPECT_NE(FindVisibleButton("complete.retry"), nullptr) << "a new attempt is the way on";

    // Asked for all the same (a script, a stale press), a revive charges nothing and wins
    // nothing.
    revive().ReviveCoin___();
    dynamic_cast<CompleteDialog*>(dialogs().current.get())->ReviveCoin_();
    Seconds(3.0f);
    EXPECT_EQ(CurrencyController::GetBalance(), 10);
    EXPECT_EQ(main().status, Status::Completed);
    EXPECT_FALSE(dynamic_cast<const CompleteDialog*>(Current())->isWin);
    EXPECT_EQ(LevelController::GetUnlockLevel(), 1) << "nothing unlocks without play";
    EXPECT_EQ(LevelController::GetNumStar(1, -1), -1);
}

TEST_F(LevelDialogs, TheCompletionDialogFiresItsStarTriggerAndCountsTheScore) {
    const struct {
        bool win;
        int stars;
        int score;
        const char* trigger;  // fired 0.7 s after it shows; null: none
        int steps;            // values the score shows before "animate"
    } cases[] = {{true, 2, 1000, "two", 53},
                 {true, 3, 5200, "three", 52},
                 {true, 0, 500, nullptr, 50},
                 {false, 1, 30, nullptr, 30}};
    // Shown as after the level's end: the level running on behind it ends nothing more.
    main().status = Status::Completed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        CompleteDialog* d = ShowComplete(c.win, c.stars, c.score);
        Handle<CompleteDialog> h = d;
        EXPECT_EQ(d->complete->activeSelf(), c.win);
        EXPECT_EQ(d->fail->activeSelf(), !c.win);
        Frames(41);  // 0.68 s
        EXPECT_TRUE(h->starsAnim->firedTriggers.empty());
        Frames(2);
        if (c.trigger != nullptr) {
            EXPECT_EQ(h->starsAnim->firedTriggers, std::vector<std::string>{c.trigger});
        } else {
            EXPECT_TRUE(h->starsAnim->firedTriggers.empty());
        }
        // The count: one value every 0.03 s from 0.4 s, then "animate".
        int values = 0;
        std::string last;
        for (int f = 0; f < 60 * 6 && h->scoreAnim->firedTriggers.empty(); ++f) {
            if (h->scoreText->text != last) {
                last = h->scoreText->text;
                ++values;
            }
            Frames(1);
        }
        EXPECT_EQ(h->scoreAnim->firedTriggers, std::vector<std::string>{"animate"});
        EXPECT_EQ(h->scoreText->text, NumberText::Grouped(c.score));
        // Frames of 1/60 s see about every second value of 0.03 s; all end on the score.
        EXPECT_GE(values, c.steps / 2);
        EXPECT_LE(values, c.steps + 1);
    }
}

// Follows the count of each booster from 2: an accepted use takes one, a refused use takes none,
// and a use at zero opens the shop.
TEST_F(LevelDialogs, BoostersActOrAreRefusedAndAnEmptyOneOpensTheShop) {
    ASSERT_TRUE(RunUntil(
        [] { return BallShooter::instance && BallShooter::instance->slots[0].sphere; }, 10.0f));
    Seconds(1.0f);  // the cannon has settled
    const auto count = [](int id) { return Corvane::Utils::GetBoosterNumber(id); };
    // Looks into the slot again on each call, so the same check works before and after the loaded
    // marble changes.
    const auto current = [] { return BallShooter::instance->slots[0].sphere->type; };
    EXPECT_EQ(count(1), 2) << "every booster starts at 2";

    ASSERT_TRUE(Tap("booster.1"));
    Frames(2);  // the cannon makes the bomb in the next frame
    EXPECT_EQ(current(), Sphere::Type::Bomb);
    EXPECT_EQ(count(1), 1);
    ASSERT_TRUE(Tap("booster.1"));  // already a bomb: refused
    // The second tap must not take another bomb while the first is still loaded, so the count
    // stays at 1.
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(analytics->events.size(), 2u) << "a refused booster is logged too";
    EXPECT_EQ(analytics->events.back().label, "1");

    ASSERT_TRUE(Tap("booster.4"));
    EXPECT_TRUE(GameState::IsBackwarding());
    ASSERT_TRUE(Tap("booster.4"));  // already rolling back: refused
    // Two taps but one use: 2 went to 1 with the first, and the second found the chains already
    // rolling back.
    EXPECT_EQ(count(4), 1);

    Corvane::Utils::SetBoosterNumber(3, 0);
    ASSERT_TRUE(Tap("booster.3"));
    EXPECT_EQ(count(3), 0);
    ASSERT_TRUE(dialogs().IsDialogShowing(DialogType::Shop));
    // Page 0 is the one that sells boosters, so the player lands where the missing one can be
    // bought.
    EXPECT_EQ(dynamic_cast<const ShopDialog*>(Current())->tabs->selected(), 0);
    EXPECT_TRUE(FindVisibleButton("shop.buy.0") != nullptr);

    // After the level ended nothing at all happens.
    const std::size_t logged = analytics->events.size();
    dialogs().CloseCurrentDialog();
    Frames(20);
    main().status = Status::Completed;
    // Click goes straight to the button without the pointer or a frame, so only the button's own
    // handler decides what happens.
    FindVisibleButton("booster.2")->Click();
    EXPECT_EQ(count(2), 2);
    EXPECT_EQ(analytics->events.size(), logged);
}

// The digit keys 1..5 use boosters 0..4 as a tap on booster.0..4 would, never under a
// dialog.
TEST_F(LevelDialogs, DigitKeysUseTheBoostersAsTheirButtonsWould) {
    ASSERT_TRUE(RunUntil(
        [] { return BallShooter::instance && BallShooter::instance->slots[0].sphere; }, 10.0f));
    Seconds(1.0f);
    const auto count = [](int id) { return Corvane::Utils::GetBoosterNumber(id); };
    const auto current = [] { return BallShooter::instance->slots[0].sphere->type; };
    Input::PressKey("2");
    Frames(2);
    EXPECT_EQ(current(), Sphere::Type::Bomb);
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(0), 2) << "only the key's own booster";
    Input::PressKey("5");
    Frames(1);
    EXPECT_TRUE(GameState::IsBackwarding());
    EXPECT_EQ(count(4), 1);

    // Under a dialog the key does nothing, as a tap could not reach the button.
    main().Pause();
    Frames(1);
    Input::PressKey("3");
    Frames(2);
    EXPECT_EQ(count(2), 2);
    dialogs().CloseCurrentDialog();
    Frames(20);
    // An empty booster's key opens the shop on its page, as its button does.
    Corvane::Utils::SetBoosterNumber(3, 0);
    Input::PressKey("4");
    Frames(1);
    EXPECT_TRUE(dialogs().IsDialogShowing(DialogType::Shop));
}

// A booster's name and what it does show while the mouse rests on its button, or on a long
// press (a touch screen has no hover), which then uses nothing.
TEST_F(LevelDialogs, ABoosterExplainsItselfOnHoverOrALongPressThatUsesNothing) {
    ASSERT_TRUE(RunUntil(
        [] { return BallShooter::instance && BallShooter::instance->slots[0].sphere; }, 10.0f));
    Seconds(1.0f);
    const auto labels = FindObjectsOfType<BoosterLabel>();
    ASSERT_EQ(labels.size(), 1u);
    BoosterLabel& label = *labels.front();
    const auto panelShown = [&] { return label.panel->activeInHierarchy(); };
    const auto at = [](const char* name) {
        return Camera::main().WorldToScreen({RectOf(*FindVisibleButton(name)).centre, 0.0f});
    };
    const auto count = [](int id) { return Corvane::Utils::GetBoosterNumber(id); };
    EXPECT_FALSE(panelShown());

    // The mouse comes to rest on the bomb: its label, over the row.
    Input::SetPointerPosition(at("booster.1"));
    Frames(1);
    EXPECT_EQ(label.shown(), 1);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(label.name->text, "Bomb");
    EXPECT_EQ(label.about->text, "Next shot blasts all near it");
    EXPECT_GT(label.panel->position().y, RectOf(*FindVisibleButton("booster.1")).centre.y + 0.5f);
    // Along the row, the label follows; off it, it goes.
    Input::SetPointerPosition(at("booster.4"));
    Frames(1);
    EXPECT_EQ(label.name->text, "Roll back");
    const float halfWidth = label.back->size.x * 0.5f;
    EXPECT_LE(label.panel->position().x + halfWidth, Camera::DESIGN_HALF_WIDTH) << "on screen";
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, 2.0f, 0.0f}));
    Frames(1);
    EXPECT_FALSE(panelShown());

    // A short press uses the booster; the pointer left where a finger lifted is no hover.
    ASSERT_TRUE(Tap("booster.2"));
    EXPECT_EQ(count(2), 1);
    Frames(5);
    EXPECT_FALSE(panelShown()) << "a finger lifted from the button does not rest on it";

    // A long press shows the label once held for half a second, and its release uses nothing.
    const auto logged = analytics->events.size();
    Input::SetPointerPosition(at("booster.1"));
    Input::PressPointer();
    Seconds(0.4f);
    EXPECT_FALSE(panelShown()) << "not yet a long press";
    Seconds(0.2f);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(label.shown(), 1);
    Input::ReleasePointer();
    Frames(2);
    EXPECT_EQ(count(1), 2);
    EXPECT_NE(BallShooter::instance->slots[0].sphere->type, Sphere::Type::Bomb);
    EXPECT_EQ(analytics->events.size(), logged) << "not a use at all";
    EXPECT_FALSE(panelShown());
    // The next short press is an ordinary one again.
    ASSERT_TRUE(Tap("booster.1"));
    EXPECT_EQ(count(1), 1);

    // Under a dialog the row explains nothing.
    const glm::vec2 bomb = at("booster.1");
    dialogs().ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
    Seconds(0.5f);
    Input::SetPointerPosition(bomb + glm::vec2(1.0f, 0.0f));
    Frames(1);
    Input::SetPointerPosition(bomb);
    Frames(1);
    EXPECT_FALSE(panelShown());
}

// The shop opened by an empty booster holds the game only 0.5 s after it shows: a loss in
// that time ends the level with the shop open. It gives way to the revive offer (the first
// loss) or the fail form (a later one), so that one dialog is on screen and pressable.
TEST_F(LevelDialogs, ALossWhileTheShopOpensClosesTheShop) {
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first loss: the revive offer" : "later loss: the fail form");
        PlayDefault();
        ASSERT_TRUE(RunUntil([] { return BallShooter::instance != nullptr; }, 10.0f));
        Seconds(1.0f);
        if (!first) main().revive_tag = 2;  // the offer of this attempt was shown already
        Corvane::Utils::SetBoosterNumber(3, 0);
        ASSERT_TRUE(Tap("booster.3"));
        ASSERT_TRUE(dialogs().IsDialogShowing(DialogType::Shop));
        Lose();
        Seconds(0.4f);  // past the shop's hide clip
        EXPECT_EQ(FindVisibleButton("shop.close"), nullptr) << "the shop is gone";
        EXPECT_EQ(FindVisibleButton("shop.buy.0"), nullptr);
        EXPECT_EQ(revive().IsShown(), first);
        if (first) {
            EXPECT_EQ(Current(), nullptr) << "the offer is the one on screen";
            EXPECT_NE(FindVisibleButton("revive.decline"), nullptr);
            Seconds(1.0f);
            EXPECT_TRUE(GameState::pauseGame()) << "the offer holds the chains";
            Seconds(5.0f);  // the countdown ends: the fail form
        }
        const auto* done = dynamic_cast<const CompleteDialog*>(Current());
        ASSERT_NE(done, nullptr);
        EXPECT_FALSE(done->isWin);
        EXPECT_EQ(dialogs().dialogs.size(), 1u) << "the fail form alone";
        EXPECT_NE(FindVisibleButton("complete.retry"), nullptr);
        EXPECT_EQ(FindVisibleButton("shop.close"), nullptr);
        Seconds(1.0f);
        EXPECT_TRUE(GameState::pauseGame()) << "the chains wait behind the fail form";
    }
}

// With 12 rubies one pack at 10 can be paid and leaves 2; the next is refused and must change
// neither the balance nor the booster count.
TEST_F(LevelDialogs, ThePacksCostTenRubiesAndTooFewShowTheFreeRubiesPage) {
    ASSERT_TRUE(CurrencyController::SetBalance(12));
    dialogs().ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    Frames(20);
    ASSERT_NE(FindVisibleButton("shop.buy.2"), nullptr);
    EXPECT_EQ(FindVisibleButton("shop.buy.4"), nullptr) << "below the scrolling list's view";
    auto* shop = dynamic_cast<ShopDialog*>(dialogs().current.get());
    // Called directly, so the purchase does not depend on which entries the scrolling list has in
    // view.
    shop->OnBuyBoosterClick(3);
    EXPECT_EQ(Corvane::Utils::GetBoosterNumber(3), 7) << "a pack of 5 on the 2 there were";
    EXPECT_EQ(CurrencyController::GetBalance(), 2);
    EXPECT_EQ(shop->tabs->selected(), 0);

    ASSERT_TRUE(Tap("shop.buy.0"));
    EXPECT_EQ(ToastText(), NOT_ENOUGH);
    EXPECT_EQ(shop->tabs->selected(), 1);
    EXPECT_EQ(Corvane::Utils::GetBoosterNumber(0), 2);
    EXPECT_EQ(CurrencyController::GetBalance(), 2);
    EXPECT_EQ(FindVisibleButton("shop.video"), nullptr) << "no video is ready: hidden";
}

// The shop's rows say what each booster is and does, and how many the player has; the list
// shows while more rows lie below its view.
TEST_F(LevelDialogs, TheShopRowsNameEachBoosterAndSayWhatItDoes) {
    Corvane::Utils::SetBoosterNumber(4, 0);
    dialogs().ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    Frames(20);
    auto* shop = dynamic_cast<ShopDialog*>(dialogs().current.get());
    ASSERT_NE(shop, nullptr);
    const auto text = [&](int id, const char* part) {
        const Node* row = shop->node()->FindChild("page0")->FindChild("content")->FindChild(
            "pack" + std::to_string(id));
        return row->FindChild(part)->GetComponent<TextRenderer>();
    };
    const struct {
        const char *name, *pack, *owned;
    } rows[] = {{"Bomb rain", "Pack of 1", "You have 2"},
                {"Bomb", "Pack of 3", "You have 2"},
                {"Jokers", "Pack of 4", "You have 2"},
                {"Colour shot", "Pack of 5", "You have 2"},
                {"Roll back", "Pack of 5", "You have 0"}};
    std::set<std::string> abouts;
    for (int id = 0; id < 5; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(text(id, "name")->text, rows[id].name);
        EXPECT_EQ(text(id, "count")->text, rows[id].pack);
        EXPECT_EQ(text(id, "owned")->text, rows[id].owned);
        const TextRenderer* about = text(id, "about");
        EXPECT_EQ(about->text.rfind("BOOSTER_", 0), std::string::npos) << "from the table";
        EXPECT_GE(about->text.size(), 10u);
        abouts.insert(about->text);
        // One line, clear of the count under the buy button (both measured at their font).
        const TextRenderer* owned = text(id, "owned");
        EXPECT_LT(about->node()->localPosition().x + about->PreferredWidth(),
                  owned->node()->localPosition().x - owned->PreferredWidth() * 0.5f);
        EXPECT_GE(about->fontSize, 0.25f) << "still readable";
    }
    EXPECT_EQ(abouts.size(), 5u) << "each booster says what it alone does";
    EXPECT_EQ(text(0, "about")->text, "Six bombs fall on the chains");

    // The fifth row is below the view, and the list says so until it is scrolled to its end.
    EXPECT_EQ(FindVisibleButton("shop.buy.4"), nullptr);
    EXPECT_TRUE(shop->MoreBelow());
    shop->packs->ScrollTo(shop->packs->maxOffset());
    Frames(1);
    EXPECT_NE(FindVisibleButton("shop.buy.4"), nullptr);
    EXPECT_FALSE(shop->MoreBelow());
    // The wheel turned up over the list scrolls back to its top.
    Input::SetPointerPosition(Camera::main().WorldToScreen(shop->packs->node()->position()));
    for (int notch = 0; notch < 10; ++notch) {
        Input::ScrollWheel(1.0f);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(shop->packs->offset(), 0.0f);
    EXPECT_TRUE(shop->MoreBelow());
}

// A purchase says at once what it gave (an earlier message gives way) and the row counts it.
TEST_F(LevelDialogs, BuyingAPackSaysWhatWasBoughtAndTheRowShowsTheNewCount) {
    ASSERT_TRUE(CurrencyController::SetBalance(30));
    dialogs().ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    Frames(20);
    auto* shop = dynamic_cast<ShopDialog*>(dialogs().current.get());
    const auto owned = [&](int id) {
        return shop->node()
            ->FindChild("page0")
            ->FindChild("content")
            ->FindChild("pack" + std::to_string(id))
            ->FindChild("owned")
            ->GetComponent<TextRenderer>()
            ->text;
    };
    const struct {
        int id;
        const char *toast, *owned;
    } buys[] = {{1, "+3 Bombs", "You have 5"},
                {0, "+1 Bomb rain", "You have 3"},
                {1, "+3 Bombs", "You have 8"}};
    for (const auto& buy : buys) {
        SCOPED_TRACE(buy.toast);
        ASSERT_TRUE(Tap("shop.buy." + std::to_string(buy.id)));
        EXPECT_EQ(ToastText(), buy.toast);
        EXPECT_EQ(owned(buy.id), buy.owned);
        Seconds(0.3f);  // the next press comes while this message shows
    }
    EXPECT_EQ(CurrencyController::GetBalance(), 0);
    ASSERT_TRUE(Tap("shop.buy.2"));
    EXPECT_EQ(ToastText(), NOT_ENOUGH) << "shown at once, not after the last purchase's";
    EXPECT_EQ(owned(2), "You have 2");
}

// A purchase has to save the lower balance before it hands over the pack. If that save fails, the
// old balance must be read back and the boosters must stay as they were.
TEST_F(LevelDialogs, AStoreThatRefusesTheBalanceKeepsItAndGivesNothing) {
    auto store = std::make_shared<MemoryPrefsStore>();
    CPlayerPrefs::Current().SetStore(store);
    ASSERT_TRUE(CurrencyController::SetBalance(20));
    dialogs().ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    Frames(20);
    // Armed only after the balance is set and the shop is open, so that the save that fails is the
    // one made by the purchase.
    store->FailNextSave("disk full");
    dynamic_cast<ShopDialog*>(dialogs().current.get())->OnBuyBoosterClick(1);
    EXPECT_EQ(CurrencyController::GetBalance(), 20);
    EXPECT_EQ(Corvane::Utils::GetBoosterNumber(1), 2) << "the pack is not given for nothing";
    EXPECT_EQ(ToastText(), "The purchase could not be saved.");
}

// The pause task 0.5 s after a dialog shows must not hold the game when the dialog has
// been closed before then (it may still be fading out).
TEST_F(LevelDialogs, DialogsClosedWithinHalfASecondDoNotFreezeTheGameLater) {
    for (const DialogType type : {DialogType::Pause, DialogType::Shop}) {
        SCOPED_TRACE(DialogTypeName(type));
        dialogs().ShowDialog(type, DialogShow::REPLACE_CURRENT);
        // Closing at 0.4 s comes just before the pause task is due at 0.5 s; the second that
        // follows runs well past it.
        Seconds(0.4f);
        if (type == DialogType::Pause) {
            ASSERT_TRUE(Tap("pause.continue"));
        } else {
            ASSERT_TRUE(Tap("shop.close"));
        }
        Seconds(1.0f);
        EXPECT_FALSE(GameState::pauseGame());
        EXPECT_FALSE(dialogs().IsDialogShowing());
    }
}

TEST_F(LevelDialogs, ThePauseSwitchesChangeWhatTheAudioPlays) {
    dialogs().ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
    // Forty frames are 0.67 s, enough for the pause that comes half a second after the dialog
    // shows.
    Frames(40);
    EXPECT_TRUE(GameState::pauseGame());
    ASSERT_TRUE(Tap("pause.sound"));
    EXPECT_FALSE(Sound::IsEnabled());
    EXPECT_TRUE(audio().effectsMuted());
    ASSERT_TRUE(Tap("pause.music"));
    EXPECT_FALSE(Music::IsEnabled());
    EXPECT_FALSE(Music::IsPlaying());
    ASSERT_TRUE(Tap("pause.continue"));
    EXPECT_FALSE(GameState::pauseGame());
    // The default passed is true, so reading false proves that the switch was written to the save
    // and is not merely missing.
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("sound_enabled", true)) << "kept in the save";
}

// The pause dialog lists the keys of play in lines that fit inside its panel, clear
// of its switches.
TEST_F(LevelDialogs, ThePauseListsTheKeysOfPlay) {
    dialogs().ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
    Frames(40);
    Node* root = dialogs().current->node();
    std::string all;
    for (const char* name : {"pause.keys.0", "pause.keys.1", "pause.keys.2"}) {
        SCOPED_TRACE(name);
        Node* line = root->FindChild(name);
        ASSERT_NE(line, nullptr);
        const TextRenderer* text = line->GetComponent<TextRenderer>();
        all += text->text + " ";
        EXPECT_LE(text->PreferredWidth(), 7.0f - 0.6f);
        EXPECT_LT(line->localPosition().y, -2.1f - 0.6f) << "under the switches";
        EXPECT_GT(line->localPosition().y, -4.1f + 0.2f) << "inside the panel";
    }
    for (const char* key : {"Left/Right", "Up", "Return", "Space", "Down", "1-5", "Escape", "P"})
        EXPECT_NE(all.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace orbrail::testing_level
