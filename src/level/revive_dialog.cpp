#include "level/revive_dialog.h"

#include <string>

#include "chain/game_state.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "level/complete_dialog.h"
#include "level/main_controller.h"
#include "progress/currency_controller.h"
#include "ui/ad_layer.h"
#include "ui/dialog.h"
#include "ui/dialog_overlay.h"
#include "ui/sound.h"
#include "ui/timer.h"
#include "ui/toast.h"

namespace orbrail {

namespace {
constexpr glm::vec2 REVIVE_PANEL{7.0f, 6.6f};
constexpr glm::vec2 REVIVE_BUTTON{4.6f, 0.95f};
}  // namespace

Node* ReviveDialog::Build() {
    Node* root = Node::Create("ReviveDialog");
    root->SetPosition({0.0f, 0.4f, -3.0f});
    root->SetActive(false);
    // The offer pops up over a board the player may be clicking at.
    root->AddComponent<PressGuard>();
    MakeDimOverlay(root, DialogOverlay::ORDER);
    Node* panel = Node::Create("panel", root);
    panel->AddComponent<SpriteRenderer>("ui/Panel", REVIVE_PANEL)->sortingOrder = Dialog::ORDER;
    panel->AddComponent<Control>(REVIVE_PANEL)->order = Dialog::ORDER;
    DialogText(root, "title", "Out of room!", {0.0f, 2.5f}, 0.72f)
        ->GetComponent<TextRenderer>()
        ->color = {1.0f, 0.86f, 0.35f, 1.0f};
    DialogText(root, "question", "Revive and clear the way?", {0.0f, 1.7f}, 0.4f);
    Node* number = DialogText(root, "bumber", std::to_string(COUNTDOWN), {0.0f, 0.75f}, 0.9f);
    auto* revive = root->AddComponent<ReviveDialog>();
    revive->bumber = number->GetComponent<TextRenderer>();
    revive->dialog = root;
    const auto bind = [root](Button* b, void (ReviveDialog::*action)()) {
        FitLabel(*b);
        b->onClick = [h = root->handle(), action] {
            if (Node* n = h.get())
                if (auto* r = n->GetComponent<ReviveDialog>()) (r->*action)();
        };
        return b;
    };
    revive->Revive_coin =
        bind(MakeButton(root, "revive.coin", "Revive: " + std::to_string(PRICE) + " rubies",
                        {0.0f, -0.45f}, REVIVE_BUTTON, Dialog::ORDER + 3),
             &ReviveDialog::ReviveCoin___)
            ->node();
    revive->Revive_video = bind(MakeButton(root, "revive.video", "Revive: watch a video",
                                           {0.0f, -0.45f}, REVIVE_BUTTON, Dialog::ORDER + 3),
                                &ReviveDialog::ReviveVideo___)
                               ->node();
    bind(MakeButton(root, "revive.decline", "No thanks", {0.0f, -1.75f}, REVIVE_BUTTON,
                    Dialog::ORDER + 3),
         &ReviveDialog::Close);
    return root;
}

// A missing panel counts as hidden, which also makes Close do nothing.
bool ReviveDialog::IsShown() const {
    const Node* d = dialog.get();
    return d != nullptr && d->activeSelf();
}

void ReviveDialog::Start() {
    StartRoutine(Countdown());
    // Asked once, when the offer starts: a video that becomes ready later does not replace the
    // ruby button.
    const bool video = AdLayer::Get().IsReviveVideoReady();
    if (Node* v = Revive_video.get()) v->SetActive(video);
    if (Node* c = Revive_coin.get()) c->SetActive(!video);
    // A routine of this panel: hiding the panel (a revive) ends it with the countdown.
    Timer::Schedule(this, PAUSE_DELAY, [] { GameState::SetPauseGame(true); });
}

// Shows 6, 5, 4, 3, 2, 1 for a second each, then 0 and closes, so the offer lasts about 6 seconds
// plus the time a full-screen ad is up.
Routine ReviveDialog::Countdown() {
    for (int n = COUNTDOWN; n >= 1; --n) {
        if (TextRenderer* t = bumber.get()) t->text = std::to_string(n);
        co_await Wait(1.0f);
        // A video watched for the revive holds the countdown, or the offer would run out
        // under it and the fail form show before the video could pay.
        while (AdLayer::Get().IsShowingFullScreen()) co_await NextFrame();
    }
    if (TextRenderer* t = bumber.get()) t->text = "0";
    Close();
}

void ReviveDialog::Update() {
    if (*closeDialog) {
        *closeDialog = false;
        HidePanel();
        return;
    }
    // The marbles still rolling in before the hold may empty the board: nothing to revive.
    if (!CompleteDialog::CanRevive()) Close();
}

void ReviveDialog::HidePanel() {
    if (Node* d = dialog.get()) d->SetActive(false);
}

void ReviveDialog::ReviveCoin___() {
    if (!CompleteDialog::CanRevive()) {
        Close();
        return;
    }
    if (CurrencyController::GetBalance() < PRICE) {
        Toast::ShowMessage("Not enough rubies, please buy more.", TOAST_SECONDS);
        return;
    }
    if (!CurrencyController::DebitBalance(PRICE)) {
        Toast::ShowMessage("The rubies could not be saved.", TOAST_SECONDS);
        return;
    }
    CompleteDialog::ReviveGame();
    HidePanel();
}

void ReviveDialog::ReviveVideo___() {
    if (!CompleteDialog::CanRevive()) {
        Close();
        return;
    }
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, true, [](bool rewarded) {
        // Refused, the offer stays and its next frame ends it (Update).
        if (rewarded && CompleteDialog::ReviveGame()) *closeDialog = true;
    });
}

void ReviveDialog::Close() {
    if (!IsShown()) return;
    HidePanel();
    // The board stays held behind the fail form (MainController::ShowDg) until a revive.
    if (MainController* main = MainController::instance.get()) main->ShowDg();
    Sound::Play(Sound::Others::Fail, Sound::EFFECT_VOLUME);
}

}  // namespace orbrail
