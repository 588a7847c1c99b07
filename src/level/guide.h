#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/input.h"

#include <glm/vec2.hpp>
#include "engine/object.h"

namespace orbrail {

class Node;
class SpriteRenderer;
class TextRenderer;

// A tutorial tip over the level: its content node is shown until the tip is done (or for
// autoHideAfterTime seconds, which also marks it done), and goes away without being done
// after showSeconds of play. A tip is done when the player does what it says (the cannon
// and the play area's edge tell the controller). Whether a tip type is done is kept in the
// preference store under "is_guide_" + type name + "_done". The text is worded for the
// device the player last used (see tip_place.h) and follows it while the tip shows.
class Guide : public Behaviour {
  public:
    enum class Type { SwitchBalls = 0, TipSkipBall = 1, TipSwitchBalls = 2, Shoot = 3 };
    static const char* Name(Type type);
    static std::string Key(Type type);

    Type type = Type::SwitchBalls;
    Handle<Node> content;
    float autoHideAfterTime = -1.0f;  // seconds; -1: stays until done
    float showSeconds = -1.0f;        // game seconds before it hides undone; -1: never
    // The text's lines, top first (as many as the longest wrapping needs; the unused are
    // empty); none when the tip's content has a fixed text.
    std::vector<Handle<TextRenderer>> lines;
    std::size_t wrapChars = 0;     // the text wrapped at this many characters; 0: one line
    Handle<SpriteRenderer> panel;  // the backing panel, sized to the placed tip

    // Takes the wrapping and panel size of the tip's place (tip_place.h).
    void Fit(std::size_t wrap, glm::vec2 panelSize);

    void Update() override;
    void Show();
    void Done();
    bool IsContentShown() const;

    static void SetDone(Type type, bool isDone);
    static bool IsDone(Type type);

  private:
    // Sets the lines to the wording for the last used device.
    void Reword();
    bool worded_ = false;
    InputDevice wordedFor_ = InputDevice::Mouse;
};

}  // namespace orbrail
