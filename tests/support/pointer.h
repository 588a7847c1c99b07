#pragma once

// A player's pointer gestures, for tests that run an engine frame by frame. `frames(n)` runs
// n frames of the engine under test (its current engine is the one whose input is pressed).

#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/input.h"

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

// Taps the visible control `name` at its centre; false (and nothing pressed) when no
// visible control has that name.
template <class RunFrames>
bool TapControl(RunFrames&& frames, std::string_view name) {
    const Button* b = FindVisibleButton(name);
    if (b == nullptr) return false;
    TapWorld(frames, {RectOf(*b).centre, 0.0f});
    return true;
}

}  // namespace orbrail
