/*
 * Runs queued work on one lazily started thread, first in, first out. RunInBackground wraps the
 * work in a shared task and queues it; the loop takes it, runs it and marks it done, which wakes
 * blocked waiters and lets polling routines go on. One mutex guards the queue and its flags, while
 * each task has its own for completion.
 */
#include "engine/background.h"

#include <chrono>
#include <deque>
#include <thread>

namespace orbrail {

class BackgroundThread {
  public:
    ~BackgroundThread() {
        {
            // Setting the flag under the mutex keeps the loop from missing the wake between its
            // test and its sleep.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    std::size_t Pending() {
        const std::lock_guard lock(mutex_);
        // A running task has already left the queue: two queued and one running give 3.
        return queue_.size() + running_;
    }

    void Add(std::shared_ptr<BackgroundTask> task) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_one();
    }

    static BackgroundThread& Get() {
        static BackgroundThread thread;
        return thread;
    }

  private:
    void Loop() {
        while (true) {
            std::shared_ptr<BackgroundTask> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                // The queue is run to its end before the thread stops, so a cache file
                // being written at exit is finished rather than left half renamed.
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
                running_ = 1;
            }
            // Runs without the lock, so Add and Pending do not block for the length of the work.
            task->Run();
            const std::lock_guard lock(mutex_);
            running_ = 0;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<BackgroundTask>> queue_;
    std::thread thread_;
    std::size_t running_ = 0;  // 1 while a task runs
    bool stop_ = false;
};

void BackgroundTask::Run() {
    try {
        work_();
    } catch (...) {
        // A task reports through its captures; one that throws has reported nothing.
    }
    work_ = nullptr;  // its captures go with the work, on this thread
    {
        // The store is made under the mutex so that a waiter cannot miss the notification between
        // testing Done and going to sleep.
        const std::lock_guard lock(mutex_);
        done_.store(true, std::memory_order_release);
    }
    finished_.notify_all();
}

bool BackgroundTask::WaitDone(int milliseconds) const {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return Done(); });
}

std::shared_ptr<BackgroundTask> RunInBackground(std::function<void()> work) {
    auto task = std::make_shared<BackgroundTask>(std::move(work));
    BackgroundThread::Get().Add(task);
    return task;
}

std::size_t PendingBackgroundTasks() {
    return BackgroundThread::Get().Pending();
}

void BackgroundTaskAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // The plain pointer relies on this awaitable's shared_ptr holding the task through the
    // suspension.
    const BackgroundTask* waited = task.get();
    const int wait = waitMs;
    UntilAwaitable until{
        [waited, wait] { return waited->Done() || (wait > 0 && waited->WaitDone(wait)); }};
    until.await_suspend(h);
}

}  // namespace orbrail
