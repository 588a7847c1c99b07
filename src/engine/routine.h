#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace orbrail {

// What a suspended routine waits for. Set by the awaitables below; read by the scheduler.
struct RoutineWait {
    enum class Kind { None, Ticks, NextFrame, Until, Join };
    Kind kind = Kind::None;
    std::int64_t wakeTick = 0;        // Ticks: game-clock tick at which the wait ends
    std::int64_t frame = 0;           // NextFrame: the frame in which the wait began
    std::function<bool()> predicate;  // Until: polled once per routine phase
    std::uint64_t joined = 0;         // Join: id of the routine waited for
};

// A started routine, by id. Stays valid (and reads not running) after the routine ends.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    // True while the routine exists and has not finished.
    bool Running() const;
    friend bool operator==(RoutineHandle, RoutineHandle) = default;

  private:
    std::uint64_t id_ = 0;
};

// A C++20 coroutine run by the engine on behalf of a behaviour (its owner):
//
//     Routine Blink(Node* n) { while (true) { n->SetActive(!n->activeSelf()); co_await Wait(0.5f);
//     } } StartRoutine(Blink(lamp));
//
// StartRoutine runs the body at once up to its first co_await. Awaitables:
//   co_await Wait(seconds)       game-clock seconds; Wait(s <= 0) is the same as NextFrame()
//   co_await NextFrame()         resumes in the next frame's routine phase
//   co_await Until(predicate)    resumes in the first routine phase where predicate() holds
//                                (polled from the next frame on)
//   co_await OtherRoutine(...)   starts it on the same owner and resumes when it has finished
//   co_await routineHandle       resumes when that routine has finished (or was stopped)
// A routine dies with its owner, when the owner's node is deactivated, and on StopRoutine;
// its frame is destroyed then (locals run their destructors), never resumed again.
class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::uint64_t id = 0;  // set when started

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

  private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

struct WaitSecondsAwaitable {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct NextFrameAwaitable {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct UntilAwaitable {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct JoinAwaitable {
    RoutineHandle routine;
    bool await_ready() const noexcept { return !routine.Running(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Starts a nested routine on the awaiting routine's owner, then joins it.
struct NestedRoutineAwaitable {
    Routine routine;
    RoutineHandle started;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

class Behaviour;

// Runs `task` once after `delay` game-clock seconds as a routine of `owner` (delay 0: in the
// next frame's routine phase), so the task is lost when the owner is destroyed or deactivated
// first. Tasks run in the order their waits end.
void RunAfter(Behaviour& owner, float delay, std::function<void()> task);

inline WaitSecondsAwaitable Wait(float seconds) {
    return {seconds};
}
inline NextFrameAwaitable NextFrame() {
    return {};
}
inline UntilAwaitable Until(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

inline JoinAwaitable operator co_await(RoutineHandle handle) {
    return {handle};
}
inline NestedRoutineAwaitable operator co_await(Routine&& routine) {
    return {std::move(routine), {}};
}

}  // namespace orbrail
