#pragma once

#include <cstdint>

namespace orbrail {

// One engine's game clock. Written only by its engine (Engine::FrameTicks); read through Time.
struct Clock {
    // Game seconds since the engine started, at the current frame (the same value in every
    // phase of a frame, fixed steps included).
    float time = 0.0f;
    // Seconds of the current frame; inside FixedUpdate it reads fixedDeltaTime.
    float deltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    // Frames begun since the engine started (the first frame is 1).
    std::int64_t frameCount = 0;
    // The exact clock in ticks (Time::TICKS_PER_SECOND).
    std::int64_t ticks = 0;
    // Desired frames per second of a windowed run (the headless run ignores it).
    int targetFrameRate = 60;
};

// The game clock of the current engine, as the rules read it (a fresh engine's values when
// no engine is current).
//
// The clock counts ticks of 1/300000 s, a unit that both the headless frame (1/60 s = 5000
// ticks) and the fixed step (0.02 s = 6000 ticks) divide exactly, so long runs neither drift
// nor skip or repeat fixed steps.
struct Time {
    static constexpr std::int64_t TICKS_PER_SECOND = 300000;
    static constexpr std::int64_t FIXED_STEP_TICKS = 6000;      // 0.02 s, 50 Hz
    static constexpr std::int64_t HEADLESS_FRAME_TICKS = 5000;  // 1/60 s

    static const Clock& clock();
    static float time() { return clock().time; }
    static float deltaTime() { return clock().deltaTime; }
    static float fixedDeltaTime() { return clock().fixedDeltaTime; }
    static std::int64_t frameCount() { return clock().frameCount; }
    static std::int64_t ticks() { return clock().ticks; }
    static int targetFrameRate() { return clock().targetFrameRate; }

    static std::int64_t SecondsToTicks(double seconds);
    static double TicksToSeconds(std::int64_t t) {
        return static_cast<double>(t) / static_cast<double>(TICKS_PER_SECOND);
    }
};

}  // namespace orbrail
