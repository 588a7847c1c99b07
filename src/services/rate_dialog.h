#pragma once

#include "ui/dialog.h"
#include "ui/my_button.h"

namespace orbrail {

// "Do you like the game?": yes rates it in the store (rate.yes), no postpones the next
// request by half an hour (rate.no), feedback rates it and opens the feedback page
// (rate.feedback). Closing it by the back key records nothing.
class RateDialog : public YesNoDialog {
  public:
    void OnYesClick() override;
    void OnNoClick() override;
    void GoToFeedback();
};

// A button that sends the player to the game's store page (the game counts as rated).
class ButtonRate : public MyButton {
  public:
    void OnButtonClick() override;
};

// A button that opens the maker's page in the store.
class ButtonMoreGames : public MyButton {
  public:
    void OnButtonClick() override;
};

}  // namespace orbrail
