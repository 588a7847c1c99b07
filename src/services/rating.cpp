/*
 * Decides whether the level map asks for a rating, and turns each answer or button press into a
 * stamped time, a rated game or an opened page. ShouldAskRate works on its arguments alone, while
 * ShouldAskRateNow feeds it the saved state and the clock.
 */
#include "services/rating.h"

#include "progress/c_utils_clock.h"
#include "progress/corvane_utils.h"
#include "progress/level_controller.h"
#include "services/app_util.h"
#include "services/c_utils_web.h"
#include "services/service_settings.h"

namespace orbrail {

namespace Rating {

bool ShouldAskRate(int unlockLevel, bool rated, double now, double askRateTime) {
    if (rated) return false;
    // Level 5 fails both tests although it is a multiple of 5; 6 passes the first, 7 to 9 fail,
    // and 10 passes the second.
    const bool mark = unlockLevel == 6 || (unlockLevel >= 7 && unlockLevel % 5 == 0);
    // The comparison is strict: after a decline at 1000, the time 2800 is still too early.
    return mark && now - askRateTime > ASK_AGAIN_SECONDS;
}

bool ShouldAskRateNow() {
    return ShouldAskRate(LevelController::GetUnlockLevel(), CUtils::IsGameRated(),
                         CUtils::GetCurrentTime(), Corvane::Utils::GetAskRateTime());
}

void OnYes() {
    CUtils::RateGame();
}

void OnNo() {
    Corvane::Utils::SetAskRateTime();
}

void GoToFeedback() {
    CUtils::RateGame();
    CUtils::OpenURL(AppUtil::GetFeedbackAddress(-1));
}

void OnRateButton() {
    CUtils::RateGame();
}

void OnMoreGamesButton() {
    CUtils::OpenURL(ServiceSettings::Current().moreGamesPageUrl);
}

}  // namespace Rating

void Feedback::Fb() {
    urlFeedback = AppUtil::GetFeedbackAddress(-1);
    CUtils::OpenURL(urlFeedback);
}

}  // namespace orbrail
