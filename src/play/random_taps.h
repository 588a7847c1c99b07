#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "play/script.h"

namespace orbrail {

// A careless player for soaking the whole game headless (--random-taps): before each frame
// it may act through the Input service as a hand would. After a wait of MIN_WAIT to
// MAX_WAIT frames (uniform) it does one of:
// - most often, a tap on one visible, enabled control (uniform among those the snapshot lists
//   as enabled with their centre in the view, but for the ones that end the application, see
//   ENDS_RUN);
// - now and then the back key;
// - now and then a press at a random point of the screen (a shot in a level), released a
//   frame later, away from the controls of ENDS_RUN;
// - rarely, when the wall clock is a set one (--clock), a move of it by one day, so the
//   daily gifts and cool-downs come round.
// In a level it now and then turns patient for MIN_PATIENT to MAX_PATIENT frames: it only
// shoots (presses away from the scene's controls) and taps the controls of dialogs, so the
// level can run to its loss, the revive offer or a win.
// Deterministic: its draws come from its own seed, never from the game's generator, so a
// run's seed reproduces its every tap.
class RandomTaps {
  public:
    static constexpr int MIN_WAIT = 2, MAX_WAIT = 30;  // frames between actions
    // The chance (percent, per action in a level) of a patient spell, and its frames.
    static constexpr int PATIENT_PERCENT = 4, MIN_PATIENT = 1800, MAX_PATIENT = 5400;
    // Controls never pressed: their press ends the run (the quit questions' yes).
    static constexpr const char* ENDS_RUN[] = {"quit.yes", "promote.yes"};

    explicit RandomTaps(std::uint64_t seed);

    // Decides the input for the frame about to run. Call right before each frame.
    void BeforeFrame();

    // Told of every action as a script event, so a recording replays the run (t is left for
    // the caller, who knows the frame's time).
    std::function<void(const ScriptEvent&)> onPlayed;

    int actions() const { return actions_; }

  private:
    std::uint64_t Next();
    // Uniform in [0, n) (n > 0).
    std::uint64_t Below(std::uint64_t n);
    void Play(const ScriptEvent& e);

    std::uint64_t state_;
    int wait_ = 0;                // frames left before the next action
    bool releaseNext_ = false;    // the pointer went down last frame
    bool recordRelease_ = false;  // that press was recorded as one that needs its release
    int actions_ = 0;
    int patientFrames_ = 0;  // frames left of a patient spell
};

}  // namespace orbrail
