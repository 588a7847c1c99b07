/*
 * Checks the stored side of level progress: current, unlocked and moved level, stars, boosters,
 * attempts, tips and the rate prompt's time. Values are written through LevelController and
 * Corvane::Utils and read back through them or through the raw preference keys, so a renamed key
 * that would orphan existing saves is caught. Further tests cover the rules on top of storage:
 * best stars, unlocking, the booster event and the sorting of ball types.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "engine/engine.h"
#include "progress/common_const.h"
#include "progress/corvane_utils.h"
#include "progress/level_controller.h"
#include "progress/level_map.h"
#include "progress/pref_catalogue.h"
#include "support/prefs_test.h"

namespace orbrail {
namespace {

using LevelProgressTest = PrefsTest;
namespace U = Corvane::Utils;

TEST_F(LevelProgressTest, FreshInstallValues) {
    EXPECT_EQ(LevelController::GetCurrentLevel(), 1);
    EXPECT_EQ(LevelController::GetUnlockLevel(), 1);
    EXPECT_EQ(LevelController::GetMovedLevel(), 1);
    // The second argument is what comes back when no stars are stored for the level, so the 1 here
    // is the caller's own default.
    EXPECT_EQ(LevelController::GetNumStar(4, 1), 1);
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(U::GetBoosterNumber(id), 2);
    for (int level = 1; level <= CommonConst::TOTAL_LEVELS; ++level) {
        EXPECT_EQ(U::GetNumAttempts(level), 0);
    }
    EXPECT_EQ(U::GetAskRateTime(), 0.0);
    EXPECT_FALSE(U::IsTipShown(1));
    // Reading a default must not write it: after all the reads above the store is still empty.
    EXPECT_EQ(store->Size(), 0u);
}

TEST_F(LevelProgressTest, ProgressIsStoredUnderTheCatalogueKeys) {
    LevelController::SetCurrentLevel(12);
    LevelController::SetUnlockLevel(13);
    LevelController::SetMovedLevel(11);
    U::SetBoosterNumber(3, 9);
    U::IncreaseNumAttempts(12);
    U::IncreaseNumAttempts(12);
    U::ShowTip(2);
    U::SetAskRateTime();
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("current_level"), 12);
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("unlocked_level"), 13);
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("moved_level"), 11);
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("booster_3_number"), 9);
    EXPECT_EQ(CPlayerPrefs::Current().GetInt("num_attempt_level_12"), 2);
    EXPECT_TRUE(CPlayerPrefs::Current().GetBool("show_tip_level_2", false));
    EXPECT_EQ(store->GetString("ask_rate_time"), "1800000000");  // plain double text
    EXPECT_EQ(U::GetAskRateTime(), 1'800'000'000.0);
    EXPECT_TRUE(U::IsTipShown(2));
}

TEST_F(LevelProgressTest, SetNumStarKeepsTheBest) {
    LevelController::SetNumStar(5, 3);
    LevelController::SetNumStar(5, 1);
    // The lower result of 1 does not replace the 3 already stored.
    EXPECT_EQ(LevelController::GetNumStar(5, 0), 3);
    LevelController::SetNumStar(6, 0);
    // A result of zero stars is still written. Without the key the next read would return the
    // caller's default of 1 instead of 0.
    EXPECT_TRUE(CPlayerPrefs::Current().HasKey(PrefCatalogue::NumStarLevel(6)));
    EXPECT_EQ(LevelController::GetNumStar(6, 1), 0);
}

// How the level driver records a win: unlock only when the won level is the highest one.
void WinLevel(int level, int stars) {
    LevelController::SetNumStar(level, stars);
    if (level == LevelController::GetUnlockLevel()) LevelController::SetUnlockLevel(level + 1);
}

TEST_F(LevelProgressTest, OnlyWinningTheHighestLevelUnlocksTheNext) {
    LevelController::SetUnlockLevel(7);
    WinLevel(3, 2);
    EXPECT_EQ(LevelController::GetUnlockLevel(), 7);
    WinLevel(7, 1);
    EXPECT_EQ(LevelController::GetUnlockLevel(), 8);
}

// A stored unlocked level of 0 or less (a damaged or hand-edited save) still opens level 1 on
// the map, and winning it unlocks level 2.
TEST_F(LevelProgressTest, LevelOneStaysUnlockedWhateverIsStored) {
    for (const int stored : {0, -5, INT_MIN}) {
        CPlayerPrefs::Current().SetInt(PrefCatalogue::UNLOCKED_LEVEL, stored);
        EXPECT_EQ(LevelController::GetUnlockLevel(), 1) << stored;
        EXPECT_TRUE(LevelMap::LevelButtonView(1, LevelController::GetUnlockLevel(), 1).pressable)
            << stored;
        EXPECT_FALSE(LevelMap::LevelButtonView(2, LevelController::GetUnlockLevel(), 1).pressable)
            << stored;
        // The damaged value reads as 1, so the equality test in WinLevel holds for level 1 and 2
        // is stored over it. Comparing with the raw stored number would leave such a save stuck.
        WinLevel(1, 3);
        EXPECT_EQ(LevelController::GetUnlockLevel(), 2) << stored;
    }
}

TEST_F(LevelProgressTest, ChangeBoosterNumberStoresThenRaisesOnce) {
    Engine engine;  // the event is the engine's
    std::vector<std::pair<int, int>> seen;  // id, count read by the listener
    auto token = U::onBoosterNumberChanged().Add([&](int id) {
        seen.push_back({id, U::GetBoosterNumber(id)});
    });
    U::ChangeBoosterNumber(1, 3);
    // The default count of 2 plus 3 is 5. The listener reads the count itself, so seeing 5 rather
    // than 2 proves that the new value is stored before the event is raised.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 5}}));
    U::SetBoosterNumber(1, 0);  // raises nothing
    EXPECT_EQ(seen.size(), 1u);
    U::ChangeBoosterNumber(1, -1);  // no lower bound
    EXPECT_EQ(U::GetBoosterNumber(1), -1);
    U::SetBoosterNumber(4, INT32_MAX);
    U::ChangeBoosterNumber(4, 1);  // held at the limit rather than wrapping
    EXPECT_EQ(U::GetBoosterNumber(4), INT32_MAX);

    EXPECT_TRUE(U::onBoosterNumberChanged().Remove(token));
    EXPECT_FALSE(U::onBoosterNumberChanged().Remove(token));
    U::ChangeBoosterNumber(0, 1);
    // Three events in total: the changes by 3 and by -1 for booster 1, and the one for booster 4.
    // Both SetBoosterNumber calls are silent, and the last change comes after the listener was
    // removed.
    EXPECT_EQ(seen.size(), 3u);
}

// The ball checks accept any type with a nested Type enumeration and a type member, so they can be
// tested without building a real ball.
struct FakeSphere {
    enum class Type {
        Sphere1,
        Sphere2,
        Sphere3,
        Sphere4,
        Sphere5,
        Pusher,
        MultiColor,
        Bomb,
        WillExplode,
        Trace,
        Color,
        Hidden,
        Black
    };
    Type type;
};

TEST(MarbleTypeTest, NormalAndSpecialBalls) {
    using T = FakeSphere::Type;
    const std::vector<T> normal = {T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere4, T::Sphere5};
    const std::vector<T> special = {T::MultiColor, T::Bomb, T::Color, T::Hidden};
    // The loop casts 0 to 12 to the enumeration, which works because the enumerators have no gaps
    // and Black is last; one added after Black would not be visited. Pusher, WillExplode, Trace
    // and Black are expected to be neither normal nor special.
    for (int i = 0; i <= static_cast<int>(T::Black); ++i) {
        const FakeSphere s{static_cast<T>(i)};
        EXPECT_EQ(U::IsNormalBall(s), std::ranges::count(normal, s.type) == 1) << i;
        EXPECT_EQ(U::IsSpecialBall(s), std::ranges::count(special, s.type) == 1) << i;
    }
}

}  // namespace
}  // namespace orbrail
