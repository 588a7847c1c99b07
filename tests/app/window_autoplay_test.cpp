#include <SDL.h>

#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "app/window_autoplay.h"
#include "app/window_scene.h"
#include "chain/game_state.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "level/ball_shooter.h"
#include "level/level_scene.h"
#include "level/main_controller.h"
#include "play/snapshot.h"
#include "progress/c_player_prefs.h"
#include "ui/dialog_controller.h"

namespace orbrail {
namespace {

using PlayerInput = WindowAutoplay::PlayerInput;

SDL_Event KeyDownEvent(SDL_Keycode key, int repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

SDL_Event MouseEvent(Uint32 type, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

TEST(WindowAutoplayEvents, ToggleTakeOverAndIgnoredEvents) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    struct Case {
        const char* what;
        SDL_Event event;
        bool pressed, toggle, key;
    };
    const Case cases[] = {
        {"A toggles", KeyDownEvent(SDLK_a), false, true, false},
        {"Escape takes over", KeyDownEvent(SDLK_ESCAPE), false, false, true},
        {"Space takes over", KeyDownEvent(SDLK_SPACE), false, false, true},
        {"a held key repeats nothing", KeyDownEvent(SDLK_ESCAPE, 1), false, false, false},
        {"F11 only changes the view", KeyDownEvent(SDLK_F11), false, false, false},
        {"F2 only changes the view", KeyDownEvent(SDLK_F2), false, false, false},
        {"a modifier alone", KeyDownEvent(SDLK_LALT), false, false, false},
        {"a mouse press", MouseEvent(SDL_MOUSEBUTTONDOWN), true, false, false},
        {"a finger", finger, true, false, false},
        {"the mouse press made from a finger", MouseEvent(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID),
         false, false, false},
        {"a release", MouseEvent(SDL_MOUSEBUTTONUP), false, false, false},
        {"a mouse move", motion, false, false, false},
    };
    for (const Case& c : cases) {
        PlayerInput input;
        WindowAutoplay::Note(c.event, input);
        EXPECT_EQ(input.pressed, c.pressed) << c.what;
        EXPECT_EQ(input.toggle, c.toggle) << c.what;
        EXPECT_EQ(input.key, c.key) << c.what;
    }
}

// Level 1 as the window plays it, with the bot, on a save in memory. The engine is made
// by Open, after anything else a test runs on an engine of its own.
class WindowBot : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;  // the test's saved game

    static constexpr std::uint64_t SEED = 7;
    std::optional<Engine> engine;
    std::optional<WindowAutoplay> bot;

    void Open(bool on) {
        CPlayerPrefs::Current().SetStore(nullptr);
        engine.emplace();
        LevelChoice choice;
        choice.level = 1;
        ASSERT_EQ(LoadWindowScene(*engine, choice, SEED), "");
        bot.emplace(SEED, on);
    }
    void TearDown() override {
        UnloadWindowScene();
        bot.reset();
        engine.reset();
        CPlayerPrefs::Current().SetStore(nullptr);
    }
    // Frames of 1/60 s as the window runs them: the player's input, the bot, the frame.
    void Play(int frames, PlayerInput input = {}) {
        for (int i = 0; i < frames; ++i) {
            bot->BeforeFrame(i == 0 ? input : PlayerInput{});
            engine->Run(1);
        }
    }
    static MainController& Main() { return *MainController::instance.get(); }
    static bool Has(const char* control) { return FindVisibleButton(control) != nullptr; }
    static bool CompleteShows() {
        const DialogController* d = DialogController::instance.get();
        return d != nullptr && d->IsDialogShowing(DialogType::Complete);
    }
    static bool LabelShows() {
        for (TextRenderer* t : Engine::Current().FindObjectsOfType<TextRenderer>())
            if (t->text == WindowAutoplay::LABEL) return t->visible;
        return false;
    }
    // Runs until `done` holds, at most `limit` frames; returns the frames run.
    template <class F>
    int PlayUntil(F done, int limit) {
        int n = 0;
        while (!done() && n < limit) {
            Play(1);
            ++n;
        }
        return n;
    }
};

// With 1/60 s frames the window's bot plays the very game of a headless run with the seed.
TEST_F(WindowBot, PlaysTheHeadlessGameOfItsSeedToTheEnd) {
    HeadlessRunOptions o;
    o.level = 1;
    o.seed = SEED;
    o.frames = 60 * 60 * 5;
    o.untilEnd = true;
    o.autoplay = true;
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadlessLevel(o, out, err), 0) << err.str();
    const nlohmann::json headless = nlohmann::json::parse(out.str());
    ASSERT_EQ(headless["result"], "won") << headless.dump();
    const int frames = headless["frames"].get<int>();

    Open(true);
    Play(frames);
    EXPECT_GT(bot->shots(), 10);
    EXPECT_EQ(Main().status, MainController::Status::Completed);
    EXPECT_TRUE(Main().isWin);
    EXPECT_EQ(StateHash(StateText(Snapshot(frames))), headless["hash"]);
    EXPECT_TRUE(LabelShows());
}

TEST_F(WindowBot, APressOrAKeyTakesOverAndTheToggleGivesItBack) {
    Open(true);
    PlayUntil([&] { return bot->shots() >= 2; }, 60 * 20);
    ASSERT_GE(bot->shots(), 2);

    // A key in the frame after the bot pressed lets its press go: the cannon stops firing.
    PlayUntil([] { return Input::PointerHeld(); }, 60 * 5);
    ASSERT_TRUE(Input::PointerHeld());
    Play(1, {.key = true});
    EXPECT_FALSE(bot->playing());
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_FALSE(LabelShows());
    const int shots = bot->shots();
    Play(120);
    EXPECT_EQ(bot->shots(), shots);

    Play(1, {.toggle = true});
    EXPECT_TRUE(bot->playing());
    EXPECT_TRUE(LabelShows());
    PlayUntil([&] { return bot->shots() > 0 && Input::PointerHeld(); }, 60 * 5);
    EXPECT_GT(bot->shots(), 0);

    // The player's own press stops the bot and keeps the pointer the player's.
    Input::SetPointerPosition({10.0f, 10.0f});
    Input::PressPointer();
    Play(1, {.pressed = true});
    EXPECT_FALSE(bot->playing());
    Play(60);
    EXPECT_TRUE(Input::PointerHeld());
}

// The end panels are pressed after the pause through the pointer, as a player would:
// a loss declines the revive, then retries; a win goes on to the next level.
TEST_F(WindowBot, PressesTheEndPanelsAfterAPause) {
    Open(true);
    Play(2);
    for (int i = 0; i < MainController::MAX_FALLEN; ++i)
        Main().IncreaseFallingHole();
    Play(1);
    ASSERT_TRUE(Has("revive.decline"));
    const float shownAt = Time::time();
    const int toComplete = PlayUntil([&] { return CompleteShows(); }, 60 * 5);
    EXPECT_GE(Time::time() - shownAt, WindowAutoplay::PANEL_PAUSE);
    EXPECT_LT(toComplete, 60 * 3);
    const Handle<MainController> failed = MainController::instance;
    PlayUntil([&] { return !failed; }, 60 * 5);
    Play(2);
    ASSERT_TRUE(MainController::instance);
    EXPECT_EQ(Main().level, 1);
    EXPECT_EQ(Main().status, MainController::Status::Playing);
    EXPECT_TRUE(LabelShows());

    Main().isWin = true;
    Main().OnComplete();
    Play(1);
    ASSERT_TRUE(CompleteShows());
    const Handle<MainController> won = MainController::instance;
    PlayUntil([&] { return !won; }, 60 * 5);
    Play(2);
    ASSERT_TRUE(MainController::instance);
    EXPECT_EQ(Main().level, 2);
    // The bot plays the new level on.
    PlayUntil([&] { return bot->shots() > 0; }, 60 * 20);
    EXPECT_GT(bot->shots(), 0);
}

// The label keeps clear of everything a player reads or presses in a level: the booster
// row filling the bottom edge, the pause button, the score with its bar.
TEST_F(WindowBot, TheLabelCoversNoControlNorTheScore) {
    Open(true);
    Play(2);
    const TextRenderer* label = nullptr;
    for (TextRenderer* t : Engine::Current().FindObjectsOfType<TextRenderer>())
        if (t->text == WindowAutoplay::LABEL) label = t;
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->alignment, TextRenderer::Alignment::Left);
    const glm::vec3 at = label->node()->position();
    const ControlRect box{{at.x + label->PreferredWidth() / 2.0f, at.y},
                          {label->PreferredWidth(), label->fontSize}};
    const auto apart = [](const ControlRect& a, const ControlRect& b) {
        const glm::vec2 gap = glm::abs(a.centre - b.centre) - (a.size + b.size) / 2.0f;
        return gap.x > 0.0f || gap.y > 0.0f;
    };
    // Inside the 9 x 16 view.
    EXPECT_GE(box.centre.x - box.size.x / 2.0f, -4.5f);
    EXPECT_GE(box.centre.y - box.size.y / 2.0f, -8.0f);
    int boosters = 0;
    for (const Button* b : VisibleButtons()) {
        boosters += b->controlName.rfind("booster.", 0) == 0 ? 1 : 0;
        EXPECT_TRUE(apart(box, RectOf(*b))) << b->controlName;
    }
    EXPECT_EQ(boosters, 5);
    // The score as wide as seven digits, centred on its place, and the bar under it.
    const float digits = TextRenderer::EstimateWidth("8888888", 0.6f);
    EXPECT_TRUE(apart(box, {{level_scene::SCORE_X, level_scene::SCORE_Y}, {digits, 0.6f}}));
    EXPECT_TRUE(apart(box, {{0.0f, level_scene::BAR_Y}, {level_scene::BAR_WIDTH, 0.4f}}));
}

// A press on an on-screen control works the control instead of firing: the bot does not
// aim through one (here one over the whole board and past it, where marbles come in).
TEST_F(WindowBot, DoesNotAimThroughAControl) {
    Open(true);
    Node::Create("Cover")->AddComponent<Control>(glm::vec2(30.0f, 30.0f));
    Play(60 * 8);
    EXPECT_EQ(bot->shots(), 0);
}

// The pause button takes the press: the pause panel opens and the cannon does not fire.
TEST_F(WindowBot, ThePauseButtonPausesWithoutFiring) {
    Open(false);
    PlayUntil([] { return BallShooter::instance && BallShooter::instance->slots[0].sphere; },
              60 * 10);
    ASSERT_TRUE(BallShooter::instance->slots[0].sphere);
    Node* button = nullptr;
    for (Node* root : Engine::Current().roots())
        if (root->name == "PauseButton") button = root;
    ASSERT_NE(button, nullptr);
    Input::SetPointerPosition(Camera::main().WorldToScreen(button->position()));
    Input::PressPointer();
    Play(1);
    EXPECT_EQ(GameState::states(), std::vector<GameState::State>{GameState::State::Normal});
    Input::ReleasePointer();
    Play(2);
    EXPECT_TRUE(DialogController::instance->IsDialogShowing(DialogType::Pause));
    EXPECT_EQ(GameState::states(), std::vector<GameState::State>{GameState::State::Normal});
}

}  // namespace
}  // namespace orbrail
