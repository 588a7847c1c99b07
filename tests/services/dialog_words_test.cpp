// The words of every dialog the map and the home screen show fit where they are drawn: a
// button's label inside its button, any other text inside the dialog's panel. Widths are the
// renderer's estimate headless, which the fonts on screen come close to.
#include <string>

#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "progress/c_player_prefs.h"
#include "services/daily_login.h"
#include "services/invite_friends_dialog.h"
#include "services/promote_quit_dialog.h"
#include "ui/dialog_controller.h"

namespace orbrail {
namespace {

// World units kept clear between words and the edges around them, both sides together.
constexpr float WORDS_MARGIN = 0.25f;

TEST(DialogWords, FitTheirButtonsAndTheirPanel) {
    CPlayerPrefs prefs;
    Engine engine;
    RegisterCommonDialogTemplates();
    RegisterServiceDialogTemplates();
    RegisterSignPanelTemplate();
    RegisterInviteFriendsTemplate();
    for (const char* name : {"dialog/YesNo", "dialog/QuitGame", "dialog/Ok", "dialog/Shop",
                             "dialog/PromoteQuit", "dialog/Rate", "dialog/DailyGift",
                             "dialog/InviteFriends"}) {
        SCOPED_TRACE(name);
        Node* root = engine.Instantiate(name);
        ASSERT_NE(root, nullptr);
        float panel = 0.0f;
        for (const SpriteRenderer* s : root->GetComponentsInChildren<SpriteRenderer>(true))
            if (s->sprite == "ui/Panel") panel = std::max(panel, s->size.x);
        ASSERT_GT(panel, 0.0f);
        for (const TextRenderer* t : root->GetComponentsInChildren<TextRenderer>(true)) {
            if (t->text.empty()) continue;
            float room = panel;
            for (const Node* n = t->node(); n != nullptr; n = n->parent()) {
                if (const auto* b = n->GetComponent<Button>(); b != nullptr && b->image) {
                    room = b->image->size.x;
                    break;
                }
            }
            EXPECT_LE(t->PreferredWidth(), room - WORDS_MARGIN) << '"' << t->text << '"';
        }
    }
}

}  // namespace
}  // namespace orbrail
