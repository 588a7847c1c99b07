/*
 * Checks the on-screen line about saving: a refused save puts a message up for a limited number of
 * updates, and a notice built with false says that nothing is being saved. Update is called by
 * hand, once per simulated frame.
 */
#include "app/save_notice.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/text_renderer.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

class SaveNoticeTest : public EngineTest {
  protected:
    // The line on the screen, empty when none shows.
    static std::string Shown(const SaveNotice& notice) {
        const Node* n = notice.Label();
        const auto* text = n != nullptr ? n->GetComponent<TextRenderer>() : nullptr;
        return text != nullptr && text->visible ? text->text : std::string();
    }
    // Kept beside prefs so a test can make its next save fail; declared first because prefs is
    // built from it.
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();
    CPlayerPrefs prefs{store};
};

TEST_F(SaveNoticeTest, ARefusedSaveIsShownAndTheNextSavePointRetriesIt) {
    SaveNotice notice(true);
    prefs.SetInt("k", 1);
    ASSERT_TRUE(prefs.Save());
    notice.Update();
    EXPECT_EQ(Shown(notice), "");

    store->FailNextSave("database is locked");
    prefs.SetInt("k", 2);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(CPlayerPrefs::LastSaveError(), "database is locked");
    notice.Update();
    EXPECT_EQ(Shown(notice), SaveNotice::SAVE_FAILED);
    for (int i = 0; i < SaveNotice::SHOW_FRAMES; ++i)
        notice.Update();
    EXPECT_EQ(Shown(notice), "");

    // The refused value stayed pending, so a second Save writes 2 without another SetInt.
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(prefs.GetInt("k"), 2);
}

TEST_F(SaveNoticeTest, PlayingWithoutSavingIsSaidAtTheStart) {
    SaveNotice notice(false);
    notice.Update();
    EXPECT_EQ(Shown(notice), SaveNotice::NOT_SAVING);
}

}  // namespace
}  // namespace orbrail
