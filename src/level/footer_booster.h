#pragma once

#include <vector>

#include "engine/controls.h"
#include "progress/currency_controller.h"

namespace orbrail {

class Node;

// A booster button of the row under the board ("booster.0" .. "booster.4"): a press while
// the level plays uses one booster of its id, or opens the shop on its booster page when
// none is left. Ids: 0 a rain of bombs, 1 the cannon's marble becomes a bomb, 2 both of its
// marbles become jokers, 3 a colour shot, 4 the chains roll back for BACKWARD_SECONDS. A
// press that the booster refuses (see OnClick) uses nothing.
//
// Its name and what it does show on a label over the row ("booster.label") while the mouse
// rests on the button, or after the button has been held for LONG_PRESS_SECONDS (a touch
// screen's long press); a press held that long uses nothing when it ends.
class FooterBooster : public Behaviour {
  public:
    static constexpr float BACKWARD_SECONDS = 1.3f;
    static constexpr float LONG_PRESS_SECONDS = 0.5f;

    int boosterID = 0;
    Handle<BoosterNumber> boosterNumber;  // the label whose id's count is read and spent

    // The row of five under the board, with its label.
    static void BuildRow();

    void Update() override;
    // Uses the booster (see the algorithm there), unless the press that ends now was a long
    // press, which only showed the label.
    void OnPressed();
    void OnClick();

    // Seconds the button's press under way has been held; 0 while it is not pressed.
    float heldSeconds() const { return heldSeconds_; }
    // The press under way has been held for LONG_PRESS_SECONDS or more.
    bool longPressed() const { return heldSeconds_ >= LONG_PRESS_SECONDS; }

  private:
    float heldSeconds_ = 0.0f;
    bool longPress_ = false;  // the press under way, or ended this frame, was a long press
};

// The label over the booster row ("booster.label"): a panel with the name and the one-line
// description of the booster that the mouse rests on or that is held in a long press.
// A pointer that has not moved since it was released (a finger lifted from a touch screen)
// does not count as resting on a button.
class BoosterLabel : public Behaviour {
  public:
    static constexpr float GAP = 0.2f;  // world units between the button's top and the panel

    std::vector<Handle<FooterBooster>> boosters;
    Handle<Node> panel;  // shown while a booster is explained
    Handle<SpriteRenderer> back;
    Handle<TextRenderer> name, about;

    // The booster explained now, -1 for none.
    int shown() const { return shown_; }
    void Update() override;

  private:
    void Show(const FooterBooster* booster);
    int shown_ = -1;
    bool hoverable_ = false;      // the pointer moved since its last release
    glm::vec2 releasedAt_{0.0f};  // screen pixels
};

}  // namespace orbrail
