/*
 * Swaps in a null renderer and silent audio, then steps the engine by a fixed tick count, so frame
 * length never depends on real time.
 */
#include "engine/headless_backend.h"

#include <memory>

#include "engine/audio.h"
#include "engine/renderer.h"
#include "engine/time.h"

namespace orbrail {

HeadlessBackend::HeadlessBackend(Engine& engine) : engine_(engine) {
    engine_.SetRenderer(std::make_unique<NullRenderer>());
    engine_.SetAudio(std::make_unique<SilentAudio>());
}

void HeadlessBackend::Run(int frames, const std::function<void(int frame)>& beforeFrame) {
    for (int i = 1; i <= frames; ++i) {
        if (beforeFrame) beforeFrame(i);
        engine_.FrameTicks(Time::HEADLESS_FRAME_TICKS);
        // Keeps adding up across calls, while i restarts at 1.
        ++framesRun_;
    }
}

}  // namespace orbrail
