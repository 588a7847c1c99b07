#pragma once

#include "engine/controls.h"
#include "engine/engine_local.h"
#include "engine/routine.h"
#include "engine/text_renderer.h"

namespace orbrail {

class Node;

// The revive offer on the first loss of a level (the level driver's ReviveDialog node,
// which this behaviour sits on): a COUNTDOWN-second countdown, the revive for PRICE rubies
// ("revive.coin", or "revive.video" when the ad layer has a revive video ready) and "No
// thanks" ("revive.decline", which ends the offer at once). When the countdown ends the
// offer closes and the fail form of the completion dialog shows, which keeps the game held.
// The game is held from 0.5 s after the offer shows; hiding the node ends the countdown and
// that task. A board that has nothing left to play (it emptied as the level was lost) ends
// the offer at once, unsold.
class ReviveDialog : public Behaviour {
  public:
    static constexpr int COUNTDOWN = 6;  // seconds
    static constexpr int PRICE = 5;      // rubies
    static constexpr float PAUSE_DELAY = 0.5f;
    static constexpr float TOAST_SECONDS = 1.5f;

    // Set by the ad layer when a revive video was rewarded: the panel hides next frame.
    // The engine's own: a level in another engine has its own dialog.
    static inline EngineLocal<bool> closeDialog;

    Handle<TextRenderer> bumber;   // the countdown
    Handle<Node> dialog;           // the panel (this behaviour's node)
    Handle<Node> Revive_coin, Revive_video;

    // The offer's node tree under `parent`, hidden.
    static Node* Build();

    void Start() override;
    void Update() override;
    void ReviveCoin___();
    void ReviveVideo___();
    // The offer ends unused: the fail form of the completion dialog (the game stays held
    // behind it), with the fail sound.
    void Close();
    bool IsShown() const;

  private:
    Routine Countdown();
    void HidePanel();
};

}  // namespace orbrail
