/*
 * Balance changes run as store transactions: a callback reads what it needs, writes the new
 * balance and returns whether to keep it. A declined callback still makes Transact return true, so
 * each method also sets a captured local and checks both. Events go out only after the commit, so
 * listeners that read the store see the new value. The labels subscribe in Start, reread the store
 * on each event they follow and unsubscribe in OnDestroy.
 */
#include "progress/currency_controller.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "progress/corvane_utils.h"
#include "progress/pref_catalogue.h"

namespace orbrail {

int CurrencyController::GetBalance() {
    return CPlayerPrefs::Current().GetInt(CURRENCY, DEFAULT_CURRENCY);
}

bool CurrencyController::SetBalance(int value) {
    bool stored = false;
    const bool saved = CPlayerPrefs::Current().Transact({}, [&] {
        stored = CPlayerPrefs::Current().SetInt(CURRENCY, value);
        return stored;
    });
    if (!stored || !saved) {
        Debug::Warning("CurrencyController: the balance " + std::to_string(value) +
                       " was not saved; it stays " + std::to_string(GetBalance()));
        return false;
    }
    return true;
}

bool CurrencyController::CreditWith(int value, const std::function<bool()>& mark,
                                    const std::vector<std::string_view>& fresh) {
    CPlayerPrefs& prefs = CPlayerPrefs::Current();
    std::vector<std::string_view> keys(fresh);
    // Naming the balance here makes GetBalance inside the callback see what is committed, not an
    // older value held in memory.
    keys.push_back(CURRENCY);
    bool made = false;
    // The balance is read inside the transaction, from what is committed.
    const bool saved = prefs.Transact(keys, [&] {
        // The mark goes first; when it fails, returning false also drops whatever it had already
        // written.
        if (mark && !mark()) return false;
        if (value != 0) {
            // Summed in 64 bits so the range test can work: 2147483640 + 10 gives 2147483650,
            // above INT_MAX, and the whole credit is declined, mark included.
            const long long sum = static_cast<long long>(GetBalance()) + value;
            if (sum > INT_MAX || sum < INT_MIN) return false;
            if (!prefs.SetInt(CURRENCY, static_cast<int>(sum))) return false;
        }
        made = true;
        return true;
    });
    if (!saved || !made) {
        Debug::Warning("CurrencyController: a credit of " + std::to_string(value) +
                       " rubies was not saved; the balance stays " + std::to_string(GetBalance()));
        return false;
    }
    // A credit of 0 commits the mark alone, so there is no balance change to announce.
    if (value != 0) {
        if (auto* changed = onBalanceChanged.find()) changed->Raise();
        if (auto* increased = onBallanceIncreased.find()) increased->Raise(value);
    }
    return true;
}

bool CurrencyController::CreditBalance(int value) {
    return CreditWith(value, {});
}

CurrencyController::Purchase CurrencyController::Buy(int price,
                                                     const std::function<bool()>& goods,
                                                     const std::vector<std::string_view>& fresh) {
    CPlayerPrefs& prefs = CPlayerPrefs::Current();
    std::vector<std::string_view> keys(fresh);
    keys.push_back(CURRENCY);
    // Stays NONE if the store refuses before running the callback, which then counts as NotSaved.
    enum { NONE, TOO_FEW, UNWRITTEN, DONE } outcome = NONE;
    const bool saved = prefs.Transact(keys, [&] {
        const int balance = GetBalance();
        // A price equal to the balance passes: 10 rubies buy a pack of 10 and leave 0.
        if (price > balance) {
            outcome = TOO_FEW;
            return false;
        }
        // The debit is written before the goods; if either fails, returning false undoes both.
        if (!prefs.SetInt(CURRENCY, balance - price) || (goods && !goods())) {
            outcome = UNWRITTEN;
            return false;
        }
        outcome = DONE;
        return true;
    });
    // Tested before `saved`, since too few rubies is an ordinary answer and logs no warning.
    if (outcome == TOO_FEW) return Purchase::TooFewRubies;
    if (!saved || outcome != DONE) {
        Debug::Warning("CurrencyController: a purchase of " + std::to_string(price) +
                       " rubies was not saved; nothing was bought and the balance stays " +
                       std::to_string(GetBalance()));
        return Purchase::NotSaved;
    }
    if (auto* changed = onBalanceChanged.find()) changed->Raise();
    return Purchase::Bought;
}

bool CurrencyController::DebitBalance(int value) {
    return Buy(value, {}) == Purchase::Bought;
}

CurrencyController::Purchase CurrencyController::BuyBoosters(int boosterID, int count,
                                                             int price) {
    // Must outlive the Buy call, which receives it as a string view.
    const std::string key = PrefCatalogue::BoosterNumber(boosterID);
    const Purchase bought = Buy(
        price,
        [&] {
            // The count is held at the int limits, where a credit would be declined. With no
            // stored count, a pack of 3 gives 2 + 3 = 5.
            const long long sum =
                static_cast<long long>(Corvane::Utils::GetBoosterNumber(boosterID)) + count;
            return CPlayerPrefs::Current().SetInt(
                key, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
        },
        {key});
    // Without a current engine onBoosterNumberChanged throws, and by now the purchase is
    // committed. Buy has already raised onBalanceChanged, so balance listeners run first.
    if (bought == Purchase::Bought && Engine::HasCurrent())
        Corvane::Utils::onBoosterNumberChanged().Raise(boosterID);
    return bought;
}

namespace CUtils {

int GetLeaderboardScore() {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::LEADERBOARD_SCORE, 0);
}

// Replaces the total; the write stays pending until a Save or a transaction commits it.
void SetLeaderboardScore(int score) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::LEADERBOARD_SCORE, score);
}

}  // namespace CUtils

void CurrencyBallance::Start() {
    Refresh();
    // Through a handle: a label whose engine went away without destroying it reads null.
    token_ = CurrencyController::onBalanceChanged->Add(
        this, [self = Handle<CurrencyBallance>(this)] {
            if (CurrencyBallance* label = self.get()) label->Refresh();
        });
}

void CurrencyBallance::OnDestroy() {
    CurrencyController::onBalanceChanged->Remove(token_);
}

void CurrencyBallance::Refresh() {
    if (auto* text = GetComponent<TextRenderer>())
        text->text = std::to_string(CurrencyController::GetBalance());
}

void BoosterNumber::Start() {
    token_ = Corvane::Utils::onBoosterNumberChanged().Add(
        this, [self = Handle<BoosterNumber>(this)](int id) {
            BoosterNumber* label = self.get();
            // The event carries the id of whichever booster changed, so changes of the others are
            // ignored.
            if (label != nullptr && id == label->boosterID) label->Refresh();
        });
    Refresh();
}

void BoosterNumber::OnDestroy() {
    Corvane::Utils::onBoosterNumberChanged().Remove(token_);
}

void BoosterNumber::Refresh() {
    if (auto* text = GetComponent<TextRenderer>()) {
        const int count = Corvane::Utils::GetBoosterNumber(boosterID);
        text->text = format ? format(count) : std::to_string(count);
    }
}

}  // namespace orbrail
