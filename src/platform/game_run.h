#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orbrail {

// One run of the game: what a run binds for itself alone. Every Engine is attached to one
// GameRun (Engine::gameRun()); game code reaches it one way:
//
//     GameRun::Current()                  the run of this thread (see below)
//     engine.gameRun()                    the run an engine is attached to
//     GameRun::Current().part<UiHooks>()  a folder's own part of the run
//
// (Engine::Run(frames) runs frames; a GameRun is the run of the game the engines play.)
// The run is declared at the bottom, so it can name nothing of the folders above; each of
// them declares its parts, plain structs of named members with types (engine/engine_hooks.h
// EngineHooks, ui/ui_hooks.h UiHooks, ui/ad_layer.h AdLayerSlot, level/level_hooks.h
// LevelHooks, level/hover_aim.h PointerState, services/services_hooks.h ServicesHooks,
// services/services_state.h ServicesState (with the sign-in values), services/
// service_settings.h ServiceSettings; and, private to their files, the web client, the
// analytics sink, the URL opener, the wall clock's test setting and the record of refused
// saves), and reaches each by its type with part<T>(): the run makes it value-initialised on
// first use and keeps it until the run ends. A part holds the seams that code above fills
// for the code below (the quit dialog's "quit", the level dialogs' "open level n", the
// window's text measure ...) or a run's own settings and services (the installed ad layer,
// the headless waits, the web client ...); an empty hook is a seam nobody filled, and each
// caller tests it first. Code reached outside every run (a thread the run did not hand
// itself to) finds no run: the wall clock reads the system's time there and a refused save
// is logged only; the other parts' callers are always inside a run.
//
// Which run is current on a thread: the one whose GameRun::Scope is open, else the run of
// the current engine. An engine attaches at construction to the run whose scope is open,
// else to the run of the engine current then (engines made together share a run), else to a
// new run of its own that lives as long as the engines attached to it. So a program with one
// engine needs no GameRun of its own; one that fills hooks before its engine exists, or plays
// runs on several threads at once, opens a GameRun::Scope around everything the run does.
// A run is used by one thread at a time.
//
// The log has a process's sink besides the runs' own (platform/log.cpp): threads that no run
// owns (the audio device's opening and its music maker) log too, and the command line sets
// the log before any run opens; a run that sets no sink of its own logs into its opener's
// (GameRun::opener()), else the process's. Every test runs inside a run of its own (the
// tests' main, tests/support/run_per_test_main.cpp).
//
// What stays bound to the process, on purpose:
// - the current engine and the current run of each thread (thread_local slots in
//   engine/engine.cpp and here), and the newest preferences of each thread
//   (progress/c_player_prefs.cpp): they say which run a thread works for;
// - the folder of the game data (engine/resources.cpp): the installation's, set from
//   --asset-dir before any run starts and read by every run alike (a run's own files are
//   its data folder's);
// - the process's log sink (above);
// - the key counters of EngineLocal and the parts, and the engine serials: fixed
//   once taken, they name slots, never hold a run's values;
// - the exit flush and the hang-up flag (platform/exit_hooks.cpp): exit() and signals reach
//   the process, not a run, so the saved game's last commit is armed process-wide;
// - the background thread that decodes pictures (engine/background.cpp): one per process;
//   each task carries what it needs of its run;
// - libcurl's global set-up and the OpenSSL cipher handles (platform/web_client.cpp,
//   platform/crypto.cpp), the marble symbol masks (art/marble_shader.cpp): made once,
//   read-only afterwards; the never-ready advertising stand-in (ui/ad_layer.cpp), which
//   holds no state;
// - caches of pure results shared by every run, each under its lock: the derived cipher keys
//   (progress/c_player_prefs.cpp), the string table by resource root (ui/language.cpp);
// - the registry of drawings by name (art/picture_art.cpp) and the names given to downloaded
//   pictures (app/online_session.cpp): a name is unique in the process (downloads are
//   numbered under one lock), so every run's pictures can share the one registry the
//   window's renderer reads.
class GameRun {
  public:
    GameRun() = default;
    // Releases the parts and values newest first, so one made from another outlives it.
    ~GameRun() {
        while (!order_.empty()) {
            values_[order_.back()].reset();
            order_.pop_back();
        }
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // The run current on this thread; Current() throws std::logic_error when there is none
    // (no GameRun::Scope is open and no engine is current).
    static GameRun& Current() {
        GameRun* run = CurrentOrNull();
        if (run == nullptr)
            throw std::logic_error(
                "no run is current on this thread: open a GameRun::Scope or make an Engine");
        return *run;
    }
    static GameRun* CurrentOrNull() {
        GameRun* scoped = Scoped();
        return scoped != nullptr ? scoped : EngineBound();
    }

    // Makes `run` the current run of this thread until the scope closes (scopes nest): the
    // engines constructed meanwhile attach to it. `run` outlives them.
    class Scope {
      public:
        explicit Scope(GameRun& run) : previous_(std::exchange(Scoped(), &run)) {
            if (!run.opened_) {
                run.opened_ = true;
                run.opener_ = previous_;
            }
        }
        ~Scope() { Scoped() = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        GameRun* previous_;
    };
    // The run whose scope was open when this run's scope first opened (null: none was, or
    // this run's scope never opened). A run opened inside another logs into that run's
    // sink until it sets its own (platform/log.cpp); the opener outlives it.
    GameRun* opener() const { return opener_; }
    // The run of the innermost open Scope on this thread; null when none is open.
    static GameRun* ScopedOrNull() { return Scoped(); }
    // For Engine alone: the run of the engine now current on this thread (null: none is).
    static void BindEngineRun(GameRun* run) { EngineBound() = run; }

    // The run's part of type T (a folder's struct of hooks), value-initialised on first use.
    template <class T>
    T& part() {
        static const std::size_t key = NewKey();
        std::shared_ptr<void>& value = Slot(key);
        if (!value) {
            value = std::make_shared<T>();
            order_.push_back(key);
        }
        return *static_cast<T*>(value.get());
    }

    // A key for part: each part type takes one.
    static std::size_t NewKey() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }

  private:
    static GameRun*& Scoped() {
        thread_local GameRun* scoped = nullptr;
        return scoped;
    }
    static GameRun*& EngineBound() {
        thread_local GameRun* bound = nullptr;
        return bound;
    }
    std::shared_ptr<void>& Slot(std::size_t key) {
        if (key >= values_.size()) values_.resize(key + 1);
        return values_[key];
    }

    // Parts by key, and the order they were made in.
    std::vector<std::shared_ptr<void>> values_;
    std::vector<std::size_t> order_;
    bool opened_ = false;
    GameRun* opener_ = nullptr;
};

}  // namespace orbrail
