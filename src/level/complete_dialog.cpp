/*
 * Builds the dialog that ends a level and runs it for both outcomes. Build lays out one tree with
 * a won half, a lost half and a shared part. Show then picks the half from isWin and starts the
 * star and score animations, so isWin, numStars and score must be set before it. The buttons
 * either leave the scene (next, retry, map) or revive the level in place, for rubies or for a
 * watched video. Both revives end in ReviveGame, which puts the running level back into play,
 * after which the dialog closes.
 */
#include "level/complete_dialog.h"
#include "level/level_hooks.h"

#include <algorithm>
#include <string>

#include "chain/game_state.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "level/level_scene.h"
#include "level/main_controller.h"
#include "progress/currency_controller.h"
#include "progress/c_player_prefs.h"
#include "progress/number_text.h"
#include "ui/ad_layer.h"
#include "ui/c_utils_scene.h"
#include "ui/my_button.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

constexpr glm::vec2 END_PANEL{7.4f, 8.4f};
constexpr glm::vec2 END_BUTTON{2.9f, 0.95f};
constexpr const char* NOT_ENOUGH = "Not enough rubies, please buy more.";

}  // namespace

Node* CompleteDialog::Build() {
    const DialogFrame frame = MakeDialogFrame("CompleteDialog", END_PANEL, 3.05f, "");
    Node* root = frame.root;
    auto* d = root->AddComponent<CompleteDialog>();
    d->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;

    // Stars: three empty ones, lit by the star trigger.
    Node* starsNode = Node::Create("stars", root);
    starsNode->SetLocalPosition({0.0f, 1.45f, 0.0f});
    d->starsAnim = starsNode->AddComponent<Animator>();
    // The stars stand at x -1.45, 0 and 1.45; the middle one is larger and 0.2 higher. They are
    // added from left to right, the order in which StarRoutine lights them.
    for (int i = 0; i < 3; ++i) {
        Node* s = Node::Create("star", starsNode);
        s->SetLocalPosition({static_cast<float>(i - 1) * 1.45f, i == 1 ? 0.2f : 0.0f, 0.0f});
        auto* sprite =
            s->AddComponent<SpriteRenderer>("ui/StarEmpty", glm::vec2(i == 1 ? 1.3f : 1.1f));
        sprite->sortingOrder = ORDER + 2;
        d->stars.emplace_back(sprite);
    }
    Node* scoreNode = DialogText(root, "score", "0", {0.0f, 0.05f}, 0.6f);
    d->scoreText = scoreNode->GetComponent<TextRenderer>();
    d->scoreAnim = scoreNode->AddComponent<Animator>();

    // The won and lost halves use the same heading place and the same button row, so they would
    // overlap if both were active; Show leaves just one on.
    Node* win = Node::Create("complete", root);
    DialogText(win, "heading", "Level complete!", {0.0f, 3.05f}, 0.7f)
        ->GetComponent<TextRenderer>()
        ->color = {1.0f, 0.86f, 0.35f, 1.0f};
    DialogButton<CompleteDialog>(win, "complete.next", "Next", {1.6f, -1.35f}, END_BUTTON,
                                 &CompleteDialog::NextClick);
    Button* replay = MakeButton(win, "complete.replay", "Replay", {-1.6f, -1.35f}, END_BUTTON,
                                ORDER + 3);
    // Replaying a won level asks first; the lost half's Retry reloads at once through RetryClick.
    replay->node()->AddComponent<ButtonReplay>()->showConfirmDialog = true;
    d->complete = win;

    Node* lost = Node::Create("fail", root);
    DialogText(lost, "heading", "Level failed", {0.0f, 3.05f}, 0.7f)
        ->GetComponent<TextRenderer>()
        ->color = {1.0f, 0.55f, 0.5f, 1.0f};
    d->ReviveCoin = DialogButton<CompleteDialog>(
        lost, "complete.reviveCoin", "Revive: " + std::to_string(REVIVE_PRICE) + " rubies",
        {-1.6f, -1.35f}, END_BUTTON, &CompleteDialog::ReviveCoin_);
    d->ReviveVideo = DialogButton<CompleteDialog>(lost, "complete.reviveVideo", "Revive: video",
                                                  {1.6f, -1.35f}, END_BUTTON,
                                                  &CompleteDialog::ReviveVideo_);
    DialogButton<CompleteDialog>(lost, "complete.retry", "Retry", {0.0f, -2.6f}, END_BUTTON,
                                 &CompleteDialog::RetryClick);
    d->fail = lost;
    DialogButton<CompleteDialog>(root, "complete.map", "Map", {0.0f, -3.55f}, END_BUTTON,
                                 &CompleteDialog::MapClick);
    return root;
}

void CompleteDialog::Show() {
    Dialog::Show();
    if (isWin) StartRoutine(StarRoutine());
    StartRoutine(ScoreRoutine());
    if (Node* c = complete.get()) c->SetActive(isWin);
    if (Node* f = fail.get()) f->SetActive(!isWin);
    // The button is looked up by the name Build gave it. With another name there the lookup finds
    // nothing and "Next" is no longer hidden on the last level.
    if (Node* c = complete.get()) {
        // "Next" only where a next level exists.
        if (Node* next = c->FindChild("complete.next")) {
            const MainController* main = MainController::instance.get();
            const auto& hasNext = GameRun::Current().part<LevelHooks>().hasNext;
            // hasNext may be unset, so it is tested before the call; without it, or without a
            // MainController, the button is hidden.
            next->SetActive(main != nullptr && hasNext && hasNext(main->level));
        }
    }
    SetVideobutton();
    // Nothing left on the board: no revive to sell, the retry is the way on.
    const bool revivable = !isWin && CanRevive();
    for (const Handle<Button>& b : {ReviveCoin, ReviveVideo})
        if (const Button* button = b.get()) button->node()->SetActive(revivable);
    // The map, when the game has one (a level played on its own has none).
    if (Node* map = node()->FindChild("complete.map"))
        map->SetActive(Engine::Current().HasScene(CUtils::MAP_SCENE));
}

void CompleteDialog::MapClick() {
    Sound::PlayButton();
    CPlayerPrefs::Current().Save();
    CUtils::LoadScene(CUtils::MAP_SCENE, true);
}

Routine CompleteDialog::StarRoutine() {
    co_await Wait(STARS_DELAY);
    const char* trigger = numStars == 1 ? "one" : numStars == 2 ? "two" : "three";
    // With no stars the trigger chosen above is not used and the pictures stay empty. With
    // numStars 2 the trigger is "two", stars 0 and 1 are lit and star 2 stays empty.
    if (numStars != 0) {
        if (Animator* a = starsAnim.get()) a->SetTrigger(trigger);
        for (std::size_t i = 0; i < stars.size(); ++i)
            if (SpriteRenderer* s = stars[i].get())
                s->sprite = static_cast<int>(i) < numStars ? "ui/Star" : "ui/StarEmpty";
    }
}

Routine CompleteDialog::ScoreRoutine() {
    co_await Wait(SCORE_DELAY);
    // Whole-number division gives 0 for a score below SCORE_STEPS, and the loop would then never
    // end; the step is therefore at least 1.
    const int step = std::max(1, score / SCORE_STEPS);
    int shown = 0;
    while (shown < score) {
        // The last step is cut to land on the exact score: were SCORE_STEPS 2, a score of 7 would
        // count 3, 6, 7. A score of 0 skips the loop and keeps the "0" from Build.
        shown = std::min(score, shown + step);
        if (TextRenderer* t = scoreText.get()) t->text = NumberText::Grouped(shown);
        co_await Wait(SCORE_STEP_SECONDS);
    }
    if (Animator* a = scoreAnim.get()) a->SetTrigger("animate");
}

// Asked when the dialog shows and again before each revive, because the level may have changed or
// gone in between.
bool CompleteDialog::CanRevive() {
    const MainController* main = MainController::instance.get();
    return main != nullptr && !main->NothingLeftToPlay();
}

// Returns false and changes nothing when the level can't go on. Otherwise it lifts the pause, sets
// the level playing with its count of fallen marbles at zero, and moves the chain back by
// REVIVE_BACKWARD.
bool CompleteDialog::ReviveGame() {
    if (!CanRevive()) return false;
    MainController* main = MainController::instance.get();
    GameState::SetPauseGame(false);
    main->status = MainController::Status::Playing;
    main->numBallFallHoles = 0;
    SphereController::Backward(REVIVE_BACKWARD);
    return true;
}

void CompleteDialog::ReviveCoin_() {
    // Checked before the payment, so no rubies are taken for a revive that can't happen.
    if (!CanRevive()) return;
    if (CurrencyController::GetBalance() < REVIVE_PRICE) {
        Toast::ShowMessage(NOT_ENOUGH, TOAST_SECONDS);
        return;
    }
    // The revive comes only after the debit has succeeded; on failure the dialog stays open with
    // the level still lost.
    if (!CurrencyController::DebitBalance(REVIVE_PRICE)) {
        Toast::ShowMessage("The rubies could not be saved.", TOAST_SECONDS);
        return;
    }
    ReviveGame();
    Close();
}

void CompleteDialog::ReviveVideo_() {
    if (!CanRevive()) return;
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, false,
                                     [self = Handle<CompleteDialog>(this)](bool rewarded) {
                                         // ReviveGame needs no dialog, so a reward earned by the
                                         // video still revives the level if the dialog has gone
                                         // meanwhile. The handle serves just to close it.
                                         if (!rewarded || !ReviveGame()) return;
                                         if (CompleteDialog* d = self.get()) d->Close();
                                     });
}

void CompleteDialog::SetVideobutton() {
    Button* b = ReviveVideo.get();
    if (b == nullptr) return;
    // Readiness is read at the moment of the call, and Show makes one each time the dialog opens.
    b->SetInteractable(AdLayer::Get().IsRewardedVideoReady());
}

void CompleteDialog::NextClick() {
    const MainController* main = MainController::instance.get();
    if (main == nullptr) return;
    Sound::PlayButton();
    // OpenLevel returns an error text, empty on success; a failure is shown as a toast.
    if (std::string error = level_scene::OpenLevel(main->level + 1); !error.empty())
        Toast::ShowMessage(error, 3.0f);
}

void CompleteDialog::RetryClick() {
    Sound::PlayButton();
    // Level 0 stands for the level on show, which is prepared again.
    if (std::string error = level_scene::OpenLevel(0); !error.empty())
        Toast::ShowMessage(error, 3.0f);
}

}  // namespace orbrail
