#include "engine/sprite_renderer.h"
#include "support/matching_board.h"

namespace orbrail::testing_chain {
namespace {

using T = Sphere::Type;
using Row = std::vector<T>;

int CountOf(GameState::State s) {
    return static_cast<int>(std::count(GameState::states().begin(), GameState::states().end(), s));
}

class GroupTest : public MatchingTest {
  protected:
    bool UntilScore(int atLeast, float seconds = 2.0f) {
        return RunUntil([&] { return score() >= atLeast; }, seconds);
    }
};

TEST_F(GroupTest, ARunOfThreeOrMoreExplodesForItsSizeScore) {
    const struct {
        int run;
        int points;
    } cases[] = {{3, 156}, {4, 260}, {5, 390}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        Board();
        std::vector<M> kinds{{T::Sphere2}};
        for (int i = 1; i < c.run; ++i)
            kinds.push_back({T::Sphere1});
        kinds.push_back({T::Sphere3});
        const auto seg = Segment(kinds, 1.0f, 0.0f);
        DropOn(T::Sphere1, *seg[1]);
        ASSERT_TRUE(UntilScore(1));
        EXPECT_EQ(score(), c.points);
        EXPECT_EQ(Kinds(), (Row{T::Sphere2, T::Sphere3}));
        // The census has lost the colour, and the shot counted while it was on the path.
        for (const SphereType& e : ChainLevel::Current().currentTypes)
            EXPECT_NE(e.type, T::Sphere1);
    }
}

TEST_F(GroupTest, AnIcedMarbleInAGroupLosesALayerAndStays) {
    const auto seg =
        Segment({{T::Sphere2}, {T::Sphere1}, {T::Sphere1, 2}, {T::Sphere3}}, 1.0f, 0.0f);
    EXPECT_EQ(seg[2]->iceCover()->GetComponent<SpriteRenderer>()->sprite, "ice/2");
    DropOn(T::Sphere1, *seg[1]);
    ASSERT_TRUE(UntilScore(1));
    EXPECT_EQ(score(), 156);  // the iced marble counts in the group
    EXPECT_EQ(Kinds(), (Row{T::Sphere2, T::Sphere1, T::Sphere3}));
    EXPECT_EQ(seg[2]->status, Sphere::Status::Moving);
    EXPECT_EQ(seg[2]->iceLayer, 1);
    EXPECT_EQ(seg[2]->iceCover()->GetComponent<SpriteRenderer>()->sprite, "ice/1");
}

TEST_F(GroupTest, HiddenNeighbourIsRevealedAndAHiddenFirstMarbleBlocksTheGroup) {
    // A hidden marble just in front of the group shows its colour when the group explodes.
    auto seg =
        Segment({{T::Sphere2}, {T::Hidden}, {T::Sphere1}, {T::Sphere1}, {T::Sphere3}}, 1.5f, 0.0f);
    const T colour = seg[1]->hiddenType;
    DropOn(T::Sphere1, *seg[2]);
    ASSERT_TRUE(UntilScore(1));
    EXPECT_EQ(seg[1]->type, colour);
    EXPECT_EQ(seg[1]->GetComponent<SpriteRenderer>()->sprite,
              "marble/" + std::string(KindName(colour)));

    // A run of hidden marbles is never removed: a bomb-marked group starting with one
    // does not explode.
    Board();
    seg = Segment({{T::Hidden}, {T::Hidden}, {T::Sphere1}}, 1.0f, 0.0f);
    for (Sphere* s : seg)
        s->willExplode = true;
    path().OnListSpheresChanged(*seg[2], 1);
    Frames(1);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(path().spheres.size(), 3u);
}

TEST_F(GroupTest, MatchingGapHaltsThenRollsBackAndTheJointExplodesAgain) {
    // front S3 S2 S2 | S1 S1 (+ shot S1) | rear S2 S3 pusher
    const auto seg = Segment({{T::Sphere3},
                              {T::Sphere2},
                              {T::Sphere2},
                              {T::Sphere1},
                              {T::Sphere1},
                              {T::Sphere2},
                              {T::Sphere3},
                              {T::Pusher}},
                             2.0f, 0.0f);
    DropOn(T::Sphere1, *seg[3]);
    ASSERT_TRUE(UntilScore(156));
    const float t0 = Time::time();
    const float x0 = seg[2]->position().x;
    EXPECT_TRUE(GameState::IsReversing());

    ASSERT_TRUE(RunUntil([&] { return Time::time() >= t0 + 0.25f; }, 1.0f));
    EXPECT_FLOAT_EQ(seg[2]->position().x, x0);  // halted
    EXPECT_FLOAT_EQ(seg[0]->speed, 0.0f);

    ASSERT_TRUE(RunUntil([&] { return seg[0]->direction() == -1; }, 0.1f));
    EXPECT_GE(Time::time(), t0 + 0.3f - 1e-4f);
    EXPECT_FLOAT_EQ(seg[0]->speed, Sphere::REVERSE_SPEED);
    const float t1 = Time::time();
    const float x1 = seg[2]->position().x;
    Frames(6);
    EXPECT_NEAR(x1 - seg[2]->position().x, Sphere::REVERSE_SPEED * (Time::time() - t1), 0.02f);

    // The rear marble meets the rear segment: S2 S2 S2 explode; then S3 meets S3.
    ASSERT_TRUE(UntilScore(312));
    ASSERT_TRUE(RunUntil([&] { return Segments().size() == 1 && GameState::IsNormal(); }, 3.0f));
    EXPECT_EQ(score(), 312);
    EXPECT_EQ(Kinds(), (Row{T::Sphere3, T::Sphere3, T::Pusher}));
    EXPECT_EQ(seg[0]->direction(), 1);
}

TEST_F(GroupTest, ACatchUpIsExaminedOnlyWhenTheFrontRolledBack) {
    for (const bool rolledBack : {false, true}) {
        SCOPED_TRACE(rolledBack);
        Board();
        const auto front = Segment({{T::Sphere1}, {T::Sphere1}}, 2.0f, 0.0f);
        const auto rear = Segment({{T::Sphere1}, {T::Sphere2}, {T::Pusher}}, 0.9f, 1.0f);
        if (rolledBack) path().Reverse(*front[1], false);
        ASSERT_TRUE(RunUntil([&] { return rear[0]->leader() != nullptr || score() > 0; }, 2.0f));
        Frames(2);
        // Three of a colour meet at the joint; only a rolled-back front has them checked.
        EXPECT_EQ(score(), rolledBack ? 156 : 0);
        EXPECT_EQ(Segments().size(), 1u);
        EXPECT_TRUE(GameState::IsNormal());
    }
}

TEST_F(GroupTest, OnlyOneSegmentRollsBackAtATime) {
    // S4 S2 (stopped) | gap (wide enough that the push of the join does not close it) |
    // S2 S3 S1 S1 S3 S4 pusher, moving on at 0.5.
    const auto front = Segment({{T::Sphere4}, {T::Sphere2}}, 3.0f, 0.0f);
    const auto seg = Segment({{T::Sphere2},
                              {T::Sphere3},
                              {T::Sphere1},
                              {T::Sphere1},
                              {T::Sphere3},
                              {T::Sphere4},
                              {T::Pusher}},
                             1.0f, 0.5f);
    DropOn(T::Sphere1, *seg[2]);
    ASSERT_TRUE(UntilScore(156));
    // Both gaps match; the first one (nearest the hole) rolls back, the other waits.
    EXPECT_EQ(CountOf(GameState::State::Reversing), 1);
    EXPECT_FLOAT_EQ(front[0]->speed, 0.0f);
    EXPECT_FLOAT_EQ(seg[0]->speed, 0.5f);
    EXPECT_EQ(seg[0]->direction(), 1);
    ASSERT_TRUE(RunUntil([&] { return Segments().size() == 1 && GameState::IsNormal(); }, 4.0f));
    EXPECT_EQ(score(), 156);
}

TEST_F(GroupTest, PusherLeadingNothingExplodesForABonus) {
    const struct {
        const char* name;
        bool frontWave;
        T frontRear;
        int points;
        Row left;
    } cases[] = {
        {"first on the path", false, T::Sphere2, 10156, {}},
        {"behind another pusher", true, T::Pusher, 10156, {T::Sphere2, T::Pusher}},
        {"behind a marble", true, T::Sphere2, 156, {T::Sphere2, T::Pusher}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        if (c.frontWave) {
            if (c.frontRear == T::Pusher)
                Segment({{T::Sphere2}, {T::Pusher}}, 3.0f, 0.0f);
            else
                Segment({{T::Sphere2}}, 3.0f, 0.0f);
        }
        const auto seg = Segment({{T::Sphere1}, {T::Sphere1}, {T::Pusher}}, 1.0f, 0.0f);
        DropOn(T::Sphere1, *seg[0]);
        ASSERT_TRUE(UntilScore(1));
        EXPECT_EQ(score(), c.points);
        EXPECT_EQ(Kinds(), c.left);
    }
}

TEST_F(GroupTest, JokerHeadingASegmentWaitsWhileAMarbleIsAhead) {
    for (const bool marbleAhead : {true, false}) {
        SCOPED_TRACE(marbleAhead);
        Board();
        if (marbleAhead) Segment({{T::Sphere5}}, 2.5f, 0.0f);
        const auto seg = Segment({{T::Sphere1}, {T::Sphere2}}, 0.5f, 0.0f);
        Sphere* joker = HitAt(T::MultiColor, *seg[0], {0.5f, 0.1f, 0}, {-1, 0, 0});
        ASSERT_TRUE(RunUntil([&] { return joker->status != Sphere::Status::Joining; }, 1.0f));
        Frames(2);
        // Alone on the path it takes the two marbles behind it, whatever their colours.
        EXPECT_EQ(score(), marbleAhead ? 0 : 156);
        EXPECT_EQ(path().spheres.size(), marbleAhead ? 4u : 0u);
        if (!marbleAhead) continue;
        // The marble ahead rolls back to it (a joker always matches across a gap), and once
        // joined the joker takes it and the marble behind.
        ASSERT_TRUE(UntilScore(156));
        EXPECT_EQ(Kinds(), (Row{T::Sphere2}));
    }
}

TEST_F(GroupTest, TwoJokersSideBySideExplodeOnceEach) {
    const auto seg = Segment(
        {{T::Sphere4}, {T::Sphere2}, {T::MultiColor}, {T::Sphere3}, {T::Sphere5}}, 1.5f, 0.0f);
    DropOn(T::MultiColor, *seg[2]);
    ASSERT_TRUE(UntilScore(1));
    EXPECT_EQ(score(), 156);  // two jokers and one marble
    EXPECT_EQ(path().spheres.size(), 3u);
}

}  // namespace
}  // namespace orbrail::testing_chain
