#include "chain/mono_utils.h"
#include "engine/engine.h"
#include "support/matching_board.h"

namespace orbrail::testing_chain {
namespace {

using T = Sphere::Type;

bool Has(GameState::State s) {
    return std::find(GameState::states().begin(), GameState::states().end(), s) !=
           GameState::states().end();
}

// Of the places ahead of and behind the touched marble the nearer is taken, unless it is
// not much nearer and the other lies much more in the line of flight.
TEST_F(MatchingTest, HitTakesThePlaceTheShotComesToward) {
    struct Case {
        const char* name;
        glm::vec3 offset, direction;
        bool ahead;
    };
    const Case cases[] = {
        {"from the hole side", {0.5f, 0.1f, 0}, {-1, 0, 0}, true},
        {"from the entrance side", {-0.5f, 0.1f, 0}, {1, 0, 0}, false},
        {"straight down, just ahead", {0.09f, 0.512f, 0}, {0, -1, 0}, true},
        {"down-left, just ahead", {0.09f, 0.512f, 0}, {-0.766f, -0.643f, 0}, false},
        {"down-right, just behind", {-0.09f, 0.512f, 0}, {0.766f, -0.643f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto seg = Segment({{T::Sphere1}, {T::Sphere2}, {T::Sphere3}}, 1.0f, 0.0f);
        Sphere* o = seg[1];
        Sphere* shot = HitAt(T::Sphere4, *o, c.offset, c.direction);
        EXPECT_EQ(shot->status, Sphere::Status::Joining);
        EXPECT_EQ(IndexOf(shot), c.ahead ? 1 : 2);
        EXPECT_EQ(shot->join().leader.get(), c.ahead ? seg[0] : seg[1]);
        EXPECT_EQ(shot->join().follower.get(), c.ahead ? seg[1] : seg[2]);
        EXPECT_TRUE(Has(GameState::State::Joining));
        EXPECT_FALSE(Has(GameState::State::Flying));
        // It settles into one segment in list order, in the middle of which it was put.
        ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));
        EXPECT_EQ(Segments().size(), 1u);
        EXPECT_TRUE(GameState::IsNormal());
    }
}

TEST_F(MatchingTest, ShotAheadOfAHeadBecomesTheHeadWithItsSpeedAndRamp) {
    const auto seg = Segment({{T::Sphere1}, {T::Sphere2}, {T::Pusher}}, 0.0f, 0.0f);
    Sphere* head = seg[0];
    path().endSlowDownTime = Time::time() + 2.0f;
    head->tweeningTo = 1.0f;
    head->SetSpeed(2.0f);  // ramps from 2.0 down to 1.0 over 2 s

    Sphere* shot = Fire(T::Sphere3, {2.0f, 0.0f, 0.0f}, {-1, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Joining; }, 1.0f));
    EXPECT_FALSE(shot->join().leader);
    EXPECT_EQ(shot->join().follower.get(), head);
    EXPECT_FALSE(head->boosts().pushing);  // nothing ahead to push
    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));

    EXPECT_TRUE(shot->isHeader());
    EXPECT_EQ(head->leader(), shot);
    EXPECT_EQ(IndexOf(shot), 0);
    EXPECT_EQ(shot->tweeningTo, std::optional<float>(1.0f));
    const float before = shot->speed;
    Frames(30);
    EXPECT_NEAR(Sphere::GetDistance(*head, *shot), Sphere::SPACING, 1e-3f);
    EXPECT_LT(shot->speed, before);  // still on the old head's ramp
    EXPECT_GT(shot->speed, 1.0f);
    EXPECT_NEAR(head->speed, shot->speed, 0.02f);  // the follower copies it a frame late
}

TEST_F(MatchingTest, ShotBehindATailPushesItsSegmentWhichThenStops) {
    const auto seg = Segment({{T::Sphere1}, {T::Sphere2}}, 0.0f, 1.0f);
    Sphere* shot = Fire(T::Sphere3, {-2.0f, 0.0f, 0.0f}, {1, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Joining; }, 1.0f));
    EXPECT_EQ(shot->join().leader.get(), seg[1]);
    EXPECT_FALSE(shot->join().follower);
    EXPECT_TRUE(seg[0]->boosts().pushing);
    EXPECT_FLOAT_EQ(seg[0]->speed, 1.0f + Sphere::PUSH_SPEED);
    EXPECT_FLOAT_EQ(shot->join().headSpeedBeforePushing, 1.0f);

    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));
    EXPECT_EQ(shot->leader(), seg[1]);
    EXPECT_FALSE(seg[0]->boosts().pushing);
    // Pushed speed − 3.5 − the speed before the push (no marble behind): 0.
    for (Sphere* s : {seg[0], seg[1], shot})
        EXPECT_FLOAT_EQ(s->speed, 0.0f);
    const float x = seg[0]->position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(seg[0]->position().x, x);
    EXPECT_NEAR(Sphere::GetDistance(*shot, *seg[1]), Sphere::SPACING, 1e-3f);
}

TEST_F(MatchingTest, ShotJoiningAheadOfAHeadPushesTheSegmentItTouches) {
    const auto front = Segment({{T::Sphere2}}, 1.0f, 0.0f);
    const auto rear = Segment({{T::Sphere1}, {T::Sphere3}, {T::Pusher}}, 0.1f, 0.5f);
    Sphere* shot = HitAt(T::Sphere4, *rear[0], {0.5f, 0.1f, 0}, {-1, 0, 0});
    ASSERT_FALSE(shot->join().leader);
    // Sliding in, it touches the marble ahead, which becomes its leader and is pushed on.
    ASSERT_TRUE(RunUntil([&] { return shot->join().leader.get() == front[0]; }, 0.5f));
    EXPECT_TRUE(front[0]->boosts().pushing);
    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));
    EXPECT_EQ(Kinds(), (std::vector<T>{T::Sphere2, T::Sphere4, T::Sphere1, T::Sphere3, T::Pusher}));
    EXPECT_EQ(Segments().size(), 1u);
    EXPECT_FALSE(front[0]->boosts().pushing);
    EXPECT_FLOAT_EQ(front[0]->speed, 0.5f);  // the rear part's speed
}

// A group check elsewhere on the path while a shot is joining: the gap the shot pushes open
// is no gap of the gap rule, whatever the shot's colour, so the push goes on and the joined
// segment runs at its old speed.
TEST_F(MatchingTest, GapRuleLeavesAJoinUnderWayAlone) {
    const struct {
        const char* name;
        T shot;
    } cases[] = {{"unlike both neighbours", T::Sphere5}, {"like the marble behind", T::Sphere3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto seg =
            Segment({{T::Sphere1}, {T::Sphere2}, {T::Sphere3}, {T::Sphere4}, {T::Pusher}}, 1.0f, 1.0f);
        Sphere* shot = HitAt(c.shot, *seg[1], {-0.5f, 0.1f, 0}, {1, 0, 0});
        ASSERT_EQ(shot->join().leader.get(), seg[1]);
        path().ArrangeSpheres(false);
        EXPECT_FLOAT_EQ(seg[0]->speed, 1.0f + Sphere::PUSH_SPEED);
        EXPECT_FALSE(GameState::IsReversing());
        ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));
        Frames(2);
        EXPECT_EQ(Segments().size(), 1u);
        for (const auto& m : path().spheres) {
            EXPECT_NEAR(m->speed, 1.0f, 1e-5f) << IndexOf(m.get());
            EXPECT_EQ(m->direction(), 1);
        }
    }
}

// A shot landing inside a segment that rolls back to close a gap: the front part, pushed on
// towards the entrance, cannot pull away from the part behind, so the slide ends at once,
// and the joined segment goes on rolling back until the segment behind catches it.
TEST_F(MatchingTest, ShotInARollingBackSegmentRollsBackWithIt) {
    // The marbles facing each other across the gap match, as at the start of a roll-back.
    const auto front = Segment({{T::Sphere1}, {T::Sphere2}, {T::Sphere4}}, 1.0f, 0.0f);
    const auto rear = Segment({{T::Sphere4}, {T::Sphere5}, {T::Pusher}}, -2.0f, 0.0f);
    path().Reverse(*front[2], false);
    ASSERT_EQ(front[0]->direction(), -1);
    Sphere* shot = HitAt(T::Sphere5, *front[0], {-0.5f, 0.1f, 0}, {1, 0, 0});
    ASSERT_EQ(shot->join().leader.get(), front[0]);
    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 0.15f));
    Frames(1);
    for (Sphere* m : {front[0], shot, front[1], front[2]}) {
        EXPECT_FLOAT_EQ(m->speed, Sphere::REVERSE_SPEED);
        EXPECT_EQ(m->direction(), -1);
    }
    EXPECT_TRUE(GameState::IsReversing());
    ASSERT_TRUE(RunUntil([&] { return rear[0]->leader() != nullptr; }, 1.0f));
    Frames(2);
    EXPECT_FALSE(GameState::IsReversing());
    EXPECT_EQ(Segments().size(), 1u);
}

// A wave that reaches the pusher of the wave ahead (its head, or a shot that joined as its
// head while passing through that pusher) blows the pusher up and runs 3.4 faster until it
// reaches the wave ahead.
TEST_F(MatchingTest, WaveReplacesThePusherAheadAndSpeedsUpUntilItArrives) {
    for (const bool byShot : {false, true}) {
        SCOPED_TRACE(byShot ? "shot through the pusher" : "head meets the pusher");
        Board();
        const auto ahead = Segment({{T::Sphere2}, {T::Pusher}}, 1.42f, 0.0f);
        const auto wave =
            Segment({{T::Sphere1}, {T::Sphere3}, {T::Pusher}}, byShot ? 0.0f : 0.2f, 1.0f);
        const Handle<Sphere> pusher(ahead[1]);
        Sphere* head = wave[0];
        if (byShot) {
            head = Fire(T::Sphere5, {0.46f, 1.0f, 0.0f}, {0, -1, 0});
            ASSERT_TRUE(
                RunUntil([&] { return head->join().touchedPusher.get() == ahead[1]; }, 0.5f));
        }
        ASSERT_TRUE(
            RunUntil([&] { return !pusher || pusher->status == Sphere::Status::Destroyed; }, 1.0f));
        EXPECT_TRUE(head->isHeader());
        EXPECT_TRUE(head->boosts().replacingPusher);
        EXPECT_TRUE(GameState::IsReplacingPusher());
        EXPECT_FLOAT_EQ(head->speed, 1.0f + Sphere::REPLACE_SPEED);
        ASSERT_TRUE(RunUntil([&] { return Segments().size() == 1; }, 1.0f));
        Frames(1);
        EXPECT_FALSE(head->boosts().replacingPusher);
        EXPECT_TRUE(GameState::IsNormal());
        EXPECT_FLOAT_EQ(ahead[0]->speed, 1.0f);
        EXPECT_EQ(score(), 0);  // a replaced pusher gives no bonus
    }
}

TEST_F(MatchingTest, JoiningMarbleWithNoRoomIsLostAndItsPushTakenBack) {
    // The rear marble 0.1 from the entrance: no place 0.26 behind it to slide to.
    const float entrance = path().waypoints()[0].x;
    const auto seg = Segment({{T::Sphere1}, {T::Sphere2}}, entrance + 0.1f + Sphere::SPACING, 1.0f);
    Sphere* shot = HitAt(T::Sphere3, *seg[1], {-0.45f, 0.1f, 0}, {1, 0, 0});
    ASSERT_EQ(shot->join().leader.get(), seg[1]);
    EXPECT_TRUE(seg[0]->boosts().pushing);
    const Handle<Sphere> lost(shot);
    Frames(2);
    EXPECT_FALSE(lost);
    EXPECT_EQ(path().spheres.size(), 2u);
    EXPECT_TRUE(GameState::IsNormal());
    EXPECT_FALSE(seg[0]->boosts().pushing);
    EXPECT_FLOAT_EQ(seg[0]->speed, 1.0f);
}

TEST_F(MatchingTest, ShotsFlyThroughPushersAndTheTracer) {
    const auto seg = Segment({{T::Sphere1}, {T::Pusher}}, 1.0f, 0.0f);
    Node* tracerNode = Instantiate(MonoUtils::Get().trace[0]);
    Sphere* tracer = tracerNode->GetComponent<Sphere>();
    tracer->Init(&path());
    Place(*tracer, -1.0f);
    tracer->speed = 0.0f;

    Sphere* throughPusher = Fire(T::Sphere2, {0.4f, -2.0f, 0.0f}, {0, 1, 0});
    ASSERT_TRUE(
        RunUntil([&] { return throughPusher->join().touchedPusher.get() == seg[1]; }, 1.0f));
    ASSERT_TRUE(RunUntil([&] { return throughPusher->position().y > 1.0f; }, 1.0f));
    EXPECT_EQ(throughPusher->status, Sphere::Status::Flying);
    EXPECT_FALSE(throughPusher->join().touchedPusher);  // forgotten when it left the pusher
    Destroy(throughPusher->node());
    GameState::EndFlying();

    Sphere* throughTracer = Fire(T::Sphere2, {-1.0f, -2.0f, 0.0f}, {0, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return throughTracer->position().y > 1.0f; }, 1.0f));
    EXPECT_EQ(throughTracer->status, Sphere::Status::Flying);
    EXPECT_EQ(path().spheres.size(), 2u);
}

}  // namespace
}  // namespace orbrail::testing_chain
