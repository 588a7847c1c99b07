#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace orbrail {

class Engine;

// One run of the game: what a run binds for itself alone, as named members with types. Every
// Engine is attached to one GameRun (Engine::gameRun()); game code reaches it one way:
//
//     GameRun::Current()                  the run of this thread (see below)
//     engine.gameRun()                    the run an engine is attached to
//     GameRun::Current().part<UiHooks>()  a folder's own part of the run
//
// (Engine::Run(frames) runs frames; a GameRun is the run of the game the engines play.)
// The folders above the engine cannot be named here, so each declares its part, a plain
// struct of named members (ui/ui_hooks.h UiHooks, level/level_hooks.h LevelHooks,
// services/services_hooks.h ServicesHooks), and reaches it by its type with part<T>(): the
// run makes it value-initialised on first use and keeps it until the run ends. A part holds
// the seams that code above fills for the code below (the quit dialog's "quit", the level
// dialogs' "open level n", the window's text measure ...); an empty hook means the seam is
// not filled, and each caller tests it first.
//
// Which run is current on a thread: the one whose GameRun::Scope is open, else the run of the
// current engine. An engine attaches at construction to the run whose scope is open, else to
// the run of the engine current then (engines made together share a run), else to a new run
// of its own that lives as long as the engines attached to it. So a program with one engine
// needs no GameRun of its own; one that fills hooks before its engine exists, or plays runs on
// several threads at once, opens a GameRun::Scope for each run around everything the run does.
// A run is used by one thread at a time.
//
// The run does not yet own the services the platform binds per run (web client, analytics
// sink, URL opener, log sink, service settings, wall clock, ad layer, resource root, random
// generator): they are RunLocals of platform/run_local.h, bound by a RunContext::Scope.
class GameRun {
  public:
    GameRun() = default;
    // Releases the parts newest first, so a part made from another outlives it.
    ~GameRun() {
        while (!order_.empty()) {
            parts_[order_.back()].reset();
            order_.pop_back();
        }
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // The run current on this thread; Current() throws std::logic_error when there is none
    // (no GameRun::Scope is open and no engine is current).
    static GameRun& Current();
    static GameRun* CurrentOrNull();

    // Makes `run` the current run of this thread until the scope closes (scopes nest); the
    // engines constructed meanwhile attach to it. `run` outlives them.
    class Scope {
      public:
        explicit Scope(GameRun& run) : previous_(std::exchange(Scoped(), &run)) {}
        ~Scope() { Scoped() = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        GameRun* previous_;
    };
    // The run of the innermost open Scope on this thread; null when none is open.
    static GameRun* ScopedOrNull() { return Scoped(); }

    // The run's part of type T (a folder's struct of hooks), value-initialised on first use.
    template <class T>
    T& part() {
        static const std::size_t key = NewPartKey();
        if (key >= parts_.size()) parts_.resize(key + 1);
        std::shared_ptr<void>& value = parts_[key];
        if (!value) {
            value = std::make_shared<T>();
            order_.push_back(key);
        }
        return *static_cast<T*>(value.get());
    }

    // The engine's own seams.
    // The width `text` takes on one line at `fontSize`, world units, in the fonts it is drawn
    // in: the window's back end sets it; empty, TextRenderer estimates it.
    std::function<float(std::string_view text, float fontSize)> measureText;

  private:
    static GameRun*& Scoped() {
        thread_local GameRun* scoped = nullptr;
        return scoped;
    }
    static std::size_t NewPartKey() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }

    // Parts by their type's key, and the order they were made in.
    std::vector<std::shared_ptr<void>> parts_;
    std::vector<std::size_t> order_;
};

}  // namespace orbrail
