#pragma once

#include "engine/animator.h"
#include "engine/controls.h"
#include "engine/routine.h"
#include "engine/text_renderer.h"
#include "ui/dialog.h"

namespace orbrail {

class Node;

// The level-end dialog (type Complete), in a win form (the stars and the counting score;
// "complete.next", "complete.replay") and a fail form ("complete.retry", the revive for
// REVIVE_PRICE rubies "complete.reviveCoin" and for a video "complete.reviveVideo"). The
// level driver fills numStars, score and isWin before showing it. "complete.map" goes back
// to the map when the game has one. The back key does not close it. A board with nothing
// left to play offers no revive, only the retry.
class CompleteDialog : public Dialog {
  public:
    static constexpr int REVIVE_PRICE = 3;               // rubies
    static constexpr float STARS_DELAY = 0.7f;           // seconds after it shows
    static constexpr float SCORE_DELAY = 0.4f;           // seconds before the count starts
    static constexpr float SCORE_STEP_SECONDS = 0.03f;   // between two counted values
    static constexpr int SCORE_STEPS = 52;               // the count's step is score / 52
    static constexpr float TOAST_SECONDS = 1.5f;

    Handle<Animator> starsAnim, scoreAnim;
    Handle<TextRenderer> scoreText;
    Handle<Node> complete, fail;  // the two forms
    Handle<Button> ReviveCoin, ReviveVideo;
    std::vector<Handle<SpriteRenderer>> stars;  // lit by the star trigger
    int numStars = 0;
    int score = 0;
    bool isWin = false;

    static Node* Build();

    void Show() override;
    void ReviveCoin_();
    void ReviveVideo_();
    // The video-revive button is pressable and drawn white exactly when the ad layer has a
    // rewarded video ready, else greyed out.
    void SetVideobutton();
    void NextClick();
    void RetryClick();
    void MapClick();
    // Puts the level back into play: playing again, the hole count cleared, the chains
    // rolled back for REVIVE_BACKWARD seconds. Refused (false, nothing changes) when the
    // board has nothing left to play: the callers charge only for a revive that happens.
    static constexpr float REVIVE_BACKWARD = 2.6f;
    static bool ReviveGame();
    // Whether the level can be revived: a level driver with marbles left to play.
    static bool CanRevive();

  private:
    Routine StarRoutine();
    Routine ScoreRoutine();
};

}  // namespace orbrail
