/*
 * Runs a counted job on helper threads plus the calling thread. RunItems publishes the job under
 * the mutex and wakes the helpers; the threads then claim indices from one atomic counter, and the
 * caller returns once the helpers have all checked out. Between jobs the helpers sleep on a
 * condition variable, and the destructor stops and joins them.
 */
#include "backend/sdl/workers.h"

#include <algorithm>
#include <system_error>

#include <sched.h>

namespace orbrail::sdl {

namespace {

int UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

Workers::Workers(int threads) {
    const int total = threads > 0 ? threads : std::min(UsableCpus(), MAX_AUTO);
    for (int i = 1; i < total; ++i) {
        try {
            helpers_.emplace_back([this] { Help(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones there are share the work
        }
    }
}

Workers::~Workers() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_)
        t.join();
}

void Workers::TakeItems() {
    // fetch_add gives out each index once: with count_ 3 and two threads, 0, 1 and 2 are run and
    // the claims that get 3 and 4 end the loops.
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1))
        call_(body_, i);
}

void Workers::RunItems(int count, Call call, const void* body) {
    if (count <= 0) return;
    if (helpers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            call(body, i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        call_ = call;
        body_ = body;
        count_ = count;
        next_.store(0);
        // All helpers are counted in before one can wake, so a late one still holds the caller
        // until it finds the items gone.
        inside_ = static_cast<int>(helpers_.size());
        ++job_;
    }
    wake_.notify_all();
    TakeItems();
    // Every helper has to leave the job before its body goes out of scope.
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return inside_ == 0; });
}

void Workers::Help() {
    long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || job_ != seen; });
        if (stop_) return;
        seen = job_;
        lock.unlock();
        TakeItems();
        lock.lock();
        if (--inside_ == 0) done_.notify_one();
    }
}

}  // namespace orbrail::sdl
