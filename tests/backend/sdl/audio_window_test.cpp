#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "art/sound_synth.h"

#include "backend/sdl/sdl_audio.h"
#include "backend/sdl/sdl_window.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace orbrail::sdl {
namespace {

TEST(SdlAudio, PlaysOnADeviceAndFallsBackToSilenceWithoutOne) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        auto audio = SdlAudio::Open();
        ASSERT_NE(audio, nullptr) << SDL_GetError();
        audio->PlayEffect("Match", 0.5f);
        audio->PlayEffect("NoSuchEffect", 0.5f);  // nothing, no failure
        audio->PlayMusic("Main1", 1.0f);
        EXPECT_TRUE(audio->IsMusicPlaying());
        audio->SetMusicMuted(true);
        EXPECT_TRUE(audio->musicMuted());
        EXPECT_TRUE(audio->IsMusicPlaying()) << "muting keeps what would play";
        audio->StopMusic();
        EXPECT_FALSE(audio->IsMusicPlaying());
    }
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(SdlAudio::Open(), nullptr);
    auto fallback = OpenAudioOrSilence();
    EXPECT_NE(dynamic_cast<SilentAudio*>(fallback.get()), nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The device opens on a thread of its own: what was asked before it opened (the music,
// its mute) reaches it once open; with no device the audio stays silent without failing.
TEST(OpeningAudio, GivesTheDeviceWhatWasAskedMeanwhile) {
    const auto openWith = [](const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        auto audio = std::make_unique<OpeningAudio>();
        audio->PlayMusic("Main1", 0.5f);
        audio->SetMusicMuted(true);
        audio->PlayEffect("Match", 1.0f);  // not open yet: not played, no failure
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!audio->Opened() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            audio->Poll();
        }
        return audio;
    };
    {
        auto audio = openWith("dummy");
        ASSERT_TRUE(audio->Opened());
        ASSERT_NE(audio->Device(), nullptr) << SDL_GetError();
        EXPECT_TRUE(audio->Device()->IsMusicPlaying());
        EXPECT_TRUE(audio->Device()->musicMuted());
        audio->StopMusic();
        EXPECT_FALSE(audio->Device()->IsMusicPlaying());
    }
    auto silent = openWith("no-such-driver");
    EXPECT_TRUE(silent->Opened());
    EXPECT_EQ(silent->Device(), nullptr);
    EXPECT_TRUE(silent->IsMusicPlaying());
    EXPECT_TRUE(silent->musicMuted());
    silent->PlayEffect("Match", 1.0f);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

class PauseProbe : public Behaviour {
  public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

// A music loop is made when first asked for and kept in the cache folder; a kept copy cut
// short is made anew; loops never asked for are not made. With kept copies only the loop
// playing is held: one asked for again is read back.
TEST(SdlAudio, MusicLoopsAreMadeOnDemandAndKept) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const TempFolder dir("orbrail-music");
    const auto kept = [&](const char* name) {
        return dir / ("music-v" + std::to_string(art::MUSIC_VERSION) + "-" + name + ".wav");
    };
    {
        std::ofstream cut(kept("Main1"), std::ios::binary);
        cut << "RIFF\x10\x00\x00\x00WAVE";  // says 16 bytes follow, has 4
    }
    const auto startIn = [](SdlAudio& audio, const char* name) {
        audio.PlayMusic(name, 1.0f);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!audio.MusicStarted() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            audio.Poll();
        }
        return audio.MusicStarted();
    };
    const auto playUntilStarted = [&](const char* name) {
        auto audio = SdlAudio::Open(dir);
        return audio != nullptr && startIn(*audio, name);
    };
    ASSERT_TRUE(playUntilStarted("Home"));
    ASSERT_TRUE(playUntilStarted("Main1"));
    EXPECT_TRUE(std::filesystem::exists(kept("Home")));
    EXPECT_GT(std::filesystem::file_size(kept("Main1")), 100000u) << "the cut copy was made anew";
    EXPECT_FALSE(std::filesystem::exists(kept("Main2")));
    ASSERT_TRUE(playUntilStarted("Home"));  // from the kept copy
    {
        auto audio = SdlAudio::Open(dir);
        ASSERT_NE(audio, nullptr);
        for (const char* name : {"Home", "Main1", "Home"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(startIn(*audio, name));
            EXPECT_EQ(audio->LoopsHeld(), 1u);
        }
        audio->StopMusic();
        EXPECT_EQ(audio->LoopsHeld(), 1u) << "a stopped loop stays for its next start";
    }
    // A FIFO in place of a kept loop is passed over and the loop made anew, not waited on.
    MakeFifo(kept("Main2"));
    const bool started = playUntilStarted("Main2");
    if (!started) {  // let a worker that waits on the FIFO see its end
        const int fd = ::open(kept("Main2").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    EXPECT_TRUE(started) << "the worker waited on the FIFO";
    EXPECT_TRUE(std::filesystem::is_regular_file(kept("Main2")));
}

// The game opens its window before it makes the engine the window feeds.
TEST(SdlWindow, OpensBeforeAnyEngineExists) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_FALSE(Engine::HasCurrent());
    std::string error;
    WindowOptions options;
    options.renderer = RendererChoice::Software;
    options.hidden = true;
    EXPECT_NE(SdlWindow::Open(options, error), nullptr) << error;
}

TEST(SdlWindow, FeedsPointerKeysAndPauseFromEvents) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine engine;
    std::string error;
    WindowOptions options;
    options.renderer = RendererChoice::Software;
    options.hidden = true;
    auto window = SdlWindow::Open(options, error);
    ASSERT_NE(window, nullptr) << error;
    // SDL's software renderer says it waits for vsync and does not: the game paces itself.
    EXPECT_FALSE(window->vsync());
    auto* probe = Node::Create("Probe")->AddComponent<PauseProbe>();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    EXPECT_TRUE(window->Handle(e, engine));
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerScreen(), glm::vec2(100, 200));
    e.type = SDL_MOUSEBUTTONUP;
    window->Handle(e, engine);
    EXPECT_TRUE(Input::PointerUp());

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_AC_BACK;
    window->Handle(key, engine);
    EXPECT_TRUE(Input::KeyDown("Escape"));
    key.key.keysym.sym = SDLK_SPACE;
    window->Handle(key, engine);
    EXPECT_TRUE(Input::KeyDown("Space"));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                       SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        focus.window.event = what;
        window->Handle(focus, engine);
    }
    // Losing focus and then minimising is one pause; coming back is one resume.
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(window->Handle(quit, engine));
}

// The window's clicks reach the controls through the same press routing as a script's: a
// panel that pops up under the mouse takes no click that began before it showed, nor one
// within its guard's quarter second.
TEST(SdlWindow, AClickBelongsToWhatWasUnderTheMouseWhenItBegan) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine engine;
    std::string error;
    WindowOptions options;
    options.renderer = RendererChoice::Software;
    options.hidden = true;
    auto window = SdlWindow::Open(options, error);
    ASSERT_NE(window, nullptr) << error;
    Node* panel = Node::Create("Panel");
    panel->AddComponent<PressGuard>();
    int clicks = 0;
    MakeButton(panel, "dialog.yes", "Yes", {0.0f, 0.0f}, {2.0f, 1.0f}, 20)->onClick = [&] {
        ++clicks;
    };
    panel->SetActive(false);
    engine.Run(1);

    const auto mouse = [&](Uint32 type, glm::vec3 world) {
        const glm::vec2 at = Camera::main().WorldToScreen(world);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        window->Handle(e, engine);
    };
    const auto click = [&](glm::vec3 down, glm::vec3 up) {
        mouse(SDL_MOUSEBUTTONDOWN, down);
        engine.Run(1);
        mouse(SDL_MOUSEBUTTONUP, up);
        engine.Run(1);
    };
    const glm::vec3 button{0.0f, 0.0f, 0.0f}, board{3.0f, 3.0f, 0.0f};

    // Held on the board while the panel comes up under it, let go on the button.
    mouse(SDL_MOUSEBUTTONDOWN, board);
    engine.Run(1);
    panel->SetActive(true);
    engine.Run(30);
    mouse(SDL_MOUSEBUTTONUP, button);
    engine.Run(1);
    EXPECT_EQ(clicks, 0) << "a click that began on the board";

    panel->SetActive(false);
    engine.Run(1);
    panel->SetActive(true);
    engine.Run(5);
    click(button, button);
    EXPECT_EQ(clicks, 0) << "a click a twelfth of a second after the panel showed";
    engine.Run(15);
    click(button, button);
    EXPECT_EQ(clicks, 1) << "a click once the panel has shown a quarter second";
}

// The device last used follows the events: a finger marks touch, a key the keyboard, the
// mouse (not SDL's mouse events made from touches) the mouse; its right button swaps.
TEST(SdlWindow, RemembersTheDeviceLastUsed) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine engine;
    std::string error;
    WindowOptions options;
    options.renderer = RendererChoice::Software;
    options.hidden = true;
    auto window = SdlWindow::Open(options, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(Input::LastDevice(), InputDevice::Mouse);

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    window->Handle(finger, engine);
    EXPECT_EQ(Input::LastDevice(), InputDevice::Touch);
    EXPECT_TRUE(Input::PointerDown());
    SDL_Event touchMouse{};
    touchMouse.type = SDL_MOUSEMOTION;
    touchMouse.motion.which = SDL_TOUCH_MOUSEID;
    window->Handle(touchMouse, engine);
    EXPECT_EQ(Input::LastDevice(), InputDevice::Touch) << "SDL's mouse copy of a touch";
    finger.type = SDL_FINGERUP;
    window->Handle(finger, engine);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    window->Handle(key, engine);
    EXPECT_EQ(Input::LastDevice(), InputDevice::Keyboard);

    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    Input::EndFrame();
    window->Handle(right, engine);
    EXPECT_EQ(Input::LastDevice(), InputDevice::Mouse);
    EXPECT_TRUE(Input::SecondaryDown());
    EXPECT_FALSE(Input::PointerDown()) << "the right button does not fire";
    Input::EndFrame();
    EXPECT_FALSE(Input::SecondaryDown());
    EXPECT_EQ(Input::LastDevice(), InputDevice::Mouse) << "kept across frames";
}

TEST(SdlWindow, NamesKeysAsTheInputExpects) {
    EXPECT_EQ(KeyName(SDLK_ESCAPE), "Escape");
    EXPECT_EQ(KeyName(SDLK_AC_BACK), "Escape");
    EXPECT_EQ(KeyName(SDLK_SPACE), "Space");
    EXPECT_EQ(KeyName(SDLK_q), "Q");
    EXPECT_EQ(KeyName(SDLK_F11), "F11");
}

TEST(SdlWindow, ASizeThatDoesNotFitTheScreenShrinksKeepingItsShape) {
    const struct {
        int w, h, boundsW, boundsH, expectW, expectH;
    } cases[] = {
        {540, 960, 1920, 1040, 540, 960},   // fits
        {540, 960, 1366, 688, 387, 688},    // a laptop: the top was off the screen
        {1080, 1920, 800, 1240, 697, 1240}, // too tall and too wide
        {540, 960, 200, 300, 180, 320},     // never below the smallest window
    };
    for (const auto& c : cases) {
        int w = c.w, h = c.h;
        FitToBounds(w, h, c.boundsW, c.boundsH);
        EXPECT_EQ(w, c.expectW) << c.boundsW << "x" << c.boundsH;
        EXPECT_EQ(h, c.expectH) << c.boundsW << "x" << c.boundsH;
    }
}

}  // namespace
}  // namespace orbrail::sdl
