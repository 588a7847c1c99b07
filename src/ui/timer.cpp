/*
 * Records the owner, then starts the task on it; a null owner drops the task.
 */
#include "ui/timer.h"

#include <utility>

#include "engine/routine.h"

namespace orbrail {

void Timer::Schedule(Behaviour* owner, float delay, Task task) {
    behaviour = Handle<Behaviour>(owner);
    if (owner == nullptr) return;
    RunAfter(*owner, delay, std::move(task));
}

}  // namespace orbrail
