/*
 * Checks the coin balance and the booster counts, both kept in the preferences, together with the
 * labels that show them. A credit or debit writes the new balance, commits it, and raises its
 * events only when the commit succeeds. The labels listen to such events, so they change without
 * waiting for a frame.
 */
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/text_renderer.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

class CurrencyTest : public EngineTest {
  protected:
    void SetUp() override {
        store = std::make_shared<MemoryPrefsStore>();
        CPlayerPrefs::Current().SetStore(store);
        changed = CurrencyController::onBalanceChanged->Add([this] { ++changes; });
        increased =
            CurrencyController::onBallanceIncreased->Add([this](int v) { credits.push_back(v); });
    }
    // The events are shared by the whole program and the handlers capture this fixture. Left in
    // place, they would run on a destroyed object in the next test.
    void TearDown() override {
        CurrencyController::onBalanceChanged->Remove(changed);
        CurrencyController::onBallanceIncreased->Remove(increased);
        CPlayerPrefs::Current().SetStore(nullptr);
    }
    std::shared_ptr<MemoryPrefsStore> store;
    Event<>::Token changed;
    Event<int>::Token increased;
    int changes = 0;
    std::vector<int> credits;
};

TEST_F(CurrencyTest, CreditsAndDebitsRaiseTheirEventsAndAreCommittedAtOnce) {
    EXPECT_EQ(CurrencyController::GetBalance(), 10) << "a fresh install has 10";
    EXPECT_TRUE(CurrencyController::DebitBalance(10));
    EXPECT_EQ(CurrencyController::GetBalance(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(store->Committed().contains("coins")) << "committed without a scene save";

    // SetBalance raises no change event: the count is still 1 below.
    ASSERT_TRUE(CurrencyController::SetBalance(10));
    EXPECT_FALSE(CurrencyController::DebitBalance(11));
    EXPECT_EQ(CurrencyController::GetBalance(), 10);
    EXPECT_EQ(changes, 1) << "a refused debit raises nothing";

    EXPECT_TRUE(CurrencyController::CreditBalance(15));
    EXPECT_EQ(CurrencyController::GetBalance(), 25);
    EXPECT_EQ(changes, 2);
    // The event carries the amount credited, 15, and not the new balance of 25.
    EXPECT_EQ(credits, std::vector<int>{15});
}

TEST_F(CurrencyTest, AStoreThatRefusesTheCommitLeavesTheBalanceAsItWas) {
    ASSERT_TRUE(CurrencyController::SetBalance(12));
    for (const bool credit : {false, true}) {
        store->FailNextSave("disk full");
        EXPECT_FALSE(credit ? CurrencyController::CreditBalance(5)
                            : CurrencyController::DebitBalance(5));
        EXPECT_EQ(CurrencyController::GetBalance(), 12);
        // This save succeeds, so a half-done change still pending in the store would be committed
        // now and show in the balance.
        ASSERT_TRUE(CPlayerPrefs::Current().Save());
        EXPECT_EQ(CurrencyController::GetBalance(), 12) << "nothing left over to commit later";
    }
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(credits.empty());
}

TEST_F(CurrencyTest, LabelsFollowTheBalanceAndTheirOwnBooster) {
    auto* balance = Node::Create("balance");
    auto* balanceText = balance->AddComponent<TextRenderer>();
    balance->AddComponent<CurrencyBallance>();
    auto* booster = Node::Create("booster");
    auto* boosterText = booster->AddComponent<TextRenderer>();
    booster->AddComponent<BoosterNumber>()->boosterID = 3;
    // One frame lets the components start and fill in their texts.
    Frames(1);
    EXPECT_EQ(balanceText->text, "10");
    EXPECT_EQ(boosterText->text, "2") << "every booster starts at 2";
    CurrencyController::CreditBalance(5);
    Corvane::Utils::ChangeBoosterNumber(3, 5);
    EXPECT_EQ(balanceText->text, "15");
    EXPECT_EQ(boosterText->text, "7");
    Corvane::Utils::SetBoosterNumber(3, 0);  // stored without the event
    Corvane::Utils::ChangeBoosterNumber(1, 1);
    // The stored count is 0 by now, so a label that refreshed on booster 1's event would show "0"
    // instead of the old "7".
    EXPECT_EQ(boosterText->text, "7") << "another booster's change is not its own";
    Destroy(booster);
    Frames(1);
    // A handler that outlived its label would write to a destroyed text component during this
    // call.
    Corvane::Utils::ChangeBoosterNumber(3, 1);  // no listener left behind
}

}  // namespace
}  // namespace orbrail
