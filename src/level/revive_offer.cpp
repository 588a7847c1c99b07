#include "level/revive_offer.h"

#include "level/main_controller.h"
#include "engine/node.h"
#include "ui/sound.h"

namespace orbrail {

bool ReviveOffer::IsShown() const {
    return node()->activeSelf();
}

void ReviveOffer::Revive() {
    node()->SetActive(false);
    MainController* main = MainController::instance.get();
    if (main == nullptr) return;
    main->status = MainController::Status::Playing;
    main->numBallFallHoles = 0;
    // The paths emptied while the offer was open: nothing is left to play.
    if (main->numCompletePaths >= main->numPaths) main->ScheduleWin();
    Sound::Play(Sound::Others::MoveBack);
}

void ReviveOffer::Decline() {
    node()->SetActive(false);
    if (MainController* main = MainController::instance.get()) main->ShowDg();
    Sound::Play(Sound::Others::Fail);
}

}  // namespace orbrail
