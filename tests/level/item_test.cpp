/*
 * Tests the items that explosions leave on the board: when one drops, which kind is drawn, what
 * collecting it does, and how the bomb rain picks its targets and lands. Tests on a level start a
 * chain along straight paths, then call its methods directly or run frames, and read the results
 * from shared singletons such as GameState, ChainLevel, MonoUtils and BallShooter. Where one exact
 * draw matters, Random is seeded right before it. The rain fixture adds a log of when each bomb
 * was first seen, which is only as exact as the polling that fills it.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "chain/falling_bomb.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "level/ball_shooter.h"
#include "level/item.h"
#include "level/level_scene.h"
#include "level/spawn_and_move_objects.h"
#include "support/chain_scene.h"

namespace orbrail {
namespace {

using T = Sphere::Type;
using testing_chain::Level;
using testing_chain::Listed;
using testing_chain::Straight;

// A seed whose first draw of a whole number in [0, 100) is `r`.
std::uint64_t SeedDrawing(int r) {
    // Tries seeds from 1 upwards. The matching probe has already used up its draw, so the caller
    // must seed again with the result before the tested code draws. An `r` outside [0, 100) would
    // keep the loop running for ever.
    for (std::uint64_t s = 1;; ++s) {
        Random::Seed(s);
        if (Random::Range(0, 100) == r) return s;
    }
}

Sphere* MarbleAt(glm::vec3 p, const char* kind = "marble/Sphere1") {
    return Instantiate(kind, p)->GetComponent<Sphere>();
}

// The effect checks below dereference the result without a null check, so the slot asked for has
// to hold a marble by then.
Sphere* Slot(int i) {
    return BallShooter::instance->slots[static_cast<std::size_t>(i)].sphere.get();
}

Item* PlaceItem(std::string_view kind, glm::vec3 p) {
    return Instantiate("item/" + std::string(kind), p)->GetComponent<Item>();
}

std::vector<Item*> Items() {
    return FindObjectsOfType<Item>();
}

class ItemTest : public testing_chain::ChainTest {
  protected:
    // A slow chain of `list` coming in from far left along y = 6, the cannon below it.
    void Start(const char* list = "1 2 3 4 5 1 2 3 4 5", ItemConfig items = {}) {
        Attacks level = Level({Listed(list)}, 0.3f, {Straight(-30, 4, 6)});
        level.itemConfig = items;
        level.cannonPosition = glm::vec3(0.0f, -5.0f, 0.0f);
        Play(level, 3);
        Frames(1);
    }
    // A marble in flight, as the cannon leaves one.
    Sphere* FlyingMarble(glm::vec3 p) {
        Sphere* s = MarbleAt(p);
        s->Fly();
        // With no direction the marble has the Flying status but no course, so the test decides
        // when it meets an item. Fly() has also left a Flying entry in GameState::states(), which
        // later checks count.
        s->flyingDirection = glm::vec3(0.0f);
        return s;
    }
    // Compares the whole list, so a leftover entry beside Normal fails as well.
    static bool OnlyNormal() {
        return GameState::states() == std::vector<GameState::State>{GameState::State::Normal};
    }
};

// Makes one drop decision per row and keeps two results apart: `counted` means the drop was spent
// (numItems and lastItemTime move), `placed` means an item appeared. Near an edge the first
// happens without the second, so such a drop still uses up one of the level's items.
TEST_F(ItemTest, DropDecision) {
    struct Case {
        const char* what;
        int exploded, minExplode;
        float coef;
        int maxItems, itemsBefore;
        float gapTime;
        int draw;  // the whole number in [0, 100) drawn
        glm::vec3 at;
        bool counted, placed;
    };
    const glm::vec3 mid(0.0f, 2.0f, 0.0f);
    // The draw passes when it is at most the coefficient: 30 lets 30 through and stops 31, and 0
    // still lets a draw of 0 through. The last rows bracket the board's limits, between 4.15 and
    // 4.25 sideways and between 6.95 and 7.05 up.
    const Case cases[] = {
        {"group below the minimum", 3, 4, 100, 5, 0, 0, 0, mid, false, false},
        {"group at the minimum", 4, 4, 100, 5, 0, 0, 99, mid, true, true},
        {"coefficient 0, draw 0", 4, 4, 0, 5, 0, 0, 0, mid, true, true},
        {"coefficient 0, draw 1", 4, 4, 0, 5, 0, 0, 1, mid, false, false},
        {"coefficient 30, draw 30", 4, 4, 30, 5, 0, 0, 30, mid, true, true},
        {"coefficient 30, draw 31", 4, 4, 30, 5, 0, 0, 31, mid, false, false},
        {"all items used", 4, 4, 100, 2, 2, 0, 0, mid, false, false},
        {"within the gap", 4, 4, 100, 5, 0, 60, 0, mid, false, false},
        {"near the right edge", 4, 4, 100, 5, 0, 0, 0, {4.25f, 2, 0}, true, false},
        {"near the top edge", 4, 4, 100, 5, 0, 0, 0, {0, 7.05f, 0}, true, false},
        {"near the bottom edge", 4, 4, 100, 5, 0, 0, 0, {0, -7.05f, 0}, true, false},
        {"just inside the corner", 4, 4, 100, 5, 0, 0, 0, {-4.15f, 6.95f, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ItemConfig takes the greatest number of items, the coefficient, the smallest group and
        // the gap, in an order that differs from the fields of Case.
        Start("1", {c.maxItems, c.coef, c.minExplode, c.gapTime});
        // A refused drop leaves lastItemTime at 0 and a counted one sets it to the clock, so the
        // clock must have left 0 for the two to differ.
        Seconds(1.0f);
        main().numItems = c.itemsBefore;
        std::vector<Sphere*> group;
        // Lays the group out so that the marble at index size / 2 stands exactly on `at`. Four
        // marbles get the offsets -2, -1, 0 and 1 times 0.52, and index 2 is the one at 0. The
        // edge rows rely on this, as the item goes to that marble's place.
        for (int i = 0; i < c.exploded; ++i)
            group.push_back(
                MarbleAt(c.at + glm::vec3(0.52f * static_cast<float>(i - c.exploded / 2), 0, 0)));
        const std::uint64_t seed = SeedDrawing(c.draw);
        // Seeded after the marbles are made and directly before the decision, so that its draw is
        // the first one from this seed.
        Random::Seed(seed);
        main().SpawnRandomItem(group);
        EXPECT_EQ(main().numItems, c.itemsBefore + (c.counted ? 1 : 0));
        EXPECT_FLOAT_EQ(main().lastItemTime, c.counted ? Time::time() : 0.0f);
        const auto items = Items();
        ASSERT_EQ(items.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            // At the middle marble, towards the viewer, and one of the six drawn kinds.
            EXPECT_EQ(items[0]->node()->position(),
                      group[group.size() / 2]->position() - glm::vec3(0, 0, ITEM_DEPTH));
            EXPECT_NE(items[0]->kind(), "ItemCoin");
        }
    }
}

TEST_F(ItemTest, DropsStopAfterMaxItemsAndKeepTheirGap) {
    // Two items at most, a coefficient that lets every draw through, groups of one, and a gap of 1
    // s.
    Start("1", {2, 100, 1, 1.0f});
    // The gap also counts from the initial lastItemTime of 0, so the first drop needs more than 1
    // s on the clock.
    Seconds(1.5f);
    const auto drop = [&] { main().SpawnRandomItem({MarbleAt({0, 2, 0})}); };
    drop();
    drop();  // within the gap: no decision
    EXPECT_EQ(main().numItems, 1);
    Seconds(1.1f);
    drop();
    Seconds(1.1f);
    // The gap is over again here, so only the maximum of two can refuse this drop.
    drop();
    drop();
    EXPECT_EQ(main().numItems, 2);
    EXPECT_EQ(Items().size(), 2u);
}

TEST_F(ItemTest, DrawnKindsFollowTheirWeights) {
    // The cap is out of reach, every draw passes and there is no gap, so each of the 2000 calls
    // gives an item. No frame runs between them, so none can time out before it is counted.
    Start("1", {100000, 100, 1, 0});
    Seconds(1.0f);
    Sphere* middle = MarbleAt({0, 2, 0});
    for (int i = 0; i < 2000; ++i)
        main().SpawnRandomItem({middle});
    std::map<std::string, int> kinds;
    for (Item* item : Items())
        ++kinds[std::string(item->kind())];
    // Weights 100 × 5 and 20 of 520: about 385 each, the rain about 77, the coin never.
    EXPECT_EQ(kinds.size(), 6u);
    EXPECT_EQ(kinds.count("ItemCoin"), 0u);
    // Reading with [] adds a missing kind to the map, so the size had to be checked before this
    // loop. The tolerances are about three and a half standard deviations: 17.6 for these kinds
    // and 8.6 for the rain.
    for (const char* k : {"ItemBomb", "ItemColor", "ItemMultiColor", "ItemPause", "ItemBackward"})
        EXPECT_NEAR(kinds[k], 385, 60) << k;
    EXPECT_NEAR(kinds["ItemRainBomb"], 77, 30);
}

TEST_F(ItemTest, AnUntouchedItemGoesAfterTenSecondsAndOnlyAFlyingMarbleCollectsIt) {
    Start();
    Item* item = PlaceItem("ItemPause", {0, 0, 0});
    // The handle turns false once the item is destroyed, so it can still be asked at the end, when
    // the plain pointer must no longer be used.
    const Handle<Item> h(item);
    Sphere* resting = MarbleAt({0, 0, 0});
    // The marble lies right on the item, so its status alone makes Collect() refuse.
    resting->status = Sphere::Status::Moving;
    EXPECT_FALSE(item->Collect(*resting));
    resting->status = Sphere::Status::Preparing;
    EXPECT_FALSE(item->Collect(*resting));
    Seconds(9.9f);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->collected());
    EXPECT_FALSE(ChainLevel::Current().isPausing);
    // Brings the item's age to 10.1 s, just past its life.
    Seconds(0.2f);
    EXPECT_FALSE(h);
}

// Each kind's effect happens, the marble is used up and its flight is closed once, whichever
// of the two overlap reactions the trigger events deliver first.
TEST_F(ItemTest, CollectingAnItemHasItsEffectInEitherOrderOfTheOverlapReactions) {
    struct Case {
        const char* kind;
        std::function<bool()> effect;
    };
    // The effects are functions because they must read the state after the collection has run, not
    // while the table is built.
    const Case cases[] = {
        {"ItemBomb", [] { return Slot(0)->type == T::Bomb; }},
        {"ItemColor", [] { return Slot(0)->type == T::Color; }},
        {"ItemMultiColor",
         [] { return Slot(0)->type == T::MultiColor && Slot(1)->type == T::MultiColor; }},
        {"ItemPause", [] { return ChainLevel::Current().isPausing; }},
        {"ItemBackward", [] { return GameState::IsBackwarding(); }},
        {"ItemRainBomb", [] { return MonoUtils::instance->numDroppingBomb == 1; }},
        {"ItemCoin", [] { return FindObjectsOfType<SpawnAndMoveObjects>().size() == 2; }},
    };
    for (const Case& c : cases) {
        for (const bool itemFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + (itemFirst ? ", item first" : ", marble first"));
            Start();
            Seconds(4.5f);  // the chain is on the board
            const glm::vec3 at(0.0f, 1.0f, 0.0f);
            Item* item = PlaceItem(c.kind, at);
            const Handle<Item> itemHandle(item);
            Sphere* marble = FlyingMarble(at);
            const Handle<Sphere> marbleHandle(marble);
            const Collider& itemVolume = *item->GetComponent<Collider>();
            const Collider& marbleVolume = *marble->GetComponent<Collider>();
            // The first reaction may already have destroyed the other object, so its handle is
            // asked before the second reaction is called on it.
            if (itemFirst) {
                item->OnTriggerEnter(marbleVolume);
                if (marbleHandle) marble->OnTriggerEnter(itemVolume);
            } else {
                marble->OnTriggerEnter(itemVolume);
                if (itemHandle) item->OnTriggerEnter(marbleVolume);
            }
            // The marble has to be gone before any frame runs; the item has until the half second
            // below is over.
            EXPECT_FALSE(marbleHandle);
            Seconds(0.5f);
            EXPECT_TRUE(c.effect());
            EXPECT_FALSE(itemHandle);
            EXPECT_TRUE(OnlyNormal() || GameState::IsBackwarding());
            // While the chain runs backward the check above passes whatever else is in the list,
            // so the closed flight is counted on its own.
            EXPECT_EQ(std::count(GameState::states().begin(), GameState::states().end(),
                                 GameState::State::Flying),
                      0);
        }
    }
}

TEST_F(ItemTest, ACollectedCoinTrailsToTheRubyCounter) {
    Start();
    Seconds(4.5f);
    const glm::vec3 at(0.0f, 1.0f, 0.0f);
    Item* item = PlaceItem("ItemCoin", at);
    item->OnTriggerEnter(*FlyingMarble(at)->GetComponent<Collider>());
    // Looked up by name because the coin's trail is not the only SpawnAndMoveObjects in the scene.
    const SpawnAndMoveObjects* trail = nullptr;
    for (const SpawnAndMoveObjects* s : FindObjectsOfType<SpawnAndMoveObjects>())
        if (s->node()->name == "CoinTrail") trail = s;
    ASSERT_NE(trail, nullptr);
    const glm::vec3 counter(level_scene::COIN_X, level_scene::COIN_Y, -1.0f);
    ASSERT_EQ(trail->waypoints.size(), 3u) << "a curve through a middle point";
    EXPECT_EQ(trail->waypoints.front(), at);
    EXPECT_EQ(trail->waypoints.back(), counter);
    // The middle point lies 0.5 off the straight line, on the side of the screen's middle.
    const glm::vec3 mid = (at + counter) * 0.5f;
    const glm::vec3 off = trail->waypoints[1] - mid;
    EXPECT_NEAR(glm::length(glm::vec2(off)), 0.5f, 1e-4f);
    // A dot product of 0 means the offset is at right angles to the straight line.
    EXPECT_NEAR(glm::dot(glm::vec2(off), glm::vec2(counter - at)), 0.0f, 1e-4f);
    // `mid - off` is the same bend towards the other side; the chosen point has to be nearer the
    // origin, which is the screen's middle.
    EXPECT_LT(glm::length(trail->waypoints[1]), glm::length(mid - off));
}

// The whole way through the engine: cannon, item and target all lie on x = 0, so the shot at y = 6
// must cross the item at y = 0 and the trigger events come from the real overlap.
TEST_F(ItemTest, AFiredMarbleCollectsAnItemInItsWay) {
    Start();
    Seconds(4.5f);
    const Handle<Item> item(PlaceItem("ItemPause", {0.0f, 0.0f, 0.0f}));
    BallShooter::instance->Shoot({0.0f, 6.0f, 0.0f});
    const Handle<Sphere> shot = BallShooter::instance->flyingBall;
    ASSERT_TRUE(shot);
    // The item may be marked as collected or already be gone when the condition is looked at, so
    // both end the wait.
    ASSERT_TRUE(RunUntil([&] { return !item || item->collected(); }, 2.0f));
    Frames(1);
    EXPECT_TRUE(ChainLevel::Current().isPausing);
    EXPECT_TRUE(OnlyNormal());
    EXPECT_FALSE(shot);
}

// Bombs of the rain by their first frame.
class RainTest : public ItemTest {
  protected:
    void Watch() {
        for (FallingBomb* b : FindObjectsOfType<FallingBomb>()) {
            // insert() reports whether the id is new, so each bomb is timed once however many
            // frames it falls. An id stays usable after its bomb is gone, where a pointer would
            // not.
            if (seen.insert(b->id()).second) drops.push_back(Time::time());
        }
    }
    void RunWatching(float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
            Frames(1);
            Watch();
        }
    }
    // The routine runs up to its first wait inside this call, so a bomb can exist before any
    // frame. A test that wants its exact time has to call Watch() straight after.
    void Rain() { MonoUtils::instance->StartRoutine(MonoUtils::instance->RainBomb()); }
    // Works as a lock rather than a count of bombs in the air: it is already 1 while the rain
    // waits and has dropped nothing.
    int dropping() const { return MonoUtils::instance->numDroppingBomb; }

    std::set<std::uint64_t> seen;
    std::vector<float> drops;
};

TEST_F(RainTest, SixBombsAtLeastAGapApartAndTheLockUntilAGapAfterTheLast) {
    Start("1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5");
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 20.0f));
    const int before = MonoUtils::GetTotalBalls();
    Rain();  // the first bomb drops at once
    Watch();
    EXPECT_EQ(drops.size(), 1u);
    EXPECT_EQ(dropping(), 1);
    float lockedUntil = 0.0f;
    // Fifteen seconds of frames cover the whole rain; `lockedUntil` ends as the time of the last
    // frame on which the lock was still held.
    for (int f = 0; f < 15 * 60; ++f) {
        Frames(1);
        Watch();
        if (dropping() > 0) lockedUntil = Time::time();
    }
    ASSERT_EQ(drops.size(), 6u);
    for (std::size_t i = 1; i < drops.size(); ++i)
        EXPECT_GE(drops[i] - drops[i - 1], MonoUtils::RAIN_GAP - 1e-4f) << "drop " << i;
    EXPECT_NEAR(lockedUntil - drops.back(), MonoUtils::RAIN_GAP, 0.1f);
    EXPECT_LT(MonoUtils::GetTotalBalls(), before);  // the bombs blew marbles up
    EXPECT_TRUE(OnlyNormal());
}

TEST_F(RainTest, WaitsWhileThePlayStateIsNotNormalAndEndsOnAnEmptyBoard) {
    Start("1 2 3 4 5 1 2 3");
    Rain();  // nothing on the board yet
    RunWatching(0.55f);
    EXPECT_EQ(dropping(), 1);
    // Together 0.65 s, so on an empty board the lock opens between 0.55 and 0.65 s after the
    // start.
    RunWatching(0.1f);
    EXPECT_EQ(dropping(), 0);
    EXPECT_TRUE(drops.empty());

    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 20.0f));
    GameState::BeginReversing();
    Rain();
    RunWatching(2.0f);
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(dropping(), 1);
    GameState::EndReversing();
    const float resumed = Time::time();
    RunWatching(0.2f);
    ASSERT_EQ(drops.size(), 1u);
    // The waiting rain looks at the state once per poll, so it may resume one poll late; 0.02 s is
    // a little more than one frame.
    EXPECT_LE(drops[0] - resumed, MonoUtils::RAIN_POLL + 0.02f);
}

TEST(RainTarget, OneOrTwoPositionsGiveTheFirstAndLongerListsNeverTheLast) {
    Engine engine;  // the random generator is the engine's
    const std::vector<glm::vec3> one = {{1, 0, 0}};
    const std::vector<glm::vec3> two = {{1, 0, 0}, {2, 0, 0}};
    std::vector<glm::vec3> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back({static_cast<float>(i), 0, 0});
    EXPECT_FALSE(ChooseRainTarget({}));
    std::map<int, int> picked;
    // Fixed seeds make the counts the same on each run. The x of a position in `seven` is its
    // index, which is what gets counted.
    for (std::uint64_t s = 1; s <= 300; ++s) {
        Random::Seed(s);
        EXPECT_EQ(ChooseRainTarget(one), one[0]);
        EXPECT_EQ(ChooseRainTarget(two), two[0]);
        ++picked[static_cast<int>(ChooseRainTarget(seven)->x)];
    }
    EXPECT_EQ(picked.count(6), 0u);
    // r <= 5 (6 in 10) picks the fifth or sixth; the rest is uniform over the first six.
    EXPECT_NEAR(picked[4] + picked[5], 300 * (0.6 + 0.4 * 2.0 / 6.0), 30);
    EXPECT_NEAR(picked[0], 300 * 0.4 / 6.0, 15);
}

TEST_F(RainTest, PositionsInterleaveThePathsFrontFirst) {
    Attacks level = Level({Listed("1 2 3")}, 0.3f, {Straight(-30, 4, 6), Straight(-30, 4, 3)});
    Play(level, 3);
    ASSERT_TRUE(RunUntil([&] { return path(1).spheres.size() == 1; }, 20.0f));
    const auto a = Marbles(0);
    const auto b = Marbles(1);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(MonoUtils::GetTotalBalls(), 5);
    // Taken index by index across the paths; a path that has run out of marbles is skipped, so
    // path 0 supplies the rest once path 1 has given its only one.
    const std::vector<glm::vec3> want = {a[0]->position(), b[0]->position(), a[1]->position(),
                                         a[2]->position(), a[3]->position()};
    EXPECT_EQ(MonoUtils::GetPositions(), want);
}

TEST_F(RainTest, AFallingBombLandsAsABombShot) {
    // Alternating colours leave no equal neighbours, so the marbles that go are those the bomb
    // itself takes.
    Start("1 2 1 2 1 2 1");
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 20.0f));
    // A marble of the player's is in flight meanwhile; it keeps its flight.
    Sphere* shot = FlyingMarble({0.0f, -3.0f, 0.0f});
    const auto marbles = Marbles();
    Sphere* target = marbles[3];
    // The target and two neighbours on each side.
    const std::vector<Sphere*> blast = {marbles[1], marbles[2], marbles[3], marbles[4], marbles[5]};
    Node* bomb = Instantiate(MonoUtils::Get().rainBomb, target->position());
    bomb->GetComponent<FallingBomb>()->Land();
    for (Sphere* s : blast)
        EXPECT_TRUE(s->willExplode);
    EXPECT_FALSE(marbles[0]->willExplode);
    Frames(2);
    // Exactly five fewer, which also shows that the marbles past the fifth were spared.
    EXPECT_EQ(path().spheres.size(), marbles.size() - blast.size());
    EXPECT_EQ(
        std::count(GameState::states().begin(), GameState::states().end(), GameState::State::Flying),
        1);
    EXPECT_EQ(shot->status, Sphere::Status::Flying);

    // On empty ground it only explodes.
    const std::size_t left = path().spheres.size();
    Node* miss = Instantiate(MonoUtils::Get().rainBomb, glm::vec3(0.0f, -6.0f, 0.0f));
    miss->GetComponent<FallingBomb>()->Land();
    Frames(2);
    EXPECT_EQ(path().spheres.size(), left);
}

}  // namespace
}  // namespace orbrail
