/*
 * Suspends coroutines by recording in their promise what they wait for; the scheduler reads that
 * record in its routine phase to decide when to resume them. A suspension replaces the whole
 * previous wait, so no stale predicate or id survives. Ticks and frame numbers come from Time, and
 * routine ids are looked up in the current engine's scheduler.
 */
#include "engine/routine.h"

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/time.h"

namespace orbrail {

bool RoutineHandle::Running() const {
    return id_ != 0 && Engine::HasCurrent() && Engine::Current().routines().Running(*this);
}

void WaitSecondsAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait& w = h.promise().wait;
    w = {};
    const std::int64_t ticks = Time::SecondsToTicks(seconds);
    // A wait that converts to no ticks still gives up the current frame, so a loop around it
    // cannot spin.
    if (ticks <= 0) {
        w.kind = RoutineWait::Kind::NextFrame;
        w.frame = Time::frameCount();
    } else {
        w.kind = RoutineWait::Kind::Ticks;
        w.wakeTick = Time::ticks() + ticks;
    }
}

void NextFrameAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = Time::frameCount();
}

void UntilAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::Until;
    w.predicate = std::move(predicate);
}

void JoinAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::Join;
    w.joined = routine.id();
}

bool NestedRoutineAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    Behaviour* owner = Engine::Current().routines().OwnerOf(h.promise().id);
    // Returning false resumes the awaiting routine at once; with no live owner the nested routine
    // is not started.
    if (owner == nullptr) return false;
    started = owner->StartRoutine(std::move(routine));
    if (!started.Running()) return false;  // finished at once: go straight on
    RoutineWait& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Kind::Join;
    w.joined = started.id();
    return true;
}

namespace {

// The task is a by-value parameter, so it lives in the coroutine frame and is dropped with it if
// the routine is stopped.
Routine RunAfterRoutine(float delay, std::function<void()> task) {
    if (delay == 0.0f)
        co_await NextFrame();
    else
        co_await Wait(delay);
    if (task) task();
}

}  // namespace

void RunAfter(Behaviour& owner, float delay, std::function<void()> task) {
    owner.StartRoutine(RunAfterRoutine(delay, std::move(task)));
}

}  // namespace orbrail
