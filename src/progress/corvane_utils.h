#pragma once

#include "engine/event.h"

// Counters around the levels, kept in the preference store: booster counts, attempts per
// level, the moment the player declined to rate, and the levels where a tip was shown.
namespace orbrail::Corvane::Utils {

// Raised with the booster's id after its count changed through ChangeBoosterNumber, once the
// new count is stored. The current engine's (its listeners are that engine's objects); it
// throws std::logic_error when no engine is current.
Event<int>& onBoosterNumberChanged();

int GetBoosterNumber(int boosterID);  // 2 when absent
// Stores the count without raising the event.
void SetBoosterNumber(int boosterID, int number);
// Adds `value` (no bounds, so it may go below zero) and raises onBoosterNumberChanged.
void ChangeBoosterNumber(int boosterID, int value);

void IncreaseNumAttempts(int level);
int GetNumAttempts(int level);  // 0 when absent

// Stamps now on the wall clock as the moment the player declined to rate.
void SetAskRateTime();
double GetAskRateTime();  // 0.0 when absent

void ShowTip(int level);
bool IsTipShown(int level);

// Marble-type tests over anything with a `type` member of a nested enumeration `Type` that
// names the marble kinds (the chain's Sphere): the five colours, and the special shots the
// cannon may hold.
template <class SphereT>
bool IsNormalBall(const SphereT& sphere) {
    using T = typename SphereT::Type;
    switch (sphere.type) {
        case T::Sphere1:
        case T::Sphere2:
        case T::Sphere3:
        case T::Sphere4:
        case T::Sphere5:
            return true;
        default:
            return false;
    }
}

template <class SphereT>
bool IsSpecialBall(const SphereT& sphere) {
    using T = typename SphereT::Type;
    switch (sphere.type) {
        case T::MultiColor:
        case T::Bomb:
        case T::Color:
        case T::Hidden:
            return true;
        default:
            return false;
    }
}

}  // namespace orbrail::Corvane::Utils
