#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/game_run.h"

namespace orbrail {

// A process-wide binding that each run holds its own of: a static RunLocal<T> reads like the
// T it holds. While a run's GameRun::Scope is open on a thread, every RunLocal read on that
// thread is the run's own value, made on first use as a new process would have it; outside
// every open scope it is the process's value. So plays on several threads at once each see
// only what they bound themselves, and each starts from what a fresh process starts from.
// Hooks that code above fills are not RunLocals: they are named members of the run's parts
// (platform/game_run.h). `make` gives the value a process, and each run, starts with (a
// value-initialised T by default); a RunLocal made with `RunLocal::INHERIT` starts a run
// instead from a copy of its opener's value (GameRun::opener(): the run whose scope was open
// when its own first opened; the process's when none was) when the run first reads it
// (settings made before the run began, such as where the log goes). The process's value is
// the main thread's: it is set while no run reads it.
template <class T>
class RunLocal {
  public:
    using Make = T (*)();
    enum Start { FRESH, INHERIT };

    RunLocal() : RunLocal(FRESH, [] { return T(); }) {}
    explicit RunLocal(Make make) : RunLocal(FRESH, make) {}
    RunLocal(Start start, Make make)
        : key_(GameRun::NewKey()), start_(start), make_(make), process_(make()) {}
    RunLocal(const RunLocal&) = delete;
    RunLocal& operator=(const RunLocal&) = delete;

    // The current run's value, else the process's.
    T& get() const { return In(GameRun::ScopedOrNull()); }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }
    operator T&() const { return get(); }  // NOLINT: reads like the value

    template <class U>
    requires std::assignable_from<T&, U&&> RunLocal& operator=(U&& value) {
        get() = std::forward<U>(value);
        return *this;
    }

    explicit operator bool() const
        requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>) {
        return static_cast<bool>(get());
    }

  private:
    // `run`'s value (null: the process's); an inheriting one starts from its opener's.
    T& In(GameRun* run) const {
        if (run == nullptr) return process_;
        if (start_ == INHERIT)
            return run->Local<T>(key_, [this, run] { return In(run->opener()); });
        return run->Local<T>(key_, make_);
    }

    std::size_t key_;
    Start start_;
    Make make_;
    mutable T process_;
};

}  // namespace orbrail
