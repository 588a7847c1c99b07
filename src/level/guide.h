#pragma once

#include <string>
#include <vector>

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

// Finds the guides of the scene and shows or completes them by type.
class GuideController : public Behaviour {
  public:
    static inline Handle<GuideController> instance;

    std::vector<Handle<Guide>> guides;  // as found by the last UpdateList

    void Awake() override { instance = this; }

    void UpdateList();
    void Show(Guide::Type type);
    // The first guide of that type in the current list has its content shown.
    bool IsShowing(Guide::Type type) const;
    void Done(Guide::Type type);
    // The player did what a tip of `type` says: its tips hide and it is stored done (a
    // store write only when something changes).
    void Completed(Guide::Type type);
};

}  // namespace orbrail
