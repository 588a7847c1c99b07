/*
 * Runs the ten-day cycle of sign-in gifts: the panel, its paying out and the signs on the button
 * that opens it. The state is a count of claimed days, held both in AppInitInfo and in the store,
 * and the time of the last claim. Re turns these into check marks and one highlighted day,
 * whichDayLiang (0 for none), and GetAward pays that day's gift. A rewarded video pays 2 rubies
 * beside the cycle, with its own time stamp. Gifts are committed to the store first; shared
 * memory, events and pop-ups follow once that has succeeded.
 */
#include "services/daily_login.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/c_utils_clock.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "progress/pref_catalogue.h"
#include "progress/sign_calendar.h"
#include "services/app_init_info.h"
#include "ui/ad_layer.h"
#include "ui/booster_texts.h"
#include "ui/dialog_controller.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

namespace cal = sign_calendar;

// The sign-in keys are read and written on the store beneath CPlayerPrefs, while the booster
// counts below go through CPlayerPrefs itself.
PrefsStore& SignStore() { return CPlayerPrefs::Current().Store(); }

// The words of a day's gift on its box and its pop-up ("10 rubies", "Bomb + Jokers").
std::string SignGiftWords(const cal::Gift& gift) {
    // Rubies take precedence: a gift that also held boosters would be described by its rubies
    // alone.
    if (gift.rubies > 0) return std::to_string(gift.rubies) + " rubies";
    if (std::all_of(gift.boosters.begin(), gift.boosters.end(), [](bool b) { return b; }))
        return "One of every booster";
    std::string words;
    for (std::size_t id = 0; id < gift.boosters.size(); ++id) {
        if (!gift.boosters[id]) continue;
        words += (words.empty() ? "" : " + ") + BoosterTexts::Name(static_cast<int>(id));
    }
    return words;
}

// The row under the day boxes: Claim alone sits in the middle; with the video button the
// two sit side by side, as far either side of the middle (world units, panel-local).
constexpr float SIGN_ROW_Y = -5.0f;
constexpr float SIGN_PAIR_X = 1.75f;

// Shows or hides the video button and centres the row of what remains.
void SignShowVideo(const Handle<Button>& claim, const Handle<Button>& video, bool shown) {
    // Claim is the one that moves; the video button keeps the x of 1.75 it is built with. Shown,
    // the pair stands at -1.75 and 1.75; hidden, Claim goes to 0.
    if (Button* b = video.get()) b->node()->SetActive(shown);
    if (Button* b = claim.get())
        b->node()->SetLocalPosition({shown ? -SIGN_PAIR_X : 0.0f, SIGN_ROW_Y, 0.0f});
}

}  // namespace

void DailyLoginControll::Awake() {
    Dialog::Awake();
    instance = this;
}

void DailyLoginControll::OnDestroy() {
    // A newer panel may have put itself here in its Awake before this one is destroyed, and its
    // registration must survive.
    if (instance.get() == this) instance.Reset();
}

void DailyLoginControll::Start() {
    Dialog::Start();
    // The callbacks hold a handle and test it at each press; a captured `this` would dangle if a
    // button's callback outlived the panel.
    Handle<DailyLoginControll> self(this);
    if (Button* b = get.get())
        b->onClick = [self] { if (auto* p = self.get()) p->GetAward(); };
    if (Button* b = watchVideo.get())
        b->onClick = [self] { if (auto* p = self.get()) p->WatchVideo(); };
    if (Button* b = close.get())
        b->onClick = [self] { if (auto* p = self.get()) p->Close(); };
    Re();
}

void DailyLoginControll::Show() {
    Dialog::Show();
    SetWatchVideoButton();
    whichDayLiang = 0;
    isClickVideoButon = false;
    Re();
}

void DailyLoginControll::SetDaySprite(int day, std::string_view sprite) {
    // Days count from 1 and the array from 0. Day 0, which stands for no highlighted day, is
    // ignored here, so RecoverBg needs no test of its own.
    if (day < 1 || day > cal::DAYS) return;
    if (SpriteRenderer* s = dayBG[static_cast<std::size_t>(day - 1)].get())
        s->sprite = std::string(sprite);
}

void DailyLoginControll::Re() {
    // A reference to the shared count, so the assignments below change it for the rest of the game
    // too.
    int& signDays = AppInitInfo::SignDays();
    // A stored count outside the cycle (a tampered save) would leave no day claimable ever.
    if (signDays < 0 || signDays > cal::DAYS) {
        Debug::Warning("daily sign-in: " + std::string(AppInitInfo::SIGN_DAYS) + " holds " +
                       std::to_string(signDays) + ", outside 0..10; the cycle starts again");
        signDays = 0;
        SignStore().SetInt(AppInitInfo::SIGN_DAYS, 0);
    }
    if (const auto last = SignStore().GetString(PrefCatalogue::LAST_SIGN_TIME)) {
        const auto moment = cal::ParseDateTime(*last);
        // An unreadable claim time counts as long ago: the next day is offered, nothing lost.
        if (!moment) {
            Debug::Warning("daily sign-in: " + std::string(PrefCatalogue::LAST_SIGN_TIME) +
                           " is not a date and time (\"" + *last + "\"); taken as long ago");
        }
        // 2 is the smallest value that opens the next day, so an unreadable time takes the
        // claimable branches.
        const int days =
            moment ? cal::WholeDays(CUtils::GetCurrentTime() - *moment) : 2;
        // With 4 days claimed, a result of 2 or more checks boxes 1 to 4 and highlights day 5,
        // while a smaller one checks them and highlights none. With all 10 claimed, 2 or more sets
        // the count to 0, and the block at the end offers day 1 again.
        if (days >= 2 && signDays == cal::DAYS) {
            signDays = 0;
            SignStore().SetInt(AppInitInfo::SIGN_DAYS, 0);
        } else if (days >= 2) {
            SetSignState();
            SetWhichDayLiang();
        } else {
            SetSignState();
        }
    } else {
        // Without a claim time the count has nothing to rest on and is taken as 0, in memory only;
        // the store is left alone until a claim.
        signDays = 0;
    }
    // Placed after the branches because a count of 0 can come from several of them: no claim yet,
    // a finished cycle or a count that was out of range. Day 1 is then open whatever the time of
    // the last claim.
    if (signDays == 0) {
        whichDayLiang = 1;
        SetDaySprite(1, cal::HighlightSprite(1));
    }
}

void DailyLoginControll::SetSignState() {
    const int k = AppInitInfo::SignDays();
    if (k < 1) return;
    // Clears the offered day, so a second press of Claim does not find the day just paid. For the
    // same reason SetWhichDayLiang has to run after this method, not before it.
    whichDayLiang = 0;
    for (int day = 1; day <= std::min(k, cal::DAYS); ++day) {
        if (Node* n = daySelect[static_cast<std::size_t>(day - 1)].get()) n->SetActive(true);
    }
}

void DailyLoginControll::SetWhichDayLiang() {
    const int k = AppInitInfo::SignDays();
    // A count of 0 is served by the end of Re, and after the last day there is no next box.
    // Otherwise the next day is offered: 4 claimed gives day 5.
    if (k < 1 || k > cal::DAYS - 1) return;
    whichDayLiang = k + 1;
    SetDaySprite(whichDayLiang, cal::HighlightSprite(whichDayLiang));
}

void DailyLoginControll::RecoverBg() {
    SetDaySprite(whichDayLiang, cal::DefaultSprite(whichDayLiang));
}

Button* DailyLoginControll::Award(std::string_view name) const {
    // AWARDS and awards run in parallel: the name's index is the button's index.
    for (std::size_t i = 0; i < AWARDS.size(); ++i)
        if (AWARDS[i] == name) return awards[i].get();
    return nullptr;
}

void DailyLoginControll::ShowAward(std::string_view name, std::string_view number) {
    Button* popup = Award(name);
    if (popup == nullptr) return;
    // One pop-up at a time, the newest: a claim made while the video bonus's pop-up still
    // showed drew the two gifts' words over each other.
    for (const std::string_view other : AWARDS)
        if (Button* b = Award(other); b != nullptr && b != popup) b->node()->SetActive(false);
    popup->node()->SetActive(true);
    Handle<Button> handle(popup);
    // Set anew at each showing; the press hides the pop-up through a handle, as it may come after
    // the node is gone.
    popup->onClick = [handle] {
        if (Button* b = handle.get()) b->node()->SetActive(false);
    };
    // An empty number leaves the text that is there: the "x1" it was built with, or what an
    // earlier showing wrote.
    if (number.empty()) return;
    if (Node* n = popup->node()->FindChild("number")) {
        if (auto* t = n->GetComponent<TextRenderer>()) t->text = std::string(number);
    }
}

void DailyLoginControll::GetAward() {
    // The day comes from whichDayLiang, not from the stored count, so what is paid is the box the
    // player sees highlighted.
    const cal::Gift* gift = cal::GiftOfDay(whichDayLiang);
    if (gift != nullptr) {
        const int day = whichDayLiang;
        // The day's mark and its gift are one commit: a claim the store refuses leaves the
        // day claimable, with nothing of it given or kept for a later save.
        std::vector<std::string> boosterKeys;
        // The keys the lambda below writes: the two sign-in keys and one for each booster of the
        // gift. A new write there needs its key here as well.
        std::vector<std::string_view> fresh = {PrefCatalogue::LAST_SIGN_TIME,
                                               AppInitInfo::SIGN_DAYS};
        for (std::size_t id = 0; id < gift->boosters.size(); ++id)
            if (gift->boosters[id])
                boosterKeys.push_back(PrefCatalogue::BoosterNumber(static_cast<int>(id)));
        // The views point into the strings of boosterKeys, so they are taken once that vector is
        // complete; a later push_back could move the strings and leave the views dangling.
        for (const std::string& key : boosterKeys)
            fresh.push_back(key);
        // The rubies are credited together with what the lambda writes, and its false refuses the
        // claim. A gift of boosters alone passes here with 0 rubies.
        const bool claimed = CurrencyController::CreditWith(
            gift->rubies,
            [&] {
                if (!SignStore().SetString(PrefCatalogue::LAST_SIGN_TIME,
                                           cal::DateTimeText(CUtils::GetCurrentTime())) ||
                    !SignStore().SetInt(AppInitInfo::SIGN_DAYS, day)) {
                    return false;
                }
                for (std::size_t id = 0; id < gift->boosters.size(); ++id) {
                    if (!gift->boosters[id]) continue;
                    const int booster = static_cast<int>(id);
                    // Held within the int range: a damaged count near the limit must not
                    // overflow.
                    const int count = Corvane::Utils::GetBoosterNumber(booster);
                    if (!CPlayerPrefs::Current().SetInt(PrefCatalogue::BoosterNumber(booster),
                                                        count == INT_MAX ? count : count + 1)) {
                        return false;
                    }
                }
                return true;
            },
            fresh);
        if (!claimed) {
            Toast::ShowMessage("The gift could not be saved: try again later", 1.5f);
            // Leaving here skips RecoverBg and SetSignState: the box stays highlighted and
            // whichDayLiang still names the day, so Claim can be pressed again.
            return;
        }
        // Follows the commit, so that after a refused claim the count in memory still agrees with
        // the store.
        AppInitInfo::SignDays() = day;
        // Raised after the commit, when a listener that reads the booster's count finds the new
        // one. Without a running engine no event is raised.
        for (std::size_t id = 0; id < gift->boosters.size(); ++id) {
            if (gift->boosters[id] && Engine::HasCurrent())
                Corvane::Utils::onBoosterNumberChanged().Raise(static_cast<int>(id));
        }
        ShowAward(gift->popup, gift->number);
    }
    // Must precede SetSignState, which sets whichDayLiang to 0; the other way round, the claimed
    // box would keep its highlight.
    RecoverBg();
    SetSignState();
}

void DailyLoginControll::SetState() {
    SignShowVideo(get, watchVideo, AdLayer::Get().IsRewardedVideoReady());
}

void DailyLoginControll::SetWatchVideoButton() {
    // A click hides the button at once, before the reward has left a time stamp; after that the
    // stored stamp takes over.
    bool hide = isClickVideoButon;
    if (!hide) {
        if (const auto last = SignStore().GetString(PrefCatalogue::LAST_SIGN_WATCH_VIDEO_TIME)) {
            const auto minute = cal::ParseShortTime(*last);
            // An unreadable stamp counts as none: the video is offered when one is ready.
            if (!minute) {
                Debug::Warning(
                    "daily sign-in: " + std::string(PrefCatalogue::LAST_SIGN_WATCH_VIDEO_TIME) +
                    " is not a clock time (\"" + *last + "\"); taken as none");
            }
            // The limit is inclusive: at exactly VIDEO_COOLDOWN_MINUTES the button is still
            // hidden.
            hide = minute && cal::MinutesField(CUtils::GetCurrentTime(), *minute) <=
                                 cal::VIDEO_COOLDOWN_MINUTES;
        }
    }
    if (hide)
        SignShowVideo(get, watchVideo, false);
    else
        SetState();
}

void DailyLoginControll::WatchVideo() {
    isClickVideoButon = true;
    // Set before the video is asked for, because DeliverVideoReward pays nothing without this flag
    // and the callback leads straight to it.
    AppInitInfo::SignWatchVideo() = true;
    // The callback captures nothing: the panel may be closed before the video ends, and
    // DeliverVideoReward looks up whichever one exists then.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool rewarded) {
        if (rewarded) DeliverVideoReward();
    });
    SetWatchVideoButton();
}

bool DailyLoginControll::DeliverVideoReward() {
    // The flag stands for one pending reward and is cleared below, so a repeated call pays nothing
    // and returns false. A result of true says that a reward was pending, not that the store
    // accepted it.
    if (!AppInitInfo::SignWatchVideo()) return false;
    if (DailyLoginControll* panel = instance.get()) {
        panel->GetBricks_100();
    } else {
        PayVideoBonus();
    }
    AppInitInfo::SignWatchVideo() = false;
    return true;
}

// Pays 2 rubies, whatever the name suggests. The pop-up appears after a successful payment;
// PayVideoBonus itself tells the player of a failure.
void DailyLoginControll::GetBricks_100() {
    if (PayVideoBonus()) ShowAward("awardBricks", "x2");
}

bool DailyLoginControll::PayVideoBonus() {
    // The bonus and its time stamp are one commit: a refused one pays nothing and starts no
    // cool-down.
    const bool paid =
        CurrencyController::CreditWith(2,
                                       [] {
                                           return static_cast<bool>(SignStore().SetString(
                                               PrefCatalogue::LAST_SIGN_WATCH_VIDEO_TIME,
                                               cal::ShortTimeText(CUtils::GetCurrentTime())));
                                       },
                                       {PrefCatalogue::LAST_SIGN_WATCH_VIDEO_TIME});
    // Shown for both outcomes and independent of the panel, so a reward that arrives after the
    // panel is closed is still reported.
    Toast::ShowMessage(paid ? "You got 2 free rubies" : "The 2 rubies could not be saved", 1.5f);
    return paid;
}

void SignControll::OnButtonClick() {
    MyButton::OnButtonClick();
    if (DialogController* dialogs = DialogController::instance.get())
        dialogs->ShowDialog(DialogType::DailyGift, DialogShow::REPLACE_CURRENT);
}

void GiftSigns::Refresh() {
    // Reset on every refresh, also one caused by the panel, so the next timed check comes a full
    // CHECK_SECONDS later.
    sinceCheck_ = 0.0f;
    const cal::ClaimState state =
        cal::NextClaim(AppInitInfo::SignDays(), SignStore().GetString(PrefCatalogue::LAST_SIGN_TIME),
                       CUtils::GetCurrentTime());
    // The badge and the countdown exclude each other. The words are emptied when a gift is ready,
    // and the text and its shadow get the same string so that they cannot drift apart.
    ready = state.ready;
    nextWords = ready ? std::string() : cal::NextGiftWords(state.secondsLeft);
    if (Node* b = badge.get()) b->SetActive(ready);
    if (Node* n = next.get()) n->SetActive(!ready);
    for (TextRenderer* t : {nextText.get(), nextShadow.get()})
        if (t != nullptr) t->text = nextWords;
}

void GiftSigns::Update() {
    // A claim changes the state at once; the panel covers the button meanwhile, so its
    // closing is when the signs must be right again.
    const bool panelOpen = DailyLoginControll::instance.get() != nullptr;
    sinceCheck_ += Time::deltaTime();
    // The comparison with the last frame catches the panel's opening as well as its closing;
    // between those the timer alone lets the countdown move on.
    if (sinceCheck_ >= CHECK_SECONDS || panelOpen != panelWasOpen_) Refresh();
    panelWasOpen_ = panelOpen;
}

namespace {
// World units kept clear between a day box's words and its edges, both sides together.
constexpr float SIGN_BOX_MARGIN = 0.3f;
}  // namespace

// Builds the node tree and fills the handles and arrays that the panel's methods work on. The
// check marks and pop-ups start hidden; SetSignState and ShowAward bring them out.
DailyLoginControll* BuildSignPanel() {
    constexpr int order = Dialog::ORDER;
    const DialogFrame frame = MakeDialogFrame("SignPanel", {8.4f, 11.6f}, 5.0f, "Daily gifts");
    Node* panel = frame.root;
    auto* daily = panel->AddComponent<DailyLoginControll>();
    daily->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;

    // Three boxes a row; days 7 and 10 take two places.
    struct Place {
        float x, y, w;
    };
    constexpr float H = 1.95f;
    // Centre x, centre y and width, in day order. Columns lie 2.6 apart for boxes 2.4 wide and
    // rows 2.15 apart for a height of 1.95, which leaves gaps of 0.2. A double box is 2.4 + 0.2 +
    // 2.4 = 5.0 wide and centred between its columns: (-2.6 + 0) / 2 = -1.3 for day 7, (0 + 2.6) /
    // 2 = 1.3 for day 10. If DAYS grew, days without an entry would get zeros: no width, at the
    // middle.
    const Place places[cal::DAYS] = {{-2.6f, 3.0f, 2.4f},  {0.0f, 3.0f, 2.4f},  {2.6f, 3.0f, 2.4f},
                                     {-2.6f, 0.85f, 2.4f}, {0.0f, 0.85f, 2.4f}, {2.6f, 0.85f, 2.4f},
                                     {-1.3f, -1.3f, 5.0f}, {2.6f, -1.3f, 2.4f}, {-2.6f, -3.45f, 2.4f},
                                     {1.3f, -3.45f, 5.0f}};
    for (int day = 1; day <= cal::DAYS; ++day) {
        const Place& p = places[day - 1];
        // Dereferenced without a test, so GiftOfDay has to know every day from 1 to DAYS.
        const cal::Gift& gift = *cal::GiftOfDay(day);
        Node* box = Node::Create("Day" + std::to_string(day), panel);
        box->SetLocalPosition({p.x, p.y, 0.0f});
        auto* bg = box->AddComponent<SpriteRenderer>(std::string(cal::DefaultSprite(day)),
                                                     glm::vec2(p.w, H));
        // The drawing order within the panel: boxes at +2, words and buttons at +3, check marks at
        // +4, pop-ups at +10 and their numbers at +11.
        bg->sortingOrder = order + 2;
        daily->dayBG[static_cast<std::size_t>(day - 1)] = bg;
        Node* name = Node::Create("Name", box);
        name->SetLocalPosition({0.0f, 0.5f, 0.0f});
        name->AddComponent<TextRenderer>("Day " + std::to_string(day), 0.42f)->sortingOrder =
            order + 3;
        Node* what = Node::Create("Gift", box);
        what->SetLocalPosition({0.0f, -0.25f, 0.0f});
        auto* giftText = what->AddComponent<TextRenderer>(SignGiftWords(gift), 0.26f);
        giftText->sortingOrder = order + 3;
        // The longer gifts on a one-place box ("Bomb rain + Bomb") ran over its edges.
        FitTextWidth(*giftText, p.w - SIGN_BOX_MARGIN);
        giftText->color = {1.0f, 1.0f, 1.0f, 0.85f};
        Node* check = Node::Create("Select", box);
        // The lower right corner of the box: for a width of 2.4 the centre is at (0.8, -0.575),
        // and the mark of 0.7 ends 0.05 inside the edges.
        check->SetLocalPosition({p.w / 2.0f - 0.4f, -H / 2.0f + 0.4f, 0.0f});
        check->AddComponent<SpriteRenderer>("Skin/sign_check", glm::vec2(0.7f))->sortingOrder =
            order + 4;
        check->SetActive(false);
        daily->daySelect[static_cast<std::size_t>(day - 1)] = check;
    }
    // Start attaches the actions through these three handles and passes over an empty one, so a
    // button not assigned here would do nothing when pressed.
    daily->get =
        MakeButton(panel, "sign.get", "Claim", {-SIGN_PAIR_X, SIGN_ROW_Y}, {3.1f, 1.0f}, order + 3);
    daily->watchVideo = MakeButton(panel, "sign.video", "Video: 2 rubies",
                                   {SIGN_PAIR_X, SIGN_ROW_Y}, {3.1f, 1.0f}, order + 3, 0.34f);
    daily->close = MakeButton(panel, "sign.close", "X", {3.55f, 5.2f}, {0.9f, 0.9f}, order + 3);

    // The pop-ups, above the boxes; a press anywhere on one hides it.
    for (std::size_t i = 0; i < DailyLoginControll::AWARDS.size(); ++i) {
        const std::string_view name = DailyLoginControll::AWARDS[i];
        // Kept by a pop-up that no day's gift names.
        std::string giftWords = "2 rubies";
        for (int day = 1; day <= cal::DAYS; ++day) {
            const cal::Gift& gift = *cal::GiftOfDay(day);
            // The loop runs on after a match, so the last day that uses the pop-up gives its
            // words. Rubies are named without an amount because ShowAward puts the amount in the
            // number below.
            if (gift.popup == name) giftWords = gift.rubies > 0 ? "Rubies" : SignGiftWords(gift);
        }
        Button* popup = MakeButton(panel, "sign.award." + std::string(name), giftWords,
                                   {0.0f, 0.6f}, {6.4f, 3.2f}, order + 10, 0.42f);
        popup->label->node()->SetLocalPosition({0.0f, 0.5f, 0.0f});
        // ShowAward finds this node by the name "number"; under another name the amount would stay
        // at "x1".
        Node* number = Node::Create("number", popup->node());
        number->SetLocalPosition({0.0f, -0.55f, 0.0f});
        auto* count = number->AddComponent<TextRenderer>("x1", 0.7f);
        count->sortingOrder = order + 11;
        count->color = {1.0f, 0.86f, 0.35f, 1.0f};
        popup->node()->SetActive(false);
        // Stored at the index of its name in AWARDS, which Award relies on.
        daily->awards[i] = popup;
    }
    return daily;
}

void RegisterSignPanelTemplate() {
    const std::string name = std::string("dialog/") + DialogTypeName(DialogType::DailyGift);
    // The test makes a repeated call harmless. The panel is built when the template is run, not
    // when it is registered.
    if (!Templates::Has(name)) Templates::Register(name, [] { return BuildSignPanel()->node(); });
}

}  // namespace orbrail
