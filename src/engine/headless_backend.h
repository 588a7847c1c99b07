#pragma once

#include <functional>

#include "engine/engine.h"

namespace orbrail {

// Runs an engine without window, audio device or GPU: frames of exactly 1/60 s, the null
// renderer and the silent audio. `beforeFrame(n)` (n from 1) may feed Input for frame n.
class HeadlessBackend {
  public:
    explicit HeadlessBackend(Engine& engine);
    void Run(int frames, const std::function<void(int frame)>& beforeFrame = {});
    int framesRun() const { return framesRun_; }

  private:
    Engine& engine_;
    int framesRun_ = 0;
};

}  // namespace orbrail
