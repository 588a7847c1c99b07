#pragma once

#include <cstdint>
#include <memory>

#include "chain/attacks.h"
#include "engine/engine.h"

namespace orbrail {

class SphereController;

// One level scene on its own engine, without window: the marble, path-set and background
// templates registered, the level definition stored for the chain controllers, the level
// scene built. Used by the headless runner, the whole-level tests and the benchmarks.
// What the chain controllers share lives in the scene (ChainLevel) and the clock, objects
// and draws (and, unless the caller made preferences of its own, the saved game) in the
// engine, so sessions may run side by side: stepped in turn (an engine is current while it
// runs a frame) or on two threads at once.
class LevelSession {
  public:
    LevelSession(const Attacks& attacks, std::uint64_t seed);
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    Engine& engine() { return engine_; }
    // The level definition that the next build of the level scene plays (Next on the end
    // dialog); its templates are the caller's to register.
    void SetLevel(const Attacks& attacks);
    // Runs `frames` frames of exactly 1/60 s.
    void Run(int frames = 1) { engine_.Run(frames); }
    // The chain controller of path i; null before the scene is built or past the paths.
    SphereController* path(int i) const;

  private:
    Engine engine_;
    // What the scene's builder plays, shared with it.
    std::shared_ptr<std::shared_ptr<const Attacks>> level_;
};

}  // namespace orbrail
