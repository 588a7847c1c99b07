#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace orbrail {

class Behaviour;

// Runs the routines and delayed calls of all behaviours, in the engine's routine phase.
//
// Order: in each phase, every routine and delayed call whose wait has ended is run once,
// in the order the waits ended (their wake time; a frame wait, an Until or a join ends at
// the current time) and, on equal times, in the order they were started or scheduled.
// Anything started or re-armed during the phase runs in a later frame at the earliest.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle routine);
    void StopAll(const Behaviour& owner);
    bool Running(RoutineHandle routine) const;
    std::size_t RoutineCount(const Behaviour& owner) const;

    void Invoke(Behaviour& owner, std::string name, std::int64_t delayTicks,
                std::int64_t intervalTicks, bool repeat, std::function<void()> call);
    void CancelInvoke(const Behaviour& owner, std::string_view name);      // empty name: all
    bool IsInvoking(const Behaviour& owner, std::string_view name) const;  // empty: any

    // The routine phase.
    void Run(std::int64_t nowTick, std::int64_t frame);
    // Drops everything owned by dead behaviours, and everything at engine teardown.
    void Collect();
    void Clear();

    // The live owner of a routine, null when it has none.
    Behaviour* OwnerOf(std::uint64_t routineId) const;

  private:
    struct Task {
        std::uint64_t id;
        std::uint64_t seq;  // start / scheduling order
        Handle<Behaviour> owner;
        std::uint64_t ownerId;
        // Routine
        std::coroutine_handle<Routine::promise_type> coroutine;
        // Delayed call
        std::string name;
        std::function<void()> call;
        std::int64_t wakeTick = 0;
        std::int64_t intervalTicks = 0;
        bool repeat = false;
        // Bookkeeping
        std::int64_t armedFrame = 0;  // not run in the phase of this frame
        bool dead = false;
        bool running = false;
    };
    Task* FindTask(std::uint64_t id);
    const Task* FindTask(std::uint64_t id) const;
    void Resume(Task& task);
    void Kill(Task& task);
    // Whether a task may run now, and when its wait ended.
    bool Ready(const Task& task, std::int64_t nowTick, std::int64_t frame,
               std::int64_t& wake) const;

    // A task that may run in this phase: when its wait ended, and its order among equals.
    struct ReadyTask {
        std::int64_t wake;
        std::uint64_t seq;
        std::uint64_t id;
    };

    std::vector<std::unique_ptr<Task>> tasks_;  // in start order; addresses stay put
    // Run's list of ready tasks, kept between phases so a frame does not allocate it.
    std::vector<ReadyTask> ready_;
    std::uint64_t nextId_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace orbrail
