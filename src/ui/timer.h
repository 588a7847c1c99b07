#pragma once

#include <functional>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

// Runs a task once after a delay on behalf of a scene object, as a routine of that object:
// the task is lost when the owner is destroyed or deactivated first. Delay 0 waits for the
// next frame; tasks run in the order their waits end.
class Timer {
  public:
    using Task = std::function<void()>;

    // The owner of the last task scheduled.
    static inline Instance<Behaviour> behaviour;

    static void Schedule(Behaviour* owner, float delay, Task task);
};

}  // namespace orbrail
