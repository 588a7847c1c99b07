#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbrail {

class MainController;

// Watches a level while it plays for the faults a player feels, after every frame:
// - a play state other than Normal held for more than MAX_STATE_SECONDS (the cannon stays
//   silent meanwhile);
// - a chain marble with a negative speed (it slides backwards off its track; a roll-back
//   runs with a positive speed and direction -1);
// - two linked marbles more than SPACING_TOLERANCE off their 0.52 spacing along the path
//   for more than one frame (a torn or crushed chain);
// - a segment rolling towards the entrance (a head with direction -1 and a speed) for more
//   than MAX_STRAY_ROLL_SECONDS with neither Reversing nor Backwarding present: a roll-back
//   or backward motion whose end was lost, which no held state would show.
// Only while the level is playing and not paused. And in every scene, paused or not:
// - the buttons of two dialogs pressable in one frame (PressableDialogs), reported once per
//   set of dialogs, with the first frame it was seen; when one of them is closing (its hide
//   clip, as when the pause replaces the shop) only once that lasts over MAX_CLOSING_FRAMES;
// - a control of the scene (one in no dialog) pressable while a shown dialog's button is,
//   reported once per dialog and control;
// - a control pressable while the screen darkens for a scene change (its press would act
//   on the scene being left), reported once per control;
// - a negative ruby balance.
// Each kind of fault is reported once per marble pair, state or set of dialogs, at the frame
// it was first seen, so a play's report stays short.
class PlayCheck {
  public:
    static constexpr double MAX_STATE_SECONDS = 10.0;
    static constexpr float SPACING = 0.52f;
    static constexpr float SPACING_TOLERANCE = 0.1f;
    static constexpr double MAX_STRAY_ROLL_SECONDS = 1.0;
    // How long (frames) a closing dialog may stay pressable beside another one: its hide
    // clip, with room to spare.
    static constexpr int MAX_CLOSING_FRAMES = 60;

    // Looks at the live level after a frame.
    void AfterFrame();
    // What was found, one line each ("Reversing held from 20.9 s to 31.0 s", ...).
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    void Fault(const std::string& what);
    void CheckBalance();
    void CheckPressesDuringChange();
    void CheckUncoveredControls();
    void CheckOverlappingDialogs();
    std::array<bool, 6> CheckHeldStates(bool playing);
    void CheckMarbles(const MainController& main, const std::array<bool, 6>& present);

    std::vector<std::string> faults_;
    // Since when (game seconds) each play state has been present without a break; < 0 when
    // it is not, and whether its hold was reported.
    std::array<double, 6> heldSince_{-1, -1, -1, -1, -1, -1};
    std::array<bool, 6> reported_{};
    // Linked pairs (follower serial) off their spacing last frame.
    std::map<std::uint64_t, int> offSpacing_;
    // The sets of dialogs ("Shop+Revive") found pressable together so far.
    std::set<std::string> overlapsReported_;
    int overlapFrames_ = 0;  // frames in a row with two dialogs pressable
    // "Dialog/control": a scene control found pressable beside a dialog's buttons.
    std::set<std::string> uncoveredReported_;
    bool balanceReported_ = false;
    std::set<std::string> duringChangeReported_;  // controls pressable during a fade-out
    bool negativeReported_ = false;
    // Since when (game seconds) some head has rolled towards the entrance with neither
    // Reversing nor Backwarding present; < 0 when none does. Reported once per watch.
    double strayRollSince_ = -1.0;
    bool strayRollReported_ = false;
    int spacingReports_ = 0;
};

class Button;
class Node;
// The node of the dialog a button belongs to (the nearest one above it with a dialog
// behaviour or the revive offer); null for a control of the scene itself.
const Node* DialogNodeOf(const Button& button);

// The names of the dialogs whose buttons can be pressed now, in scene order: a button listed
// as visible and enabled belongs to the dialog behaviour nearest above it (the dialog
// stack's dialogs by type name, with " (closing)" after one that was closed and plays its
// hide clip, the level's revive offer as "Revive"), one entry per dialog (two of one type
// are named twice). More than one means a press could reach two dialogs.
std::vector<std::string> PressableDialogs();

}  // namespace orbrail
