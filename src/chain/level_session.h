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
// Only one session may exist at a time (the engine and the chain statics are process-wide).
class LevelSession {
  public:
    LevelSession(const Attacks& attacks, std::uint64_t seed);
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    Engine& engine() { return engine_; }
    // Runs `frames` frames of exactly 1/60 s.
    void Run(int frames = 1) { engine_.Run(frames); }
    // The chain controller of path i; null before the scene is built or past the paths.
    SphereController* path(int i) const;

  private:
    Engine engine_;
};

}  // namespace orbrail
