/*
 * Moves the balance through the preference store and lets labels follow it by events.
 * CreditBalance and DebitBalance work out the new amount, hand it to SetBalance to write and save,
 * and raise events only once that has succeeded. The labels read the number from the store again
 * on an event and keep no copy of it. They subscribe in Start and use the token from there to
 * unsubscribe in OnDestroy.
 */
#include "progress/currency_controller.h"

#include <climits>
#include <string>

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
    // Read before the write, since a failed save needs the old amount to put back.
    const int before = GetBalance();
    if (!CPlayerPrefs::Current().SetInt(CURRENCY, value)) {
        Debug::Log("CurrencyController: the balance " + std::to_string(value) +
                   " was not stored; it stays " + std::to_string(before));
        return false;
    }
    if (!CPlayerPrefs::Current().Save()) {
        // Nothing of the change may stay in memory to be committed by a later save.
        CPlayerPrefs::Current().SetInt(CURRENCY, before);
        Debug::Log("CurrencyController: the balance " + std::to_string(value) +
                   " was not saved; it stays " + std::to_string(before));
        return false;
    }
    return true;
}

bool CurrencyController::CreditBalance(int value) {
    // Summed as long long so that the test below sees the true total: 2147483640 plus 10 does not
    // fit an int and is refused before anything is written.
    const long long sum = static_cast<long long>(GetBalance()) + value;
    if (sum > INT_MAX || !SetBalance(static_cast<int>(sum))) return false;
    // find() may give null, which lets a change made with no engine current go through without
    // listeners.
    if (auto* changed = onBalanceChanged.find()) changed->Raise();
    if (auto* increased = onBallanceIncreased.find()) increased->Raise(value);
    return true;
}

bool CurrencyController::DebitBalance(int value) {
    const int balance = GetBalance();
    // The amount is compared first, so a debit that is too large never reaches the store. From a
    // balance of 10, a debit of 10 leaves 0 and one of 11 is refused.
    if (value > balance || !SetBalance(balance - value)) return false;
    if (auto* changed = onBalanceChanged.find()) changed->Raise();
    return true;
}

namespace CUtils {

// Separate from the balance: CreditBalance does not add to this total.
int GetLeaderboardScore() {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::LEADERBOARD_SCORE, 0);
}

void SetLeaderboardScore(int score) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::LEADERBOARD_SCORE, score);
}

}  // namespace CUtils

void CurrencyBallance::Start() {
    // The event reports later changes only, so the label fetches the present balance itself.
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
            // One event serves all boosters, so a label skips ids other than its own.
            if (label != nullptr && id == label->boosterID) label->Refresh();
        });
    Refresh();
}

// Needs the engine to be current still, because onBoosterNumberChanged throws without one.
void BoosterNumber::OnDestroy() {
    Corvane::Utils::onBoosterNumberChanged().Remove(token_);
}

void BoosterNumber::Refresh() {
    if (auto* text = GetComponent<TextRenderer>())
        text->text = std::to_string(Corvane::Utils::GetBoosterNumber(boosterID));
}

}  // namespace orbrail
