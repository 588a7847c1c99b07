/*
 * Resolves the calling thread's run through CurrentOrNull() and turns a null result into a
 * std::logic_error.
 */
#include "platform/game_run.h"

#include <stdexcept>

namespace orbrail {

GameRun& GameRun::Current() {
    GameRun* run = CurrentOrNull();
    if (run == nullptr)
        throw std::logic_error(
            "no run is current on this thread: open a GameRun::Scope or make an Engine");
    return *run;
}

}  // namespace orbrail
