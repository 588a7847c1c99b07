#pragma once

#include <string>

#include "engine/behaviour.h"

namespace orbrail {

// When the level map asks the player to rate the game, and what the rate dialog's answers
// and the rate, feedback and more-games buttons do.
namespace Rating {

// Seconds a declined request keeps the rate dialog away.
inline constexpr double ASK_AGAIN_SECONDS = 1800.0;

// Whether the level map asks, at its start, with the highest unlocked level `unlockLevel`:
// not rated, the level is 6 or a multiple of 5 from 10 on, and more than ASK_AGAIN_SECONDS
// have passed since the last decline (`askRateTime`, 0 when never) at `now`.
bool ShouldAskRate(int unlockLevel, bool rated, double now, double askRateTime);
// The same rule on the saved game and the wall clock.
bool ShouldAskRateNow();

// The dialog's yes: to the store page, the game counts as rated.
void OnYes();
// The dialog's no: the decline is stamped now.
void OnNo();
// The dialog's feedback: rated through the store page, then the feedback page opens.
void GoToFeedback();
// The rate button anywhere: to the store page, rated.
void OnRateButton();
// The more-games button: the maker's page.
void OnMoreGamesButton();

}  // namespace Rating

// Opens the feedback page of the game's web service; does not mark the game rated.
class Feedback : public Behaviour {
  public:
    std::string urlFeedback;  // the last feedback address opened
    void Fb();
};

}  // namespace orbrail
