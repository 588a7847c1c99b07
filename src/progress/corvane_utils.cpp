#include "progress/corvane_utils.h"

#include <algorithm>
#include <climits>

#include "progress/c_player_prefs.h"
#include "progress/c_utils_clock.h"
#include "progress/pref_catalogue.h"

namespace orbrail::Corvane::Utils {

Event<int> onBoosterNumberChanged;

int GetBoosterNumber(int boosterID) {
    return CPlayerPrefs::GetInt(PrefCatalogue::BoosterNumber(boosterID), 2);
}

void SetBoosterNumber(int boosterID, int number) {
    CPlayerPrefs::SetInt(PrefCatalogue::BoosterNumber(boosterID), number);
}

void ChangeBoosterNumber(int boosterID, int value) {
    // Held within the int range: a damaged count near the limit must not overflow.
    const long long sum = static_cast<long long>(GetBoosterNumber(boosterID)) + value;
    SetBoosterNumber(boosterID, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    onBoosterNumberChanged.Raise(boosterID);
}

void IncreaseNumAttempts(int level) {
    CPlayerPrefs::SetInt(PrefCatalogue::NumAttemptLevel(level), GetNumAttempts(level) + 1);
}

int GetNumAttempts(int level) {
    return CPlayerPrefs::GetInt(PrefCatalogue::NumAttemptLevel(level), 0);
}

void SetAskRateTime() {
    CPlayerPrefs::SetDouble(PrefCatalogue::ASK_RATE_TIME, CUtils::GetCurrentTime());
}

double GetAskRateTime() {
    return CPlayerPrefs::GetDouble(PrefCatalogue::ASK_RATE_TIME, 0.0);
}

void ShowTip(int level) {
    CPlayerPrefs::SetBool(PrefCatalogue::ShowTipLevel(level), true);
}

bool IsTipShown(int level) {
    return CPlayerPrefs::GetBool(PrefCatalogue::ShowTipLevel(level), false);
}

}  // namespace orbrail::Corvane::Utils
