/*
 * Checks the line of text that tells the player a save was refused or that nothing is being saved.
 * One fixture drives the notice by hand over a memory store that can be told to fail, and reads
 * the text back from the notice's label. The other loads the real home, map and level scenes and
 * compares the notice's rectangle and drawing order with the buttons on screen. In both, the
 * notice changes only through Update, so a test calls it after each event it wants shown.
 */
#include "app/save_notice.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "scenes/app_scenes.h"
#include "support/engine_test.h"
#include "ui/c_utils_scene.h"

namespace orbrail {
namespace {

class SaveNoticeTest : public EngineTest {
  protected:
    // The line on the screen, empty when none shows.
    static std::string Shown(const SaveNotice& notice) {
        // No label, a label without text and a hidden text all read as empty, so the tests need
        // not know how the notice hides itself.
        const Node* n = notice.Label();
        const auto* text = n != nullptr ? n->GetComponent<TextRenderer>() : nullptr;
        return text != nullptr && text->visible ? text->text : std::string();
    }
    // Must stay declared before prefs, which is initialised from it; sharing the pointer lets a
    // test make the store behind prefs fail.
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
    // One Update has already shown the message; SHOW_FRAMES more take it away again.
    for (int i = 0; i < SaveNotice::SHOW_FRAMES; ++i)
        notice.Update();
    EXPECT_EQ(Shown(notice), "");

    // Nothing is set anew here: the refused value 2 was kept as a pending change, and this save
    // writes it.
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(prefs.GetInt("k"), 2);
}

TEST_F(SaveNoticeTest, PlayingWithoutSavingIsSaidAtTheStart) {
    SaveNotice notice(false);
    notice.Update();
    EXPECT_EQ(Shown(notice), SaveNotice::NOT_SAVING);
}

class SaveNoticeInTheScenesTest : public EngineTest {
  protected:
    void SetUp() override {
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        Analytics::Set(nullptr);
        RegisterAppScenes();
    }
    // The current prefs outlive the fixture, so the store is taken out again before another test
    // runs.
    void TearDown() override { CPlayerPrefs::Current().SetStore(nullptr); }
};

// The notice covers none of a scene's fixed controls (the map's log-in and share buttons
// among them), draws over what scrolls under it, and its words lie on its own dark strip.
TEST_F(SaveNoticeInTheScenesTest, TheNoticeIsReadableAndCoversNoFixedControl) {
    // Built as not saving, the notice has something to show without a failed save, and the same
    // one is carried through all three scenes.
    SaveNotice notice(false);
    for (const int scene : {CUtils::HOME_SCENE, CUtils::MAP_SCENE, CUtils::LEVEL_SCENE}) {
        SCOPED_TRACE(CUtils::SceneName(scene));
        engine.LoadSceneNow(scene);
        Frames(2);
        notice.Update();
        ASSERT_NE(notice.Label(), nullptr);
        const auto* words = notice.Label()->GetComponent<TextRenderer>();
        const SpriteRenderer* strip = notice.Backing();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(words->visible && strip->visible);
        EXPECT_GE(strip->size.x, words->PreferredWidth());
        EXPECT_GE(strip->size.y, words->fontSize);
        EXPECT_GT(words->sortingOrder, strip->sortingOrder);
        const glm::vec2 centre(notice.Label()->position());
        const glm::vec2 half = strip->size * 0.5f;
        // Were these two buttons missing, the loop below would pass without ever having compared
        // them with the notice.
        if (scene == CUtils::MAP_SCENE) {
            ASSERT_NE(FindVisibleButton("map.social"), nullptr);
            ASSERT_NE(FindVisibleButton("map.share"), nullptr);
        }
        for (const Button* b : VisibleButtons()) {
            const ControlRect r = RectOf(*b);
            // Two rectangles overlap when their centres are closer than the sum of their half
            // sizes on both axes: widths 2 and 6 meet below a distance of 4, and edges that merely
            // touch do not count.
            const bool overlaps = std::abs(r.centre.x - centre.x) < r.size.x * 0.5f + half.x &&
                                  std::abs(r.centre.y - centre.y) < r.size.y * 0.5f + half.y;
            if (!overlaps) continue;
            // rfind with position 0 can match only at the start, so this asks whether the name
            // begins with "map.level.".
            EXPECT_EQ(b->controlName.rfind("map.level.", 0), 0u)
                << b->controlName << " is covered; only the map's scrolling levels may be";
            // The strip must lie more than one above the button's order: for a button at 5, a
            // strip at 6 fails and one at 7 passes.
            EXPECT_GT(strip->sortingOrder, b->order + 1) << b->controlName << " draws over it";
        }
    }
}

}  // namespace
}  // namespace orbrail
