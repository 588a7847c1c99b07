// The words of every dialog the map and the home screen show fit where they are drawn: a
// button's label inside its button, any other text inside the dialog's panel; and every
// button stands clear of the panel's rim. Widths are the renderer's estimate headless, which
// the fonts on screen come close to.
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
// World units between a button and the panel's outer edge: the rim and a little air.
constexpr float RIM_MARGIN = 0.3f;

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
        const SpriteRenderer* card = nullptr;
        for (const SpriteRenderer* s : root->GetComponentsInChildren<SpriteRenderer>(true))
            if (s->sprite == "ui/Panel" && (card == nullptr || s->size.x > card->size.x)) card = s;
        ASSERT_NE(card, nullptr);
        const float panel = card->size.x;
        const glm::vec2 centre(card->node()->position());
        for (const Button* b : root->GetComponentsInChildren<Button>(true)) {
            // Rows of a scrolling list are clipped to its view; the daily gifts' X sits on
            // the panel's corner by design.
            bool listed = false;
            for (const Node* n = b->node(); n != nullptr && !listed; n = n->parent())
                listed = n->GetComponent<ScrollArea>() != nullptr;
            if (listed || b->controlName == "sign.close") continue;
            const glm::vec2 at(b->node()->position());
            EXPECT_LE(std::abs(at.x - centre.x) + b->size.x / 2, panel / 2 - RIM_MARGIN)
                << b->controlName;
            EXPECT_LE(std::abs(at.y - centre.y) + b->size.y / 2, card->size.y / 2 - RIM_MARGIN)
                << b->controlName;
        }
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
