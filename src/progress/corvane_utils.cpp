/*
 * Keeps small per-booster and per-level values in the current preference store, with the default
 * for an absent key supplied at the read. Only ChangeBoosterNumber announces a change, and it
 * stores before it raises, so a listener that calls GetBoosterNumber gets the new count.
 */
#include "progress/corvane_utils.h"

#include <algorithm>
#include <climits>

#include "engine/engine_local.h"
#include "progress/c_player_prefs.h"
#include "progress/c_utils_clock.h"
#include "progress/pref_catalogue.h"

namespace orbrail::Corvane::Utils {

namespace {
const EngineLocal<Event<int>> kBoosterNumberChanged;
}  // namespace

Event<int>& onBoosterNumberChanged() {
    return kBoosterNumberChanged.get();
}

int GetBoosterNumber(int boosterID) {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::BoosterNumber(boosterID), 2);
}

void SetBoosterNumber(int boosterID, int number) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::BoosterNumber(boosterID), number);
}

// A booster with no stored count starts from GetBoosterNumber's default of 2, so a change of 3
// stores 5 and a change of -1 stores 1.
void ChangeBoosterNumber(int boosterID, int value) {
    // Held within the int range: a damaged count near the limit must not overflow.
    const long long sum = static_cast<long long>(GetBoosterNumber(boosterID)) + value;
    SetBoosterNumber(boosterID, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    // Without an engine there is no one to tell.
    if (Engine::HasCurrent()) onBoosterNumberChanged().Raise(boosterID);
}

void IncreaseNumAttempts(int level) {
    // The default of 0 makes the first call for a level store 1.
    CPlayerPrefs::Current().SetInt(PrefCatalogue::NumAttemptLevel(level), GetNumAttempts(level) + 1);
}

int GetNumAttempts(int level) {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::NumAttemptLevel(level), 0);
}

void SetAskRateTime() {
    CPlayerPrefs::Current().SetDouble(PrefCatalogue::ASK_RATE_TIME, CUtils::GetCurrentTime());
}

double GetAskRateTime() {
    return CPlayerPrefs::Current().GetDouble(PrefCatalogue::ASK_RATE_TIME, 0.0);
}

// Displays nothing itself; it only records the level, so that IsTipShown answers true from then
// on.
void ShowTip(int level) {
    CPlayerPrefs::Current().SetBool(PrefCatalogue::ShowTipLevel(level), true);
}

bool IsTipShown(int level) {
    return CPlayerPrefs::Current().GetBool(PrefCatalogue::ShowTipLevel(level), false);
}

}  // namespace orbrail::Corvane::Utils
