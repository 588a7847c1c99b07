/*
 * Drives the dialog controller, the toasts and the ruby job hub inside a running engine, by frames
 * and simulated presses. The dialog tests open dialogs under different show policies, then step
 * past the show and hide clips or stop inside them, because what is current, visible and pressable
 * differs between the two. Handles tell when a dialog has been destroyed, and two counters record
 * the controller's opened and closed events. The toast tests read the message at chosen times on
 * both sides of each expected change. The last test moves rubies and compares the balance with the
 * lifetime total.
 */
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/currency_controller.h"
#include "engine/scene_manager.h"
#include "support/engine_test.h"
#include "ui/dialog_controller.h"
#include "ui/dialog_overlay.h"
#include "ui/job_worker.h"
#include "ui/toast.h"

namespace orbrail {
namespace {

// Enough frames for a show or hide clip to end.
constexpr int CLIP_FRAMES = 20;

// Each test gets a controller and a dimming overlay of its own. `opened` and `closed` count over
// the whole test, so an expected value covers every dialog shown before the check.
class DialogsTest : public EngineTest {
  protected:
    void SetUp() override {
        controller = Node::Create("DialogController")->AddComponent<DialogController>();
        controller->onDialogsOpened.Add([this] { ++opened; });
        controller->onDialogsClosed.Add([this] { ++closed; });
        overlay = DialogOverlay::Create();
        Frames(1);
    }
    // No frame passes in here, so the test chooses whether its next act falls inside the show
    // clip. The policy or a later close may destroy the dialog, so tests that look at it again
    // hold the result in a Handle.
    Dialog* Show(DialogType type, DialogShow option) {
        Dialog* d = controller->GetDialog(type);
        controller->ShowDialog(d, option);
        return d;
    }
    std::vector<DialogType> Stack() const {
        std::vector<DialogType> out;
        // Bottom of the stack first, the current dialog last. An emptied handle is reported as
        // Settings, a type these tests never show, so a dead entry fails the comparison instead of
        // being dereferenced.
        for (const auto& h : controller->dialogs)
            out.push_back(h ? h->dialogType : DialogType::Settings);
        return out;
    }
    // A press at `world` and its release a frame later, whatever the listed buttons are.
    void PressAt(glm::vec2 world) {
        TapWorld([this](int n) { Frames(n); }, {world, 0.0f});
    }
    DialogController* controller = nullptr;
    DialogOverlay* overlay = nullptr;
    int opened = 0;
    int closed = 0;
};

TEST_F(DialogsTest, AStackedOverDialogComesBackVisibleAndPressable) {
    int oks = 0;
    Handle<OkDialog> ok = controller->ShowOkDialog("Hello", "there", [&] { ++oks; },
                                                   DialogShow::STACK);
    Frames(CLIP_FRAMES);
    EXPECT_TRUE(overlay->IsOn());

    Handle<Dialog> refused = Show(DialogType::Shop, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    EXPECT_FALSE(refused) << "a dialog refused by the policy is destroyed";
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok));

    Handle<Dialog> yesNo = Show(DialogType::YesNo, DialogShow::STACK);
    EXPECT_FALSE(ok->isShowing);
    EXPECT_FALSE(ok->node()->activeSelf()) << "a stacked-over dialog is hidden, kept";
    EXPECT_EQ(Stack(), (std::vector{DialogType::Ok, DialogType::YesNo}));
    Frames(CLIP_FRAMES);
    // Only the front dialog's buttons are listed; the hidden one's dialog.ok must be missing.
    EXPECT_EQ(ControlNames(), (std::vector<std::string>{"dialog.yes", "dialog.no"}));

    ASSERT_TRUE(Tap("dialog.no"));
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::YesNo))
        << "current until its hide clip has ended";
    Frames(CLIP_FRAMES);
    EXPECT_FALSE(yesNo);
    ASSERT_TRUE(controller->IsDialogShowing(DialogType::Ok)) << "the previous comes back";
    EXPECT_TRUE(ok->isShowing);
    EXPECT_TRUE(ok->node()->activeSelf()) << "and is visible again";
    EXPECT_TRUE(overlay->IsOn()) << "one of two stacked dialogs closed: the dimming stays";
    ASSERT_TRUE(Tap("dialog.ok")) << "and pressable";
    EXPECT_EQ(oks, 1);
    Frames(CLIP_FRAMES);
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_FALSE(overlay->IsOn());
    // Two dialogs were closed but the event came once, when none was left to show.
    EXPECT_EQ(closed, 1);
    // Ok, YesNo, and Ok again on its return make 3; the refused Shop adds nothing.
    EXPECT_EQ(opened, 3) << "every dialog brought to the front, the returning one too";
}

TEST_F(DialogsTest, AReplacedDialogLeavesTheStackWhenItHasFinishedClosing) {
    Handle<Dialog> first = Show(DialogType::YesNo, DialogShow::STACK);
    Frames(CLIP_FRAMES);
    Show(DialogType::Ok, DialogShow::REPLACE_CURRENT);
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok)) << "the new one is current at once";
    // Replacing only starts the close; the old dialog has to live on until its clip ends, and the
    // next line dereferences it.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->anim->IsInState("Hide")) << "the replaced one plays its hide clip";
    Frames(CLIP_FRAMES);
    EXPECT_FALSE(first);
    EXPECT_EQ(Stack(), std::vector{DialogType::Ok}) << "the top is the current dialog";

    controller->CloseCurrentDialog();
    Frames(CLIP_FRAMES);
    EXPECT_TRUE(Stack().empty());
    // Two dialogs have ended, but the first one had a successor on screen, so replacing it raised
    // no closed event.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(overlay->IsOn());
}

TEST_F(DialogsTest, ReplacingAStackedDialogDuringItsShowClipKeepsTheOneUnderItHidden) {
    Handle<Dialog> under = Show(DialogType::Ok, DialogShow::STACK);
    Frames(CLIP_FRAMES);
    Handle<Dialog> stacked = Show(DialogType::YesNo, DialogShow::STACK);
    ASSERT_FALSE(stacked->IsIdle()) << "still in its show clip";
    // The end of the replaced dialog must not count as a return to the one below it, since the
    // shop now stands above that one.
    Show(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    Frames(CLIP_FRAMES);
    EXPECT_FALSE(stacked);
    ASSERT_TRUE(under);
    EXPECT_FALSE(under->isShowing);
    EXPECT_FALSE(under->node()->activeSelf()) << "one dialog on screen: the replacing one";
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Shop));
    EXPECT_EQ(Stack(), (std::vector{DialogType::Ok, DialogType::Shop}));

    ASSERT_TRUE(Tap("shop.close"));
    Frames(CLIP_FRAMES);
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok)) << "it comes back after the shop";
    EXPECT_TRUE(under->node()->activeSelf());
}

TEST_F(DialogsTest, StackingOverAClosingDialogLetsItFinishClosing) {
    Handle<Dialog> closing = Show(DialogType::Ok, DialogShow::REPLACE_CURRENT);
    Frames(CLIP_FRAMES);
    controller->CloseCurrentDialog();
    // Comes in the same frame as the close, so the first dialog is still at the start of its hide
    // clip. Stacking normally hides the dialog below and keeps it for later; one that is already
    // closing must drop out of the stack instead.
    Show(DialogType::YesNo, DialogShow::STACK);
    Frames(CLIP_FRAMES);
    EXPECT_FALSE(closing) << "its close went on";
    EXPECT_EQ(Stack(), std::vector{DialogType::YesNo});
    ASSERT_TRUE(Tap("dialog.no"));
    Frames(CLIP_FRAMES);
    EXPECT_FALSE(controller->IsDialogShowing()) << "the closed one does not return";
    EXPECT_FALSE(overlay->IsOn());
    EXPECT_EQ(closed, 1);
}

TEST_F(DialogsTest, AClosingDialogsButtonsCannotBePressed) {
    int oks = 0;
    controller->ShowOkDialog("", "", [&] { ++oks; }, DialogShow::REPLACE_CURRENT);
    Frames(CLIP_FRAMES);
    // Taken while the button is still listed: during the hide clip the lookup gives nullptr, and
    // the second press needs the same point.
    const glm::vec2 ok = RectOf(*FindVisibleButton("dialog.ok")).centre;
    PressAt(ok);
    ASSERT_EQ(oks, 1);
    ASSERT_TRUE(controller->IsDialogShowing(DialogType::Ok)) << "its hide clip plays";
    EXPECT_EQ(FindVisibleButton("dialog.ok"), nullptr) << "not listed for a script";
    PressAt(ok);
    EXPECT_EQ(oks, 1) << "a second press during the hide clip does nothing";

    // Replaced: the new dialog's panel takes the presses where the old one's buttons were.
    int yes = 0;
    controller->ShowYesNoDialog("", "", [&] { ++yes; }, nullptr, DialogShow::REPLACE_CURRENT);
    Frames(CLIP_FRAMES);
    const glm::vec2 y = RectOf(*FindVisibleButton("dialog.yes")).centre;
    // No frame runs between this and the press, so the press falls at the very start of the
    // replaced dialog's hide clip.
    controller->ShowOkDialog("", "", [&] { ++oks; }, DialogShow::REPLACE_CURRENT);
    PressAt(y);
    EXPECT_EQ(yes, 0) << "the replaced dialog's button";
}

TEST_F(DialogsTest, TheBackKeyClosesEveryDialogButTheCompletionDialog) {
    for (const DialogType type : {DialogType::Ok, DialogType::Shop, DialogType::Complete}) {
        SCOPED_TRACE(DialogTypeName(type));
        Show(type, DialogShow::REPLACE_CURRENT);
        Frames(CLIP_FRAMES);
        Input::PressKey("Escape");
        Frames(CLIP_FRAMES);
        EXPECT_EQ(controller->IsDialogShowing(), type == DialogType::Complete);
        // The completion dialog is still up here and has to be closed by code. For the other types
        // this runs with no dialog showing.
        controller->CloseCurrentDialog();
        Frames(CLIP_FRAMES);
    }
}

TEST_F(DialogsTest, AMessageDialogShowsItsTexts) {
    bool yes = false;
    YesNoDialog* d =
        controller->ShowYesNoDialog("Replay", "Sure?", [&] { yes = true; }, nullptr,
                                    DialogShow::REPLACE_CURRENT);
    ASSERT_NE(d, nullptr);
    // The text is in place as soon as the show call returns, before any frame has run.
    EXPECT_EQ(d->node()->FindChild("message")->GetComponent<TextRenderer>()->text, "Sure?");
    Frames(CLIP_FRAMES);
    ASSERT_TRUE(Tap("dialog.yes"));
    EXPECT_TRUE(yes);
}

class ToastTest : public EngineTest {
  protected:
    // Runs only the frames still missing up to `seconds`, counted from the first call at 60 frames
    // a second, then reads the message. Adding 0.5 rounds to the nearest frame: At(0.1f) runs 6
    // frames, and At(2.4f) after it runs 144 - 6 = 138. Times must not go backwards, or the frame
    // count turns negative.
    std::string At(float seconds) {
        Frames(static_cast<int>(seconds * 60.0f + 0.5f) - shown_);
        shown_ = static_cast<int>(seconds * 60.0f + 0.5f);
        return Toast::instance->message();
    }
    int shown_ = 0;
};

TEST_F(ToastTest, ToastsRequestedTogetherShowOneAfterTheOtherInOrder) {
    Toast::ShowMessage("first", 1.5f);
    Toast::ShowMessage("second", 1.5f);
    Toast::ShowMessage("third", 1.5f);
    // Each stays 1.5 s and fades for 1.0 s before the next.
    const struct {
        float at;
        const char* message;
    } timeline[] = {{0.1f, "first"},  {2.4f, "first"}, {2.6f, "second"}, {4.9f, "second"},
                    {5.1f, "third"},  {7.4f, "third"}, {7.6f, ""}};
    // One toast takes 1.5 + 1.0 = 2.5 s, so the changes fall at 2.5, 5.0 and 7.5 s, with a check
    // 0.1 s before and after each. The message is kept through the fade, so 2.4 s still gives the
    // first.
    for (const auto& step : timeline)
        EXPECT_EQ(At(step.at), step.message) << step.at;
}

TEST_F(ToastTest, QueuedAndShowingToastsLastTheirTimeAcrossASceneChange) {
    // Scene 1 makes its own panel, as the level scene does: it is the run's one panel.
    SceneManager::Register(0, [] { Node::Create("Home"); });
    SceneManager::Register(1, [] {
        Node::Create("Level");
        Toast::Create();
    });
    engine.LoadSceneNow(0);
    Toast::ShowMessage("first", 2.0f);
    Toast::ShowMessage("second", 2.0f);
    EXPECT_EQ(At(0.5f), "first");
    // Asked for 0.5 s into the first toast. At 2.0 + 1.0 s each, the changes must still fall at
    // 3.0 and 6.0 s; a toast started over by the load would still read "first" at 3.1 s.
    SceneManager::LoadScene(1);
    const struct {
        float at;
        const char* message;
    } timeline[] = {{1.0f, "first"}, {2.9f, "first"}, {3.1f, "second"}, {5.9f, "second"},
                    {6.1f, ""}};
    for (const auto& step : timeline) {
        EXPECT_EQ(At(step.at), step.message) << step.at;
        ASSERT_EQ(SceneManager::GetActiveSceneIndex(), 1);
        // A panel left from scene 0 beside the one scene 1 makes would give 2.
        EXPECT_EQ(FindObjectsOfType<Toast>(true).size(), 1u) << step.at;
        const Toast* toast = Toast::instance.get();
        ASSERT_NE(toast, nullptr);
        // The text alone could live on in a panel that is not active, so the node is checked too.
        // For "" the first character is the terminating zero, and the node must be inactive.
        EXPECT_EQ(toast->messageTransform->node()->activeInHierarchy(), *step.message != 0)
            << "on the screen of the new scene at " << step.at;
    }
}

TEST_F(ToastTest, TheBackgroundIsAsWideAsTheMessagePlusItsPadding) {
    Toast* toast = Toast::Create();
    // A short message, then a longer one on the same panel, so a width fixed by the first would
    // fail.
    for (const std::string message : {"Hi", "Not enough rubies, please buy more."}) {
        toast->SetMessage(message);
        const float width = toast->backgroundTransform->GetComponent<SpriteRenderer>()->size.x;
        EXPECT_FLOAT_EQ(width, toast->messageTransform->PreferredWidth() + Toast::PADDING);
    }
}

// The total adds credits only: 15 + 2 = 17. The balance also takes the debit, and 10 + 15 - 20 + 2
// = 7 shows that an empty store starts with 10 rubies.
TEST_F(EngineTest, TheJobHubKeepsTheLifetimeTotalOfCreditedRubies) {
    CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
    Node::Create("JobWorker")->AddComponent<JobWorker>();
    Frames(1);
    ASSERT_TRUE(CurrencyController::CreditBalance(15));
    ASSERT_TRUE(CurrencyController::DebitBalance(20));
    ASSERT_TRUE(CurrencyController::CreditBalance(2));
    EXPECT_EQ(CUtils::GetLeaderboardScore(), 17) << "debits never lower it";
    EXPECT_EQ(CurrencyController::GetBalance(), 7);
    CPlayerPrefs::Current().SetStore(nullptr);
}

}  // namespace
}  // namespace orbrail
