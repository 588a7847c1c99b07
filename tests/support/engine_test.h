#pragma once

#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/engine.h"
#include "support/pointer.h"

namespace orbrail {

// Gives each test a fresh engine: clock, input, camera, scenes, templates, random seed and
// the object table's live objects start clean, so tests never leak into each other.
class EngineTest : public ::testing::Test {
  protected:
    Engine engine;

    void Frames(int n) { engine.Run(n); }
    // Runs frames for `s` seconds of game time (60 frames a second).
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Presses the visible control `name` at its centre and releases it a frame later, as a
    // player would; false (and nothing pressed) when no visible control has that name.
    bool Tap(std::string_view name) {
        return TapControl([this](int n) { Frames(n); }, name);
    }
    // The names of the visible controls, in scene order.
    static std::vector<std::string> ControlNames() {
        std::vector<std::string> names;
        for (const Button* b : VisibleButtons())
            names.push_back(b->controlName);
        return names;
    }
};

}  // namespace orbrail
