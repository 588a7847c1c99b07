#pragma once

#include "engine/controls.h"
#include "progress/currency_controller.h"

namespace orbrail {

class Node;

// A booster button of the row under the board ("booster.0" .. "booster.4"): a press while
// the level plays uses one booster of its id, or opens the shop on its booster page when
// none is left. Ids: 0 a rain of bombs, 1 the cannon's marble becomes a bomb, 2 both of its
// marbles become jokers, 3 a colour shot, 4 the chains roll back for BACKWARD_SECONDS. A
// press that the booster refuses (see OnClick) uses nothing.
class FooterBooster : public Behaviour {
  public:
    static constexpr float BACKWARD_SECONDS = 1.3f;

    int boosterID = 0;
    Handle<BoosterNumber> boosterNumber;  // the label whose id's count is read and spent

    // The row of five under the board.
    static void BuildRow();

    void OnClick();
};

}  // namespace orbrail
