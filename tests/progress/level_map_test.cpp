/*
 * Checks the level map's rules as plain functions of numbers, with no scene or saved game. They
 * place the scroll, decide what a level button shows, and plan the avatar's walk. Levels count
 * from 1, but buttons are given by index from 0.
 */
#include <gtest/gtest.h>

#include "progress/level_map.h"

namespace orbrail {
namespace {

TEST(LevelMapRules, TheScrollStaysBetweenTheTopAndTheBottomOfTheMap) {
    // Half view 8, content 100: the scroll runs from 16 - 100 = -84 to 0.
    const struct {
        float scroll, expected;
    } cases[] = {{5.0f, 0.0f}, {0.0f, 0.0f}, {-40.0f, -40.0f}, {-84.0f, -84.0f}, {-90.0f, -84.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(LevelMap::ClampScroll(c.scroll, 100.0f, 8.0f), c.expected);
    // The lower end would be 16 - 10 = 6, above the upper end of 0, and 0 wins.
    EXPECT_FLOAT_EQ(LevelMap::ClampScroll(-3.0f, 10.0f, 8.0f), 0.0f) << "a map shorter than the view";
}

TEST(LevelMapRules, TheMapOpensWithTheNextLevelLowInTheView) {
    EXPECT_FLOAT_EQ(LevelMap::OpeningScroll(2.0f, 100.0f, 8.0f), 0.0f) << "level 1 near the bottom";
    // The scroll is 4.8 minus the level's height, then held to the map's range. Height 2 gives
    // 2.8, held to 0, and height 98 gives -93.2, held to -84.
    EXPECT_FLOAT_EQ(LevelMap::OpeningScroll(50.0f, 100.0f, 8.0f), 4.8f - 50.0f);
    EXPECT_FLOAT_EQ(LevelMap::OpeningScroll(98.0f, 100.0f, 8.0f), -84.0f) << "the top stays in view";
}

TEST(LevelMapRules, ButtonsShowLocksStarsAndTheMarker) {
    // The stored count matters only for levels below the unlocked one. The marker stands where
    // level and unlock are equal.
    const struct {
        int level, unlock, stored;
        bool pressable, showStars;
        int stars;
        bool marker;
    } cases[] = {
        {1, 1, 1, true, false, 0, true},    // fresh install: level 1 only, with the marker
        {2, 1, 1, false, false, 0, false},  // locked
        {1, 2, 2, true, true, 2, false},    // passed with 2 stars
        {1, 2, 1, true, true, 1, false},    // passed without stored stars counts as 1
        {3, 9, 3, true, true, 3, false},
        {3, 9, 0, true, true, 0, false},    // any other count shows none
        {3, 9, 7, true, true, 0, false},
        {50, 51, 3, true, true, 3, false},  // after the final level: stars, no marker
    };
    for (const auto& c : cases) {
        const LevelMap::ButtonView v = LevelMap::LevelButtonView(c.level, c.unlock, c.stored);
        SCOPED_TRACE(testing::Message() << "level " << c.level << " unlock " << c.unlock);
        EXPECT_EQ(v.pressable, c.pressable);
        EXPECT_EQ(v.showStars, c.showStars);
        EXPECT_EQ(v.stars, c.stars);
        EXPECT_EQ(v.marker, c.marker);
    }
    // Unlock 51 has no button of its own, so the last index, 49, is used.
    EXPECT_EQ(LevelMap::NextLevelButton(51, 50), 49);
    EXPECT_EQ(LevelMap::NextLevelButton(1, 50), 0);
}

TEST(LevelMapRules, TheAvatarWalksOnceFromTheLevelJustWon) {
    const LevelMap::AvatarPlan fresh = LevelMap::PlanAvatar(1, 1, 50);
    EXPECT_FALSE(fresh.walks);
    EXPECT_EQ(fresh.to, 0);
    // The two levels differ, so the avatar walks from the button before the unlocked level's to
    // that button, index 0 to 1. Equal values mean that it just stands there.
    const LevelMap::AvatarPlan won = LevelMap::PlanAvatar(2, 1, 50);
    EXPECT_TRUE(won.walks);
    EXPECT_EQ(won.from, 0);
    EXPECT_EQ(won.to, 1);
    const LevelMap::AvatarPlan again = LevelMap::PlanAvatar(2, 2, 50);
    EXPECT_FALSE(again.walks);
    EXPECT_EQ(again.to, 1);
    // Levels 50 and 51 differ too, but both fall on index 49, so there is no way to walk.
    const LevelMap::AvatarPlan last = LevelMap::PlanAvatar(51, 50, 50);
    EXPECT_FALSE(last.walks) << "stands at the last button";
    EXPECT_EQ(last.to, 49);
    const LevelMap::AvatarPlan odd = LevelMap::PlanAvatar(1, 3, 50);
    EXPECT_FALSE(odd.walks) << "no button before level 1 to walk from";
}

}  // namespace
}  // namespace orbrail
