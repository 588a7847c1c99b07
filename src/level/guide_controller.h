#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "level/guide.h"

namespace orbrail {

struct TipBoard;

// Finds the guides of the scene and shows or completes them by type. Before the first tip
// shows, every guide's content is moved to its place on the level (PlanTips): off the
// tracks, holes and cannon.
class GuideController : public Behaviour {
  public:
    static inline Instance<GuideController> instance;

    std::vector<Handle<Guide>> guides;  // as found by the last UpdateList

    void Awake() override { instance = this; }

    void UpdateList();
    // Shows the tips of `type`; a tip of another type that shows makes way (undone).
    void Show(Guide::Type type);
    // The first guide of that type in the current list has its content shown.
    bool IsShowing(Guide::Type type) const;
    void Done(Guide::Type type);
    // The player did what a tip of `type` says: its tips hide and it is stored done (a
    // store write only when something changes).
    void Completed(Guide::Type type);
    // Moves every guide's content to its place on `board`; a tip with no place keeps its own.
    void Place(const TipBoard& board);

  private:
    bool placed_ = false;
};

}  // namespace orbrail
