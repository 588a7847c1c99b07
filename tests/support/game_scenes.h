#pragma once

// The whole game without a window: its home, map and level scenes on an engine of the test's,
// driven by clicking their named controls. The fixture that derives from it gives the saved
// game its store (in memory, as a rule) and sets up what else its runs need.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "scenes/app_scenes.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "progress/c_player_prefs.h"
#include "ui/c_utils_scene.h"

namespace orbrail {

class GameScenesTest : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;  // the test's saved game, kept across engines (so it outlives them)

    // A fresh start of the game on `scene`: a new engine, the random seed 3, the game's scenes
    // registered, and the scene's first two frames.
    void Start(int scene = CUtils::HOME_SCENE) {
        engine.reset();
        engine = std::make_unique<Engine>();
        Random::Seed(3);
        RegisterAppScenes();
        engine->LoadSceneNow(scene);
        Frames(2);
    }
    void Frames(int n) { engine->Run(n); }
    // Runs frames for `s` seconds of game time.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Clicks a visible control and runs a second, so that a faded scene change runs to its end.
    void Click(const std::string& name) {
        Button* b = FindVisibleButton(name);
        ASSERT_NE(b, nullptr) << name;
        b->Click();
        Seconds(1.0f);
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace orbrail
