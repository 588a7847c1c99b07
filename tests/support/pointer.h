#pragma once

// A player's pointer gestures, for tests that run an engine frame by frame. `frames(n)` runs
// n frames of the engine under test (its current engine is the one whose input is pressed).

#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/input.h"
#include "engine/time.h"

namespace orbrail {

// Presses at the world point `at`, holds it for one frame, releases it there and runs one
// more frame.
template <class RunFrames>
void TapWorld(RunFrames&& frames, glm::vec3 at) {
    Input::SetPointerPosition(Camera::main().WorldToScreen(at));
    Input::PressPointer();
    frames(1);
    Input::ReleasePointer();
    frames(1);
}

// Presses at the world point `at`, holds it for `held` frames, moves to `releaseAt`, releases
// it there and runs one more frame.
template <class RunFrames>
void TapWorld(RunFrames&& frames, glm::vec3 at, glm::vec3 releaseAt, int held = 1) {
    Input::SetPointerPosition(Camera::main().WorldToScreen(at));
    Input::PressPointer();
    frames(held);
    Input::SetPointerPosition(Camera::main().WorldToScreen(releaseAt));
    Input::ReleasePointer();
    frames(1);
}

// Frames a player waits at most for a control to take presses (a dialog's take one a
// quarter second after it shows).
inline constexpr int TAP_WAIT_FRAMES = 60;

// Taps the visible control `name` at its centre, once it takes a press (frames run until
// then, as a player waits for a dialog that has just come up); false (and nothing pressed)
// when no visible control has that name. A control that takes no press within
// TAP_WAIT_FRAMES is tapped all the same.
template <class RunFrames>
bool TapControl(RunFrames&& frames, std::string_view name) {
    const Button* b = FindVisibleButton(name);
    for (int waited = 0;
         b != nullptr && waited < TAP_WAIT_FRAMES &&
         !b->TakesPressAt(Time::frameCount() + 1, Time::ticks() + Time::HEADLESS_FRAME_TICKS);
         ++waited) {
        frames(1);
        b = FindVisibleButton(name);
    }
    if (b == nullptr) return false;
    TapWorld(frames, {RectOf(*b).centre, 0.0f});
    return true;
}

}  // namespace orbrail
