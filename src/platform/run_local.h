#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace orbrail {

// One run of the game inside the process (a headless play): its own value of every RunLocal,
// the services the process would otherwise share (analytics, the log sink, the wall clock's
// setting, the web client ...). Hooks that code above fills are not RunLocals: they are named
// members of the run's parts (engine/game_run.h). While a run is current on a thread
// (RunContext::Scope), every RunLocal read on that thread is the run's own value, made on
// first use as a new process would have it; outside every run it is the process's value.
// So plays on several threads at once each see only what they bound themselves, and each
// starts from what a fresh process starts from. A run is used by one thread at a time.
class RunContext {
  public:
    RunContext() = default;
    // Releases the values newest first, so a value made from another outlives it.
    ~RunContext() {
        while (!order_.empty()) {
            values_[order_.back()].reset();
            order_.pop_back();
        }
    }
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // Makes `run` current on this thread until the scope closes (scopes nest).
    class Scope {
      public:
        explicit Scope(RunContext& run) : previous_(std::exchange(Slot(), &run)) {}
        ~Scope() { Slot() = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        RunContext* previous_;
    };

    // The run current on this thread; null outside every run.
    static RunContext* CurrentOrNull() { return Slot(); }

    // The run's value for `key`, made by `make` on first use.
    template <class T, class Make>
    T& Local(std::size_t key, const Make& make) {
        if (key >= values_.size()) values_.resize(key + 1);
        std::shared_ptr<void>& value = values_[key];
        if (!value) {
            value = std::make_shared<T>(make());
            order_.push_back(key);
        }
        return *static_cast<T*>(value.get());
    }

    // A key for Local: each RunLocal takes one as it is constructed.
    static std::size_t NewKey() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }

  private:
    static RunContext*& Slot() {
        thread_local RunContext* current = nullptr;
        return current;
    }

    std::vector<std::shared_ptr<void>> values_;
    std::vector<std::size_t> order_;
};

// A process-wide binding that each run holds its own of (see RunContext): a static
// RunLocal<T> reads like the T it holds. `make` gives the value a process, and each run,
// starts with (a value-initialised T by default); a run made with `RunLocal::INHERIT` starts
// instead from a copy of the process's value when it first reads it (settings the process
// made before its runs began, such as where the log goes). The process's value is the main
// thread's: it is set while no run reads it.
template <class T>
class RunLocal {
  public:
    using Make = T (*)();
    enum Start { FRESH, INHERIT };

    RunLocal() : RunLocal(FRESH, [] { return T(); }) {}
    explicit RunLocal(Make make) : RunLocal(FRESH, make) {}
    RunLocal(Start start, Make make)
        : key_(RunContext::NewKey()), start_(start), make_(make), process_(make()) {}
    RunLocal(const RunLocal&) = delete;
    RunLocal& operator=(const RunLocal&) = delete;

    // The current run's value, else the process's.
    T& get() const {
        RunContext* run = RunContext::CurrentOrNull();
        if (run == nullptr) return process_;
        if (start_ == INHERIT) return run->Local<T>(key_, [this] { return process_; });
        return run->Local<T>(key_, make_);
    }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }
    operator T&() const { return get(); }  // NOLINT: reads like the value

    template <class U>
        requires std::assignable_from<T&, U&&>
    RunLocal& operator=(U&& value) {
        get() = std::forward<U>(value);
        return *this;
    }

    explicit operator bool() const
        requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>)
    {
        return static_cast<bool>(get());
    }

  private:
    std::size_t key_;
    Start start_;
    Make make_;
    mutable T process_;
};

}  // namespace orbrail
