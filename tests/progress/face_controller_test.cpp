// The map friends' rules: the daily drift held to the last level and run once per calendar
// day, where friends sharing a level stand, and a damaged stored list.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/random.h"
#include "platform/wall_clock.h"
#include "progress/face_controller.h"
#include "progress/pref_catalogue.h"
#include "support/prefs_test.h"

namespace orbrail {
namespace {

class FaceControllerTest : public PrefsTest {
  protected:
    Engine engine;  // the game's generator
};

TEST(FaceRules, DriftIsHeldToTheLastLevel) {
    const struct {
        // The new level is the smaller of level + draw and 50, so 49 with a draw of 2 gives 50,
        // not 51. The draw comes in as a callable, which lets the test fix it without the random
        // generator.
        int level, draw, after;
    } cases[] = {{3, 0, 3}, {3, 2, 5}, {48, 2, 50}, {49, 2, 50}, {50, 0, 50}, {50, 2, 50}};
    for (const auto& c : cases) {
        EXPECT_EQ(FaceController::DriftLevels({c.level}, [&] { return c.draw; }),
                  std::vector<int>{c.after})
            << c.level << " + " << c.draw;
    }
}

TEST(FaceRules, FriendsOnOneLevelStandSideBySide) {
    const struct {
        int n, k;
        // Neighbours stand 0.1 apart and the row is centred on zero, so the offset is (k - (n - 1)
        // / 2) * 0.1. For n = 2 and k = 0 that is -0.5 * 0.1 = -0.05.
        float dx;
    } cases[] = {{1, 0, 0.0f}, {2, 0, -0.05f}, {2, 1, 0.05f}, {3, 0, -0.1f}, {3, 1, 0.0f}, {3, 2, 0.1f}};
    for (const auto& c : cases)
        EXPECT_NEAR(FaceController::OffsetX(c.n, c.k), c.dx, 1e-6f) << c.n << "/" << c.k;
}

TEST_F(FaceControllerTest, LevelsDriftOncePerDayOfTheYear) {
    EXPECT_FALSE(FaceController::ChangeFriendLevels()) << "no friends stored: nothing";
    FaceController::SetFriendLevels({3, 5, 7, 12, 49});
    Random::Seed(3);
    ASSERT_TRUE(FaceController::ChangeFriendLevels());
    const std::vector<int> once = FaceController::GetFriendLevels();
    const std::vector<int> start = {3, 5, 7, 12, 49};
    for (std::size_t i = 0; i < start.size(); ++i) {
        // A level may rise by 0, 1 or 2 and never past 50, so the bounds hold for whatever the
        // generator draws.
        EXPECT_GE(once[i], start[i]);
        EXPECT_LE(once[i], std::min(start[i] + 2, 50));
    }
    const int today = FaceController::GetDayChangeLevel();
    EXPECT_EQ(today, FaceController::DayOfYear(WallClock::Now()));
    WallClock::Advance(3600.0);
    EXPECT_FALSE(FaceController::ChangeFriendLevels()) << "the map opened again that day";
    EXPECT_EQ(FaceController::GetFriendLevels(), once);
    WallClock::Advance(86400.0);
    EXPECT_TRUE(FaceController::ChangeFriendLevels());
    // A day on, the stored day differs from today's and the drift runs again. The + 1 holds only
    // while the starting date is not the last of its year.
    EXPECT_EQ(FaceController::GetDayChangeLevel(), today + 1);
}

TEST_F(FaceControllerTest, ADamagedLevelListShowsNoFriends) {
    // One bad field empties the whole list: a word, an empty field, a level below 1 or a level
    // above 50. With no friends left there is nothing to drift, so ChangeFriendLevels returns
    // false.
    for (const char* stored : {"3|x|7", "3||7", "0|5", "3|51", "-2"}) {
        CPlayerPrefs::Current().SetString(PrefCatalogue::FACEBOOK_FRIENDS_LEVELS, stored);
        EXPECT_TRUE(FaceController::GetFriendLevels().empty()) << stored;
        EXPECT_FALSE(FaceController::ChangeFriendLevels()) << stored;
    }
    FaceController::SetFriendAvatarUrls({"https://a/1.png", "https://a/2.png"});
    EXPECT_EQ(CPlayerPrefs::Current().GetString(PrefCatalogue::FACEBOOK_FRIENDS_AVATAR_URLS),
              "https://a/1.png|https://a/2.png");
}

}  // namespace
}  // namespace orbrail
