#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <glm/geometric.hpp>

#include "chain/game_state.h"
#include "chain/pusher.h"
#include "chain/trace.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "support/chain_scene.h"

namespace orbrail::testing_chain {
namespace {

using T = Sphere::Type;

int CountOf(const std::vector<T>& kinds, T t) {
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), t));
}

TEST_F(ChainTest, RandomWaveOfOneMarbleEndsWithItsPusher) {
    Play(Level({RandomWave(1, 1)}));
    ASSERT_TRUE(RunUntil([&] { return path().spheres.size() == 2; }, 10.0f));
    const auto marbles = Marbles();
    EXPECT_TRUE(IsNormalKind(marbles[0]->type));
    EXPECT_EQ(marbles[1]->type, T::Pusher);
    EXPECT_EQ(marbles[1]->leader(), marbles[0]);
    // The pusher comes once the marble has moved one spacing from the entrance.
    EXPECT_GE(glm::length(marbles[0]->position() - path().waypoints()[0]), Sphere::SPACING);
    Frames(30);
    EXPECT_EQ(path().spheres.size(), 2u);
    EXPECT_TRUE(path().completeSpawning);
}

// The pusher's wheels step through the tread's pictures as it rolls.
TEST_F(ChainTest, PusherWheelsTurnWhileItRolls) {
    Play(Level({RandomWave(3, 3)}));
    ASSERT_TRUE(RunUntil([&] { return path().spheres.size() == 4; }, 10.0f));
    Sphere* pusher = Marbles().back();
    ASSERT_EQ(pusher->type, T::Pusher);
    SpriteRenderer* wheel = pusher->node()->FindChild("Wheel1")->GetComponent<SpriteRenderer>();
    std::set<std::string> seen;
    for (int f = 0; f < 40; ++f) {
        Frames(1);
        seen.insert(wheel->sprite);
    }
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.count("marble/Wheel/0") + seen.count("marble/Wheel/1") +
                  seen.count("marble/Wheel/2") + seen.count("marble/Wheel/3"),
              seen.size());
    // A tread moved back past 0 wraps round to the last frames.
    EXPECT_EQ(Pusher::WheelPicture(-0.1f), "marble/Wheel/3");
    EXPECT_EQ(Pusher::WheelPicture(1.3f), "marble/Wheel/1");
}

TEST_F(ChainTest, HiddenAndBlackCountsAreCappedByTheWave) {
    struct Case {
        int n, hidden, black, wantHidden, wantBlack;
    };
    const Case cases[] = {{4, 5, 5, 3, 0}, {6, 1, 2, 1, 2}, {5, 2, 9, 2, 2}, {1, 3, 3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " hidden " << c.hidden);
        Play(Level({RandomWave(c.n, c.n, c.hidden, c.black)}), 3);
        ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 20.0f));
        const auto kinds = Kinds();
        ASSERT_EQ(kinds.size(), static_cast<std::size_t>(c.n + 1));
        EXPECT_TRUE(IsNormalKind(kinds.front()));  // the first marble is never special
        EXPECT_EQ(kinds.back(), T::Pusher);
        EXPECT_EQ(CountOf(kinds, T::Hidden), c.wantHidden);
        EXPECT_EQ(CountOf(kinds, T::Black), c.wantBlack);
    }
}

TEST_F(ChainTest, ListedWavesFollowTheirTokens) {
    Play(Level({Listed("2")}));
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 10.0f));
    EXPECT_EQ(Kinds(), (std::vector<T>{T::Sphere2, T::Pusher}));

    Play(Level({Listed("1  b h i2")}));
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 10.0f));
    const auto marbles = Marbles();
    ASSERT_EQ(marbles.size(), 6u);
    EXPECT_EQ(marbles[0]->type, T::Sphere1);
    EXPECT_TRUE(IsNormalKind(marbles[1]->type));  // the empty token
    EXPECT_EQ(marbles[2]->type, T::Black);
    EXPECT_EQ(marbles[3]->type, T::Hidden);
    EXPECT_TRUE(IsNormalKind(marbles[3]->hiddenType));
    EXPECT_EQ(marbles[4]->iceLayer, 2);
    EXPECT_EQ(marbles[5]->type, T::Pusher);
    Frames(1);
    EXPECT_NE(marbles[4]->iceCover(), nullptr);
    EXPECT_TRUE(marbles[0]->shadow);
    EXPECT_FALSE(marbles[2]->shadow);  // black marbles cast none
    // One segment, linked in list order.
    for (std::size_t i = 1; i < marbles.size(); ++i)
        EXPECT_EQ(marbles[i]->leader(), marbles[i - 1]);
    // The census counts normal marbles and the hidden colour, not black or the pusher.
    int counted = 0;
    for (const SphereType& e : ChainLevel::Current().currentTypes)
        counted += e.number;
    EXPECT_EQ(counted, 4);
}

TEST_F(ChainTest, LinksAndNeighbourQueries) {
    Play(Level({Listed("1 h 2 3")}));
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 10.0f));
    Frames(12);  // the pusher waits at the entrance until its leader is one spacing in
    const auto m = Marbles();  // 1, h, 2, 3, pusher
    ASSERT_EQ(m.size(), 5u);
    // The arc distance along the straight path is the spacing times the places between.
    EXPECT_NEAR(Sphere::GetDistance(*m[4], *m[0]), 4 * Sphere::SPACING, 1e-3f);
    EXPECT_NEAR(Sphere::GetDistance(*m[3], *m[2]), Sphere::SPACING, 1e-3f);
    EXPECT_EQ(m[0]->newFollower(), nullptr);  // its follower is hidden
    EXPECT_EQ(m[2]->newLeader(), nullptr);    // its leader is hidden
    EXPECT_EQ(m[3]->newFollower(), nullptr);  // its follower is the pusher
    EXPECT_EQ(m[2]->newFollower(), m[3]);
    EXPECT_EQ(m[3]->GetAroundSpheres(2), (std::vector<Sphere*>{m[1], m[2], m[3]}));
    EXPECT_EQ(m[1]->GetAroundSpheres(1), (std::vector<Sphere*>{m[0], m[1], m[2]}));
    EXPECT_EQ(m[2]->GetNext(), m[1]);
    EXPECT_EQ(m[2]->GetPrevious(), m[3]);
    EXPECT_EQ(m[0]->GetNext(), nullptr);
    EXPECT_EQ(m[4]->GetPrevious(), nullptr);
    EXPECT_EQ(m[3]->GetHead(), m[0]);
    EXPECT_EQ(m[1]->GetTail(), m[4]);
    m[1]->OnCut();
    EXPECT_TRUE(m[2]->isHeader());
    EXPECT_EQ(m[1]->follower(), nullptr);
    EXPECT_EQ(m[4]->GetHead(), m[2]);
    EXPECT_EQ(m[0]->GetTail(), m[1]);
}

TEST_F(ChainTest, CensusFollowsKindChanges) {
    Play(Level({Listed("2 h b 2")}));
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 10.0f));
    const auto census = [] {
        std::map<T, int> out;
        for (const SphereType& e : ChainLevel::Current().currentTypes)
            out[e.type] = e.number;
        return out;
    };
    const auto m = Marbles();  // 2, h, b, 2, pusher
    const T hidden = m[1]->hiddenType;
    std::map<T, int> want = {{T::Sphere2, 2}};
    ++want[hidden];
    EXPECT_EQ(census(), want);
    SphereController::ChangeSphereType(*m[1], T::Sphere5);  // a hidden marble shows a colour
    if (--want[hidden] == 0) want.erase(hidden);
    ++want[T::Sphere5];
    EXPECT_EQ(census(), want);
    SphereController::ChangeSphereType(*m[2], T::Sphere2);  // black becomes a colour
    SphereController::ChangeSphereType(*m[0], T::Black);    // and a colour becomes black
    EXPECT_EQ(census(), want);
    SphereController::RemoveFromListTypes(T::Sphere4);  // absent: nothing changes
    m[3]->MyDestroy();
    if (--want[T::Sphere2] == 0) want.erase(T::Sphere2);
    EXPECT_EQ(census(), want);
    EXPECT_EQ(path().spheres.size(), 4u);

    // An exploding marble leaves the list at once and its node shrinks away in 0.4 s.
    const Handle<Sphere> exploding(m[0]);
    m[0]->Explode();
    EXPECT_EQ(path().spheres.size(), 3u);
    EXPECT_TRUE(m[1]->isHeader());
    Frames(12);
    ASSERT_TRUE(exploding);
    EXPECT_LT(exploding->node()->localScale().x, 1.0f);
    Frames(20);
    EXPECT_FALSE(exploding);
}

TEST_F(ChainTest, SecondPathStartsLaterAndSlowsDownForHalfAsLong) {
    Play(Level({Listed("1 2")}, 1.0f, {Straight(-4, 4, 2), Straight(-4, 4, -2)}), 5);
    float start[2] = {-1, -1};
    float slowDown[2] = {0, 0};
    ASSERT_TRUE(RunUntil(
        [&] {
            for (int i = 0; i < 2; ++i) {
                if (start[i] < 0 && !path(i).spheres.empty()) {
                    start[i] = Time::time();
                    slowDown[i] = path(i).endSlowDownTime - Time::time();
                }
            }
            return start[0] >= 0 && start[1] >= 0;
        },
        15.0f));
    EXPECT_GE(start[1] - start[0], 4.0f - 0.02f);
    EXPECT_LE(start[1] - start[0], 7.0f + 0.02f);
    EXPECT_NEAR(slowDown[0], 2.5f, 1e-4f);
    EXPECT_NEAR(slowDown[1], 2.5f, 1e-4f);

    Play(Level({Listed("1 2")}), 5);
    ASSERT_TRUE(RunUntil([&] { return !path().spheres.empty(); }, 10.0f));
    EXPECT_NEAR(path().endSlowDownTime - Time::time(), 5.0f, 1e-4f);
}

TEST_F(ChainTest, BackwardEffectHoldsNewWavesButNotAStartedOne) {
    Play(Level({Listed("1 2 3 4")}));
    GameState::BeginBackwarding();
    Frames(6 * 60);
    EXPECT_TRUE(path().spheres.empty());
    GameState::EndBackwarding();
    ASSERT_TRUE(RunUntil([&] { return !path().spheres.empty(); }, 1.5f));
    GameState::BeginBackwarding();
    // The entering head is not at the level speed, so it keeps going, and the wave goes on.
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 5.0f));
    EXPECT_EQ(path().spheres.size(), 5u);
}

TEST_F(ChainTest, HeadReachingTheHoleHandsItsSpeedOnAndTheChainDrains) {
    Play(Level({Listed("1 2 3")}, 1.0f, {Straight(-2, 2)}));
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 10.0f));
    Sphere* head = Marbles()[0];
    Sphere* next = Marbles()[1];
    const Handle<Sphere> headHandle(head);
    float lastSpeed = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (headHandle) lastSpeed = headHandle->speed;
            return !headHandle;
        },
        10.0f));
    EXPECT_EQ(main().numBallFallHoles, 1);
    EXPECT_EQ(Marbles()[0], next);
    EXPECT_TRUE(next->isHeader());
    EXPECT_NEAR(next->speed, lastSpeed, 0.05f);
    ASSERT_TRUE(RunUntil([&] { return path().spheres.empty(); }, 10.0f));
    EXPECT_EQ(main().numBallFallHoles, 3);  // the pusher is not counted
    EXPECT_EQ(main().numCompletePaths, 1);
    EXPECT_TRUE(ChainLevel::Current().currentTypes.empty());
}

TEST_F(ChainTest, APathClearedWhileItsLastWaveComesInStillCompletes) {
    // Every marble is removed as soon as it enters, so the list is empty when the random
    // wave would make its pusher, and no pusher comes.
    Play(Level({RandomWave(3, 3)}));
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Sphere* s : Marbles())
                s->MyDestroy();
            return path().completeSpawning;
        },
        20.0f));
    Frames(5);
    EXPECT_TRUE(path().spheres.empty());
    EXPECT_EQ(main().numCompletePaths, 1);
}

TEST_F(ChainTest, EntryRampAndSpeedChanges) {
    Play(Level({Listed("1 2")}, 0.5f, {Straight(-4, 40)}));
    ASSERT_TRUE(RunUntil([&] { return !path().spheres.empty(); }, 10.0f));
    Sphere* head = Marbles()[0];
    const float end = path().endSlowDownTime;
    Frames(1);
    EXPECT_FLOAT_EQ(head->speed, Sphere::ENTRY_SPEED);
    ASSERT_TRUE(head->tweeningTo.has_value());
    float previous = head->speed;
    while (Time::time() < end + 0.1f) {
        Frames(1);
        EXPECT_LE(head->speed, previous + 1e-6f);
        previous = head->speed;
    }
    EXPECT_FLOAT_EQ(head->speed, 0.5f);
    EXPECT_FALSE(head->tweeningTo.has_value());
    EXPECT_FLOAT_EQ(Marbles()[1]->speed, 0.5f);  // followers copy their head

    head->SetSpeed(2.0f);  // no ramp: taken as given
    EXPECT_FLOAT_EQ(head->speed, 2.0f);
    head->tweeningTo = 0.5f;  // a ramp target past its end time is taken at once
    head->SetSpeed(3.0f);
    EXPECT_FLOAT_EQ(head->speed, 0.5f);

    // A removed head that was replacing a pusher hands on its speed less the boost.
    head->SetSpeedAtOnce(0.5f);
    head->BoostToReplacePusher();
    Sphere* follower = head->follower();
    head->MyDestroy();
    EXPECT_NEAR(follower->speed, 0.5f, 1e-5f);
    EXPECT_TRUE(follower->isHeader());
    EXPECT_FALSE(GameState::IsReplacingPusher());
}

TEST_F(ChainTest, PausesStopHeadsAtTheLevelSpeed) {
    Play(Level({Listed("1 2 3")}, 0.5f, {Straight(-4, 40)}));
    ASSERT_TRUE(RunUntil([&] { return path().spheres.size() == 4; }, 10.0f));
    // During the entry slow-down the pause effect does not hold the wave.
    ChainLevel::Current().isPausing = true;
    const glm::vec3 before = Marbles()[0]->position();
    Frames(5);
    EXPECT_GT(glm::length(Marbles()[0]->position() - before), 0.1f);
    // At the level speed it does, followers included.
    ChainLevel::Current().isPausing = false;
    Frames(6 * 60);
    ChainLevel::Current().isPausing = true;
    Frames(1);
    std::vector<glm::vec3> at;
    for (Sphere* s : Marbles())
        at.push_back(s->position());
    Frames(30);
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(Marbles()[i]->position(), at[i]);
    ChainLevel::Current().isPausing = false;
    // A covering dialog stops the chain too, but not the tracer.
    Play(Level({Listed("1")}, 0.5f, {Straight(-4, 40)}));
    Frames(40);
    GameState::SetPauseGame(true);
    ASSERT_NE(path().tracer(), nullptr);
    const glm::vec3 tracerAt = path().tracer()->position();
    Frames(10);
    EXPECT_GT(glm::length(path().tracer()->position() - tracerAt), 0.5f);
    GameState::SetPauseGame(false);
}

}  // namespace
}  // namespace orbrail::testing_chain
