/*
 * Starts a coroutine on the owner that waits out the delay and then runs the task, if there is
 * one.
 */
#include "ui/timer.h"

#include <utility>

#include "engine/routine.h"

namespace orbrail {
namespace {

// Both parameters are taken by value, so the coroutine keeps its own task throughout the wait.
Routine RunAfter(float delay, Timer::Task task) {
    if (delay == 0.0f)
        co_await NextFrame();
    else
        co_await Wait(delay);
    if (task) task();
}

}  // namespace

void Timer::Schedule(Behaviour* owner, float delay, Task task) {
    behaviour = Handle<Behaviour>(owner);
    if (owner == nullptr) return;
    owner->StartRoutine(RunAfter(delay, std::move(task)));
}

}  // namespace orbrail
