#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/routine.h"

namespace orbrail {

// Work moved off the frame loop's thread (decoding downloaded pictures, writing and pruning
// their cache): one background thread for the process runs the tasks one at a time, in the
// order they were given, so at most one picture is decoded at once. A task must not touch
// run state (the run's parts, the log, the engine): it gets what it needs when it is
// made and leaves its results in its own captures, which the routine that waits reads.
class BackgroundTask {
  public:
    explicit BackgroundTask(std::function<void()> work) : work_(std::move(work)) {}

    // True once the work has returned (or thrown: the exception is swallowed).
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Blocks up to `milliseconds` until Done; its value.
    bool WaitDone(int milliseconds) const;

  private:
    friend class BackgroundThread;
    void Run();

    std::function<void()> work_;
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
};

// Queues `work` on the background thread (started on first use, joined at exit).
std::shared_ptr<BackgroundTask> RunInBackground(std::function<void()> work);
// Tasks queued and not yet done (tools and tests that wait for the background to be idle).
std::size_t PendingBackgroundTasks();

// Awaits a background task: resumes in the first routine phase, from the next frame on,
// that finds it done, however fast it was. With `waitMs` above 0 each check first blocks up
// to that long for it, and the first goes on at once when it is done by then (a headless
// run, whose frames take no time, so that the task ends on the same frame in every run).
struct BackgroundTaskAwaitable {
    std::shared_ptr<BackgroundTask> task;
    int waitMs = 0;
    bool await_ready() const { return waitMs > 0 && task->WaitDone(waitMs); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
inline BackgroundTaskAwaitable Finished(std::shared_ptr<BackgroundTask> task, int waitMs = 0) {
    return {std::move(task), waitMs};
}

}  // namespace orbrail
