#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace orbrail {

// Gives each test a fresh engine: clock, input, camera, scenes, templates, random seed and
// the object table's live objects start clean, so tests never leak into each other.
class EngineTest : public ::testing::Test {
  protected:
    Engine engine;

    void Frames(int n) { engine.Run(n); }
};

}  // namespace orbrail
