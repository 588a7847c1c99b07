#include <gtest/gtest.h>

#include "support/engine_test.h"
#include "ui/dialog_controller.h"

namespace orbrail {
namespace {

class DialogsTest : public EngineTest {
  protected:
    void SetUp() override {
        controller = Node::Create("DialogController")->AddComponent<DialogController>();
        controller->onDialogsOpened = [this] { ++opened; };
        controller->onDialogsClosed = [this] { ++closed; };
    }
    Dialog* Show(DialogType type, DialogShow option) {
        Dialog* d = controller->GetDialog(type);
        controller->ShowDialog(d, option);
        return d;
    }
    DialogController* controller = nullptr;
    int opened = 0;
    int closed = 0;
};

TEST_F(DialogsTest, PoliciesDecideWhatHappensToTheOpenDialog) {
    Handle<Dialog> ok = Show(DialogType::Ok, DialogShow::STACK);
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok));

    Handle<Dialog> refused = Show(DialogType::Shop, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    EXPECT_FALSE(refused) << "a dialog refused by the policy is destroyed";
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok));

    Handle<Dialog> yesNo = Show(DialogType::YesNo, DialogShow::STACK);
    EXPECT_FALSE(ok->isShowing);
    EXPECT_FALSE(ok->node()->activeSelf()) << "a stacked-over dialog is hidden, kept";
    EXPECT_EQ(controller->dialogs.size(), 2u);

    controller->CloseCurrentDialog();
    EXPECT_FALSE(yesNo);
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok)) << "the previous comes back";
    EXPECT_TRUE(ok->isShowing);
    EXPECT_EQ(closed, 0);

    Show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
    EXPECT_FALSE(ok) << "replaced dialogs close";
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Pause));
    EXPECT_EQ(controller->dialogs.size(), 1u);

    controller->CloseDialog(DialogType::Ok);  // not the current one: nothing
    EXPECT_TRUE(controller->IsDialogShowing());
    controller->CloseDialog(DialogType::Pause);
    EXPECT_FALSE(controller->IsDialogShowing());
    // Replacing the only dialog empties the stack for a moment: closed once then, once now.
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(opened, 4) << "every dialog brought to the front, the returning one too";
}

TEST_F(DialogsTest, TheCompletionDialogCarriesItsResult) {
    auto* d = dynamic_cast<CompleteDialog*>(controller->GetDialog(DialogType::Complete));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dialogType, DialogType::Complete);
    EXPECT_FALSE(d->isShowing) << "not shown until ShowDialog";
}

}  // namespace
}  // namespace orbrail
