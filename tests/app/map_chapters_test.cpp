// The map as a journey: five chapters of ten levels, each a band of the scrolling content
// with its own background and a sign at its start, and the last level shown as the goal.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "art/picture_art.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/common_const.h"
#include "progress/level_controller.h"
#include "scenes/app_scenes.h"
#include "support/game_scenes.h"
#include "ui/c_utils_scene.h"
#include "ui/map_controller.h"

namespace orbrail {
namespace {

using namespace map_scene;

TEST(MapChapters, TenLevelsMakeAChapterAndFiveChaptersTheRoad) {
    const struct {
        int level, chapter;
    } cases[] = {{1, 1},  {10, 1}, {11, 2}, {20, 2}, {21, 3},
                 {30, 3}, {31, 4}, {40, 4}, {41, 5}, {50, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ChapterOf(c.level), c.chapter) << "level " << c.level;
    EXPECT_EQ(CHAPTERS * LEVELS_PER_CHAPTER, CommonConst::TOTAL_LEVELS);
    EXPECT_EQ(CHAPTERS, art::CHAPTERS) << "the art draws a band for every chapter";
}

TEST(MapChapters, EachChapterHasABandPictureOfItsOwnAndANamedSign) {
    const char* names[] = {"The Meadow", "The Shore", "The Desert", "The Dusky Forest",
                           "The Night Sky"};
    std::set<std::string> pictures;
    for (int c = 1; c <= CHAPTERS; ++c) {
        SCOPED_TRACE("chapter " + std::to_string(c));
        const std::string picture = BandPicture(c);
        EXPECT_EQ(picture, "bg/chapter" + std::to_string(c));
        EXPECT_EQ(art::ChapterBandOf(picture), c) << "the art knows it as that chapter's band";
        pictures.insert(picture);
        EXPECT_EQ(ChapterTitle(c), "Chapter " + std::to_string(c) + " \xc2\xb7 " + names[c - 1]);
    }
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(CHAPTERS));
}

TEST(MapChapters, TheBandsTileTheContentAndHoldTheirLevelsAndSigns) {
    EXPECT_FLOAT_EQ(BandBottom(1), -ContentHeight());
    EXPECT_FLOAT_EQ(BandTop(CHAPTERS), 0.0f);
    for (int c = 1; c < CHAPTERS; ++c)
        EXPECT_FLOAT_EQ(BandTop(c), BandBottom(c + 1)) << "no gap nor overlap above " << c;
    for (int level = 1; level <= CommonConst::TOTAL_LEVELS; ++level) {
        const int c = ChapterOf(level);
        EXPECT_GT(ButtonY(level) - BUTTON_SIZE / 2.0f, BandBottom(c)) << level;
        EXPECT_LT(ButtonY(level) + BUTTON_SIZE / 2.0f, BandTop(c)) << level;
    }
    for (int c = 1; c <= CHAPTERS; ++c) {
        SCOPED_TRACE("chapter " + std::to_string(c));
        const float first = ButtonY(FirstLevel(c));
        // Clear of the first level's button above it...
        EXPECT_LT(SignY(c) + SIGN_HEIGHT / 2.0f, first - BUTTON_SIZE / 2.0f);
        // ...and of the last level's stars below (0.99 over that button), or for the first
        // chapter of the row of buttons under the map (1.175 over the content's bottom when
        // the map is scrolled to it).
        const float below = c == 1 ? -ContentHeight() + 1.175f : ButtonY(FirstLevel(c) - 1) + 0.99f;
        EXPECT_GT(SignY(c) - SIGN_HEIGHT / 2.0f, below);
    }
}

class MapChaptersScene : public GameScenesTest {
  protected:
    void SetUp() override {
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        Analytics::Set(nullptr);
    }
    void TearDown() override { CPlayerPrefs::Current().SetStore(nullptr); }

    static Node* Named(const std::string& name) {
        for (SpriteRenderer* s : FindObjectsOfType<SpriteRenderer>(true))
            if (s->node()->name == name) return s->node();
        return nullptr;
    }
    static std::set<std::string> ShownTexts() {
        std::set<std::string> shown;
        for (TextRenderer* t : FindObjectsOfType<TextRenderer>())
            if (t->visible && t->enabled) shown.insert(t->text);
        return shown;
    }
    // The bands the frame draws, by chapter.
    static std::set<int> DrawnBands() {
        std::set<int> drawn;
        for (int c = 1; c <= CHAPTERS; ++c) {
            Node* band = Named("map.chapter." + std::to_string(c));
            if (band == nullptr) continue;
            const auto* s = band->GetComponent<SpriteRenderer>();
            if (s->enabled && s->visible) drawn.insert(c);
        }
        return drawn;
    }
};

TEST_F(MapChaptersScene, TheBandsFollowTheScrollAndOnlyThoseInViewAreDrawn) {
    Start(CUtils::MAP_SCENE);
    for (int c = 1; c <= CHAPTERS; ++c) {
        Node* band = Named("map.chapter." + std::to_string(c));
        ASSERT_NE(band, nullptr) << c;
        EXPECT_EQ(band->GetComponent<SpriteRenderer>()->sprite, BandPicture(c));
    }
    EXPECT_EQ(DrawnBands(), std::set<int>{1}) << "at level 1 only the meadow is in view";
    EXPECT_TRUE(ShownTexts().contains(ChapterTitle(1)));
    EXPECT_FALSE(ShownTexts().contains(ChapterTitle(2)));

    // Scrolled up to the shore's sign: both bands meet there, and the band stays level with
    // the buttons of its chapter.
    MapController* map = MapController::instance.get();
    // The scroll is 0 at the bottom and falls by the distance shown higher.
    const float sign = ContentHeight() + SignY(2);  // from the content's bottom
    map->SetScroll(VIEW_HEIGHT / 2.0f - sign);
    Frames(1);
    EXPECT_EQ(DrawnBands(), (std::set<int>{1, 2}));
    EXPECT_TRUE(ShownTexts().contains(ChapterTitle(2)));
    Node* button11 = map->levelButtons->child(10);
    Node* band2 = Named("map.chapter.2");
    EXPECT_NEAR(band2->position().y - button11->position().y,
                (BandBottom(2) + BandTop(2)) / 2.0f - ButtonY(11), 1e-4f);

    map->SetScroll(-ContentHeight() * 2.0f);  // the top: the night sky alone
    Frames(1);
    EXPECT_EQ(DrawnBands(), std::set<int>{5});
}

TEST_F(MapChaptersScene, TheLastLevelLooksLikeTheGoal) {
    LevelController::SetUnlockLevel(50);
    LevelController::SetMovedLevel(50);
    Start(CUtils::MAP_SCENE);
    MapController* map = MapController::instance.get();
    Node* last = map->levelButtons->child(49);
    Node* other = map->levelButtons->child(48);
    const auto size = [](Node* n) { return n->GetComponent<SpriteRenderer>()->size; };
    EXPECT_FLOAT_EQ(size(last).x, GOAL_SIZE);
    EXPECT_GT(size(last).x, size(other).x * 1.15f) << "larger than the other levels";
    // Beside the button in the map's content, not the button's child (it is not its label).
    Node* content = map->levelButtons->parent();
    Node* cup = content->FindChild("map.goal");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->GetComponent<SpriteRenderer>()->sprite, "ui/Trophy");
    EXPECT_TRUE(cup->GetComponent<SpriteRenderer>()->visible) << "in view at level 50";
    EXPECT_GT(cup->position().y, last->position().y + GOAL_SIZE / 2.0f) << "over the button";
    EXPECT_LT(cup->position().y + 0.55f, map->levelButtons->parent()->position().y)
        << "under the content's top edge";
    EXPECT_TRUE(ShownTexts().contains("Goal"));
    int cups = 0;
    for (std::size_t i = 0; i < content->childCount(); ++i)
        cups += content->child(i)->name == "map.goal" ? 1 : 0;
    EXPECT_EQ(cups, 1) << "one goal only";
    EXPECT_EQ(other->FindChild("map.goal"), nullptr);
}

}  // namespace
}  // namespace orbrail
