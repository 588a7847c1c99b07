#pragma once

#include <string>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Node;

// A tutorial tip over the level: its content node is shown until the tip is done (or for
// autoHideAfterTime seconds, which also marks it done), and goes away without being done
// after showSeconds of play. A tip is done when the player does what it says (the cannon
// and the play area's edge tell the controller). Whether a tip type is done is kept in the
// preference store under "is_guide_" + type name + "_done".
class Guide : public Behaviour {
  public:
    enum class Type { SwitchBalls = 0, TipSkipBall = 1, TipSwitchBalls = 2 };
    static const char* Name(Type type);
    static std::string Key(Type type);

    Type type = Type::SwitchBalls;
    Handle<Node> content;
    float autoHideAfterTime = -1.0f;  // seconds; -1: stays until done
    float showSeconds = -1.0f;        // game seconds before it hides undone; -1: never

    void Show();
    void Done();
    bool IsContentShown() const;

    static void SetDone(Type type, bool isDone);
    static bool IsDone(Type type);
};

}  // namespace orbrail
