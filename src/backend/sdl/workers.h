#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace orbrail::sdl {

// A small fixed team of threads for the frame's two big jobs (shading marbles, compositing
// bands of rows). A job is a count of items: every thread, the caller included, takes the
// next item until none is left, so items of uneven cost balance themselves.
class Workers {
  public:
    // `threads` in all, the caller included; 0 takes as many as the CPUs this process may
    // run on, at most MAX_AUTO. One means the caller does every item itself.
    explicit Workers(int threads = 0);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    static constexpr int MAX_AUTO = 4;

    int Threads() const { return static_cast<int>(helpers_.size()) + 1; }

    // Calls `body(i)` once for every i in [0, count), spread over the threads, and returns
    // when all calls have returned. `body` must not throw. Not reentrant.
    template <class Body>
    void Run(int count, const Body& body) {
        RunItems(
            count, [](const void* b, int i) { (*static_cast<const Body*>(b))(i); }, &body);
    }

  private:
    using Call = void (*)(const void*, int);
    void RunItems(int count, Call call, const void* body);
    void Help();
    void TakeItems();

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a new job, or the end
    std::condition_variable done_;  // a helper left the current job
    Call call_ = nullptr;
    const void* body_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    long job_ = 0;    // counts jobs, so a helper joins each one once
    int inside_ = 0;  // helpers still working on the current job
    bool stop_ = false;
};

}  // namespace orbrail::sdl
