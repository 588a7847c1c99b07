/*
 * Passes the rating dialog's answers and the two buttons' presses to Rating, after the base class
 * has handled the click. GoToFeedback overrides no base handler, so it plays the sound and closes
 * the dialog itself.
 */
#include "services/rate_dialog.h"

#include "services/rating.h"
#include "ui/sound.h"

namespace orbrail {

void RateDialog::OnYesClick() {
    YesNoDialog::OnYesClick();
    Rating::OnYes();
}

void RateDialog::OnNoClick() {
    YesNoDialog::OnNoClick();
    Rating::OnNo();
}

void RateDialog::GoToFeedback() {
    Sound::PlayButton(Sound::Button::Default);
    Close();
    Rating::GoToFeedback();
}

void ButtonRate::OnButtonClick() {
    MyButton::OnButtonClick();
    Rating::OnRateButton();
}

void ButtonMoreGames::OnButtonClick() {
    MyButton::OnButtonClick();
    Rating::OnMoreGamesButton();
}

}  // namespace orbrail
