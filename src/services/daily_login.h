#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "ui/dialog.h"
#include "ui/my_button.h"

namespace orbrail {

class Button;
class SpriteRenderer;
class TextRenderer;

// The daily sign-in panel, a dialog of the map (DialogType::DailyGift): ten day boxes, one gift
// per claim once two whole days have passed since the previous claim (the first claim at
// once), the cycle starting again after day 10, and a rewarded video worth 2 rubies with its
// own short cool-down. Stored plainly in the platform store: "mabo_sign_days" (days claimed,
// 0..10, also AppInitInfo::SignDays()), "LastSignTime" (the claim's moment as date-time text)
// and "LastSignWatchVideoTime" (the clock time of the last video bonus, "HH:MM").
//
// As a dialog it has the dimming, the banner and the back key of the others, and the quit
// dialog does not open over it; it is made anew each time it opens and goes when it closes.
class DailyLoginControll : public Dialog {
  public:
    static inline Instance<DailyLoginControll> instance;

    // The nine pop-ups by name; each is a button whose child "number" has a text.
    static constexpr std::array<std::string_view, 9> AWARDS = {
        "awardBricks", "awardMeteor",  "awardCommon",       "awardBomb",     "awardBack",
        "awardBrush_Common", "awardBack_Bomb", "awardBrush", "awardAll"};

    Handle<Button> close, get, watchVideo;
    std::array<Handle<SpriteRenderer>, 10> dayBG;  // day 1 at [0]
    std::array<Handle<Node>, 10> daySelect;        // the check marks
    std::array<Handle<Button>, 9> awards;          // in the order of AWARDS

    // The day whose gift can be claimed now (1..10), 0 for none.
    int whichDayLiang = 0;
    // The video button was pressed since the panel was last shown.
    bool isClickVideoButon = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows the panel and works out what it offers (each time it is shown).
    void Show() override;
    // The claim (the get button): the day's mark and its gift committed together; when the
    // store refuses, nothing is given, a toast says so and the day stays claimable.
    void GetAward();
    // The video button: asks the advertising layer for a rewarded video.
    void WatchVideo();
    // The video bonus with its pop-up: PayVideoBonus and, when paid, "awardBricks" with "x2".
    void GetBricks_100();
    // The video bonus itself: 2 rubies and the cool-down stamp committed together, and a
    // toast that says whether they were; returns whether they were.
    static bool PayVideoBonus();

    // The advertising layer's delivery of a paid rewarded video: when the sign-in panel
    // started a video (AppInitInfo::SignWatchVideo()), pays its bonus (on the panel when it is
    // open; without its pop-up when it has closed, so a video watched to the end always
    // pays), clears the flag and returns true; otherwise returns false and the reward is the
    // caller's to pay.
    static bool DeliverVideoReward();

    // The pop-up by name; null when absent.
    Button* Award(std::string_view name) const;

  private:
    void Re();
    void SetSignState();
    void SetWhichDayLiang();
    void RecoverBg();
    void SetWatchVideoButton();
    void SetState();
    void ShowAward(std::string_view name, std::string_view number);
    void SetDaySprite(int day, std::string_view sprite);
};

// The map's gift button: opens the sign-in panel (REPLACE_CURRENT, as the map's shop).
class SignControll : public MyButton {
  public:
    void OnButtonClick() override;
};

// The gift button's signs, kept by the rules of the panel itself: the badge (a red dot) shows
// while a gift can be claimed, and otherwise the line `next` says when the next one comes
// ("Next gift in 5 h"). Checked once a second of game time and whenever the panel's state
// may have changed (at the start, when the panel opens or closes).
class GiftSigns : public Behaviour {
  public:
    static inline Instance<GiftSigns> instance;
    static constexpr float CHECK_SECONDS = 1.0f;

    Handle<Node> badge;  // shown while ready
    Handle<Node> next;   // the line's node (with its shadow), shown while not ready
    Handle<TextRenderer> nextText, nextShadow;

    bool ready = false;     // a claim is possible now (as last checked)
    std::string nextWords;  // the line's words while not ready, else empty

    void Awake() override { instance = this; }
    void Start() override { Refresh(); }
    void OnDestroy() override {
        if (instance.get() == this) instance.Reset();
    }
    void Update() override;
    void Refresh();

  private:
    float sinceCheck_ = 0.0f;
    bool panelWasOpen_ = false;
};

// The sign-in panel, not yet shown (its root inactive): controls "sign.get", "sign.video",
// "sign.close" and the pop-ups "sign.award.<name>".
DailyLoginControll* BuildSignPanel();
// Registers it as the template of DialogType::DailyGift ("dialog/DailyGift") unless it is.
void RegisterSignPanelTemplate();

}  // namespace orbrail
