/*
 * Looks up the calling thread's run afresh on each call, the throwing form building on the one
 * that returns null.
 */
#include "engine/game_run.h"

#include <stdexcept>

#include "engine/engine.h"

namespace orbrail {

GameRun* GameRun::CurrentOrNull() {
    // Tested before the engine, since an engine made outside this scope may still be current and
    // attached to another run.
    if (GameRun* scoped = ScopedOrNull()) return scoped;
    Engine* engine = Engine::CurrentOrNull();
    return engine != nullptr ? &engine->gameRun() : nullptr;
}

GameRun& GameRun::Current() {
    GameRun* run = CurrentOrNull();
    if (run == nullptr)
        throw std::logic_error(
            "no run is current on this thread: open a GameRun::Scope or make an Engine");
    return *run;
}

}  // namespace orbrail
