// Allocations per frame in steady state: 600 frames after a warm-up, counted by this
// program's operator new, for a level playing, a paused level, the map and home. Each frame
// is the engine's whole frame with the SDL renderer drawing it in software onto an offscreen
// surface, as a screenshot is drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "allocs/counting_new.h"
#include "app/window_scene.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/sdl_renderer.h"
#include "bot/autoplay.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "progress/c_player_prefs.h"
#include "scenes/app_scenes.h"
#include "support/pointer.h"
#include "ui/c_utils_scene.h"

namespace orbrail {
namespace {

using testing::CountAllocations;

constexpr int WIDTH = 540, HEIGHT = 960;
constexpr int COUNTED_FRAMES = 600;

class FrameAllocs : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;  // the game's saved game, in memory
    sdl::TtfSession ttf;
    std::shared_ptr<sdl::Fonts> fonts = std::make_shared<sdl::Fonts>();
    sdl::Offscreen target{WIDTH, HEIGHT};
    std::optional<Engine> engine;
    sdl::SdlRenderer* renderer = nullptr;
    std::optional<Autoplay> bot;
    bool level = false;

    FrameAllocs() {
        engine.emplace();
        Camera::main().SetViewport(WIDTH, HEIGHT);
        auto made = std::make_unique<sdl::SdlRenderer>(target.renderer(), fonts, target.surface());
        renderer = made.get();
        engine->SetRenderer(std::move(made));
    }
    ~FrameAllocs() override {
        engine.reset();
        if (level) UnloadWindowScene();
    }

    void StartLevel(int number) {
        LevelChoice choice;
        choice.level = number;
        ASSERT_EQ(LoadWindowScene(*engine, choice, 5), "");
        level = true;
    }
    void StartScene(int scene) {
        Random::Seed(3);
        RegisterAppScenes();
        engine->LoadSceneNow(scene);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (bot) bot->BeforeFrame();
            engine->Run(1);
            renderer->TakeChanges();  // as the window's present takes them
        }
    }
    // Allocations per frame over COUNTED_FRAMES frames, printed under `name`.
    double Count(const char* name) {
        CountAllocations counter;
        Frames(COUNTED_FRAMES);
        const double perFrame = static_cast<double>(counter.count()) / COUNTED_FRAMES;
        std::printf("allocations per frame, %s: %.3f\n", name, perFrame);
        return perFrame;
    }
};

// The counter sees the allocations it should, so a zero below means none were made.
TEST_F(FrameAllocs, CounterCountsEveryAllocation) {
    CountAllocations counter;
    auto one = std::make_unique<int>(1);
    auto many = std::make_unique<int[]>(100);
    EXPECT_EQ(counter.count(), 2u);
}

// The chain keeps entering while the level rolls, and each marble that enters (its node,
// components, shading) or leaves allocates; by the 30th second that is a few every hundred
// frames. Anything that allocates every frame makes at least one a frame.
TEST_F(FrameAllocs, LevelRollingWithoutInput) {
    StartLevel(1);
    Frames(1800);
    EXPECT_LT(Count("level 1, rolling"), 0.5);
}

TEST_F(FrameAllocs, LevelPlayedByTheBot) {
    StartLevel(1);
    bot.emplace(5);
    Frames(300);
    // Shots make marbles and effects: a figure, counted and printed, not asserted.
    Count("level 1, the bot playing");
}

TEST_F(FrameAllocs, PausedLevel) {
    StartLevel(1);
    Frames(120);
    ASSERT_TRUE(TapControl([this](int n) { Frames(n); }, "level.pause"));
    // The cannon's marbles turn behind the dialog: long enough for the renderer to have
    // kept every angle step of their pictures.
    Frames(2400);
    EXPECT_EQ(Count("level 1, paused"), 0.0);
}

TEST_F(FrameAllocs, Map) {
    StartScene(CUtils::MAP_SCENE);
    Frames(300);
    EXPECT_EQ(Count("map"), 0.0);
}

TEST_F(FrameAllocs, Home) {
    StartScene(CUtils::HOME_SCENE);
    Frames(300);
    EXPECT_EQ(Count("home"), 0.0);
}

}  // namespace
}  // namespace orbrail
