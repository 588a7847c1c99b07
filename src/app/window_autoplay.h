#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "bot/autoplay.h"
#include "engine/object.h"
#include "level/main_controller.h"

union SDL_Event;

namespace orbrail {

class Node;

// The bot in the window (--autoplay): before each frame it plays the level through the
// pointer exactly as in a headless run (Autoplay), shows a small "Autoplay" label while it
// plays, and once a level has ended it presses the end panel's button (Next, else Retry or
// Play again; No thanks on the revive offer) after PANEL_PAUSE seconds, so the campaign
// plays on unattended. The player takes over at any time: a press of the pointer or a key
// stops it; TOGGLE_KEY switches it on and off.
class WindowAutoplay {
  public:
    // What the player did in this frame's events.
    struct PlayerInput {
        bool pressed = false;  // a mouse button or a finger went down
        bool toggle = false;   // the toggle key went down
        bool key = false;      // any other key that plays went down
    };

    // The window events that count: a key that goes down (not a repeat) other than F11 and
    // F2, which change the view and not the play; a mouse button or a finger going down
    // (a mouse press that SDL makes from a touch is counted once, as the finger).
    static void Note(const SDL_Event& event, PlayerInput& input);

    static constexpr std::string_view TOGGLE_KEY = "A";
    // Seconds of game clock an end panel shows before the bot presses its button.
    static constexpr double PANEL_PAUSE = 2.0;
    // The label's words.
    static constexpr std::string_view LABEL = "Autoplay";

    // `seed` seeds the bot as in a headless run; `on`: it plays from the first frame.
    WindowAutoplay(std::uint64_t seed, bool on);

    // Call after the frame's events were handed to Input and before Engine::Frame.
    void BeforeFrame(const PlayerInput& input);

    bool playing() const { return on_; }
    // Shots and swaps of the bot on the level on show.
    int shots() const { return bot_ ? bot_->shots() : 0; }
    int swaps() const { return bot_ ? bot_->swaps() : 0; }

  private:
    void Stop(bool releasePointer);
    void Start();
    void ShowLabel();
    // Presses the end panel's button after the pause; true while a panel is in charge.
    bool HandlePanel();

    std::uint64_t seed_;
    bool on_ = false;
    std::optional<Autoplay> bot_;
    Handle<MainController> level_;  // the level scene the bot was made for
    Handle<Node> label_;
    bool holds_ = false;  // the bot pressed the pointer in the last frame and still holds it
    std::optional<double> panelSince_;  // game clock when the end panel was first seen
    bool pressedPanel_ = false;         // the panel's button was pressed, released next frame
};

}  // namespace orbrail
