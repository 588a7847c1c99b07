// Special marbles on a hand-placed straight path: bomb, colour and joker shots, ice, hidden
// and black marbles, the pusher's look and its replacement, and the tracer.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "chain/follow_target.h"
#include "chain/mono_utils.h"
#include "chain/pusher.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "level/main_controller.h"
#include "support/matching_board.h"

namespace orbrail::testing_chain {
namespace {

using T = Sphere::Type;
using Row = std::vector<T>;

std::map<T, int> Census() {
    std::map<T, int> out;
    for (const SphereType& e : ChainLevel::Current().currentTypes)
        out[e.type] = e.number;
    return out;
}

bool Flying() {
    return std::count(GameState::states().begin(), GameState::states().end(),
                      GameState::State::Flying) > 0;
}

// Live nodes showing `picture`.
int CountShowing(const std::string& picture) {
    int n = 0;
    for (const SpriteRenderer* s : FindObjectsOfType<SpriteRenderer>()) {
        if (s->sprite == picture) ++n;
    }
    return n;
}

class SpecialTest : public MatchingTest {
  protected:
    // A colour shot of colour c dropped onto o.
    Sphere* PaintOn(int c, const Sphere& o) {
        Sphere* s = DropOn(T::Color, o);
        s->colorIndex = c;
        return s;
    }
    // A segment of the given kinds (and ice layers), standing still with its head at headX.
    std::vector<Sphere*> Still(const std::vector<M>& kinds, float headX) {
        std::vector<Sphere*> out;
        for (const M& k : kinds) {
            Sphere* s = path().Spawn(out.empty(), k.type);
            s->iceLayer = k.ice;
            Place(*s, headX - Sphere::SPACING * static_cast<float>(out.size()));
            out.push_back(s);
        }
        Frames(1);  // their first frame (entry ramp, shadow, ice cover)
        out.front()->tweeningTo.reset();
        out.front()->SetSpeedAtOnce(0.0f);
        return out;
    }
    std::vector<Sphere*> Still(const Row& kinds, float headX) {
        std::vector<M> plain;
        for (T k : kinds)
            plain.push_back({k});
        return Still(plain, headX);
    }
    // Lets a landed shot settle: its flight is over and the group check has run.
    void Settle() {
        ASSERT_TRUE(
            RunUntil([] { return GameState::IsNormal() || GameState::IsReversing(); }, 2.0f));
        Frames(2);
    }
};

TEST_F(SpecialTest, BombBlastMarksTwoEachSideAndExplodesTheGroupItJoins) {
    const struct {
        const char* name;
        Row kinds;
        int hit;
        Row left;
        int points;
    } cases[] = {
        // The group extends over o's colour however far the run goes.
        {"long run",
         {T::Sphere2, T::Sphere1, T::Sphere1, T::Sphere1, T::Sphere1, T::Sphere1, T::Sphere1,
          T::Sphere1, T::Sphere1, T::Sphere3},
         5,
         {T::Sphere2, T::Sphere3},
         8 * 9 * 13},
        // Marked neighbours of any colour join: exactly the five marked ones go.
        {"mixed colours",
         {T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere4, T::Sphere5, T::Sphere1, T::Sphere2,
          T::Sphere3, T::Sphere4},
         4,
         {T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere4},
         390},
        // At the front of the chain only the hit marble and two behind it are marked.
        {"front marble",
         {T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere4, T::Sphere5},
         0,
         {T::Sphere4, T::Sphere5},
         156},
        // An unmarked marble of the hit colour in front of the marks joins too, and the
        // marked marbles behind it stay in the group.
        {"hit colour in front of the marks",
         {T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere1, T::Sphere4, T::Sphere5, T::Sphere2},
         3,
         {T::Sphere2},
         6 * 7 * 13},
        // A single marble is a group of one for a bomb.
        {"lone marble", {T::Sphere4}, 0, {}, 26},
        // Black marbles go like any marked marble; the pusher behind is not marked, and left
        // first on the path it goes with its bonus.
        {"black and pusher", {T::Black, T::Sphere2, T::Black, T::Pusher}, 1, {}, 10156},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto seg = Still(c.kinds, 2.0f);
        Sphere* bomb = DropOn(T::Bomb, *seg[static_cast<std::size_t>(c.hit)]);
        const Handle<Sphere> bombHandle(bomb);
        ASSERT_TRUE(RunUntil([&] { return !bombHandle; }, 1.0f));
        EXPECT_EQ(CountShowing("fx/bomb"), 1);
        Settle();
        EXPECT_EQ(score(), c.points);
        EXPECT_EQ(Kinds(), c.left);
        EXPECT_TRUE(GameState::IsNormal());
    }
}

TEST_F(SpecialTest, BombWhoseGroupStartsAtAHiddenMarbleExplodesNothing) {
    // S1 H S2 [S3] S4 S5: the blast reaches the hidden marble two places in front, and the
    // S1 beyond it is neither marked nor of the hit colour, so the group starts at H.
    const auto seg =
        Still({T::Sphere1, T::Hidden, T::Sphere2, T::Sphere3, T::Sphere4, T::Sphere5}, 2.0f);
    DropOn(T::Bomb, *seg[3]);
    Settle();
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(path().spheres.size(), 6u);
    EXPECT_EQ(seg[1]->type, T::Hidden);
    // The marks stay on the marbles.
    for (std::size_t i = 0; i < seg.size(); ++i)
        EXPECT_EQ(seg[i]->willExplode, i >= 1) << i;
    EXPECT_TRUE(GameState::IsNormal());
}

TEST_F(SpecialTest, IceLayersGoToHitsNeighboursAndGroupsOneAtATime) {
    struct After {
        T type;
        int ice;
    };
    const struct {
        const char* name;
        std::vector<M> kinds;
        T shot;
        int hit;
        std::vector<After> left;
        int points;
    } cases[] = {
        // A hit takes a layer before anything else; the shot then joins.
        {"hit",
         {{T::Sphere2, 2}, {T::Sphere3}},
         T::Sphere1,
         0,
         {{T::Sphere2, 1}, {T::Sphere1, 0}, {T::Sphere3, 0}},
         0},
        // Both neighbours of an exploding group beside un-iced end marbles lose a layer.
        {"neighbours",
         {{T::Sphere2, 1}, {T::Sphere1}, {T::Sphere1}, {T::Sphere3, 2}},
         T::Sphere1,
         1,
         {{T::Sphere2, 0}, {T::Sphere3, 1}},
         156},
        // An iced end marble shields its neighbour and itself only loses a layer.
        {"iced end",
         {{T::Sphere2, 1}, {T::Sphere1, 1}, {T::Sphere1}, {T::Sphere3}},
         T::Sphere1,
         2,
         {{T::Sphere2, 1}, {T::Sphere1, 0}, {T::Sphere3, 0}},
         156},
        // Two layers: one to the bomb's hit, one instead of exploding with its group.
        {"bomb",
         {{T::Sphere2}, {T::Sphere1}, {T::Sphere1, 2}, {T::Sphere1}, {T::Sphere3}},
         T::Bomb,
         2,
         {{T::Sphere1, 0}},
         390},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto seg = Still(c.kinds, 2.0f);
        DropOn(c.shot, *seg[static_cast<std::size_t>(c.hit)]);
        Settle();
        EXPECT_EQ(score(), c.points);
        ASSERT_EQ(path().spheres.size(), c.left.size());
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            const Sphere& m = *path().spheres[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(m.type, c.left[i].type);
            EXPECT_EQ(m.iceLayer, c.left[i].ice);
            EXPECT_FALSE(m.willExplode);
            EXPECT_EQ(m.iceCover() != nullptr, c.left[i].ice > 0);
            if (m.iceCover() != nullptr) {
                EXPECT_EQ(m.iceCover()->GetComponent<SpriteRenderer>()->sprite,
                          "ice/" + std::to_string(m.iceLayer));
            }
        }
    }
}

TEST_F(SpecialTest, BrokenIceShowsSplintersOnTheMarbleForOneSecond) {
    const auto seg = Segment({{T::Sphere2, 3}, {T::Sphere3}}, 1.0f, 0.0f);
    seg[0]->BreakIce();  // 3 → 2 layers
    ASSERT_EQ(seg[0]->node()->children().size(), 1u);
    const Node* fx = seg[0]->node()->children().front();
    EXPECT_EQ(fx->name, "BreakIce");
    EXPECT_EQ(fx->localPosition(), glm::vec3(0.0f, 0.0f, -0.3f));
    // Each remaining count has its own effect.
    seg[0]->BreakIce();
    seg[0]->BreakIce();
    EXPECT_EQ(CountShowing("fx/breakIce"), 3);
    EXPECT_EQ(seg[0]->iceLayer, 0);
    EXPECT_EQ(seg[0]->iceCover(), nullptr);
    Frames(59);
    EXPECT_EQ(CountShowing("fx/breakIce"), 3);
    Frames(2);
    EXPECT_EQ(CountShowing("fx/breakIce"), 0);
}

TEST_F(SpecialTest, HiddenMarbleShowsItsColourBesideAnUnicedEndOfAGroup) {
    for (const bool icedEnd : {false, true}) {
        SCOPED_TRACE(icedEnd);
        Board();
        const auto seg = Segment(
            {{T::Hidden}, {T::Sphere1, icedEnd ? 1 : 0}, {T::Sphere1}, {T::Hidden}}, 1.5f, 0.0f);
        const T front = seg[0]->hiddenType;
        const T rear = seg[3]->hiddenType;
        std::map<T, int> census;
        ++census[front];
        ++census[rear];
        if (icedEnd) ++census[T::Sphere1];  // the iced marble loses its layer and stays
        DropOn(T::Sphere1, *seg[2]);
        Settle();
        EXPECT_EQ(score(), 156);
        // The census has counted the hidden colours all along.
        EXPECT_EQ(Census(), census);
        EXPECT_EQ(seg[0]->type, icedEnd ? T::Hidden : front);
        EXPECT_EQ(seg[3]->type, rear);
        if (!icedEnd) {
            EXPECT_EQ(seg[0]->GetComponent<SpriteRenderer>()->sprite,
                      "marble/" + std::string(KindName(front)));
        }
        // One effect rides on each revealed marble.
        const auto riders = FindObjectsOfType<FollowTarget>();
        ASSERT_EQ(riders.size(), icedEnd ? 1u : 2u);
        for (const FollowTarget* f : riders) {
            ASSERT_TRUE(f->target);
            EXPECT_EQ(f->node()->position(), f->target->position() - glm::vec3(0, 0, 1));
        }
    }
}

TEST_F(SpecialTest, BlackMarblesMatchOnlyEachOtherOrAJoker) {
    // A colour does not run over a black marble.
    auto seg = Still({T::Sphere2, T::Sphere1, T::Black, T::Sphere1, T::Sphere2}, 2.0f);
    DropOn(T::Sphere1, *seg[1]);
    Settle();
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(path().spheres.size(), 6u);

    // A joker takes two black marbles beside it.
    Board();
    seg = Still({T::Sphere3, T::Black, T::Black}, 2.0f);
    DropOn(T::MultiColor, *seg[2]);
    Settle();
    EXPECT_EQ(score(), 156);
    EXPECT_EQ(Kinds(), (Row{T::Sphere3}));
}

TEST_F(SpecialTest, ColourShotRepaintsUpToTwoEachSideThenAppliesTheGapRule) {
    const struct {
        const char* name;
        Row front;
        Row rear;  // a second segment behind a gap
        int hit;
        int colour;
        Row frontAfter;
        std::map<T, int> census;
        bool rollsBack;
    } cases[] = {
        // All five of a five-marble segment, hidden and black ones included.
        {"five",
         {T::Sphere2, T::Hidden, T::Black, T::Sphere5, T::Sphere2},
         {},
         2,
         0,
         Row(5, T::Sphere1),
         {{T::Sphere1, 5}},
         false},
        // On a segment's last marble: it and the two in front, not the segment behind; the
        // repainted rear marble now matches across the gap and its segment rolls back.
        {"last of a segment",
         {T::Sphere2, T::Sphere3, T::Sphere4, T::Sphere5, T::Sphere2, T::Sphere3},
         {T::Sphere4, T::Sphere5},
         5,
         3,
         {T::Sphere2, T::Sphere3, T::Sphere4, T::Sphere4, T::Sphere4, T::Sphere4},
         {{T::Sphere2, 1}, {T::Sphere3, 1}, {T::Sphere4, 5}, {T::Sphere5, 1}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto front = Still(c.front, 3.5f);
        if (!c.rear.empty())
            Still(c.rear, 3.5f - Sphere::SPACING * static_cast<float>(c.front.size()) - 0.8f);
        PaintOn(c.colour, *front[static_cast<std::size_t>(c.hit)]);
        ASSERT_TRUE(RunUntil([] { return !Flying(); }, 1.0f));
        Row after;
        for (const Sphere* s : front)
            after.push_back(s->type);
        EXPECT_EQ(after, c.frontAfter);
        EXPECT_EQ(Census(), c.census);
        EXPECT_EQ(score(), 0);  // repainting starts no group check
        EXPECT_EQ(path().spheres.size(), c.front.size() + c.rear.size());
        EXPECT_EQ(front.back()->direction(), c.rollsBack ? -1 : 1);
        EXPECT_EQ(GameState::IsReversing(), c.rollsBack);
        // A colour burst rides on each repainted marble for three seconds.
        const int last = static_cast<int>(c.front.size()) - 1;
        const int repainted = std::min(last, c.hit + 2) - std::max(0, c.hit - 2) + 1;
        EXPECT_EQ(CountShowing("fx/color"), repainted);
        Frames(3 * 60 - 10);
        EXPECT_EQ(CountShowing("fx/color"), repainted);
        Frames(12);
        EXPECT_EQ(CountShowing("fx/color"), 0);
    }
}

TEST_F(SpecialTest, JokerIsCheckedAgainWhenAnotherCheckExplodesNothing) {
    // H J S2 pusher: the joker alone makes no group (a hidden neighbour does not count).
    const auto seg = Still({T::Hidden, T::MultiColor, T::Sphere2, T::Pusher}, 2.0f);
    path().listMultiColors.emplace_back(seg[1]);
    const T colour = seg[0]->hiddenType;
    // The shot's own run of two explodes nothing; the joker's new check takes J S2 S2.
    DropOn(T::Sphere2, *seg[2]);
    Settle();
    EXPECT_EQ(score(), 156);
    EXPECT_EQ(Kinds(), (Row{colour, T::Pusher}));  // the hidden neighbour is revealed
    EXPECT_TRUE(path().listMultiColors.empty());
}

TEST_F(SpecialTest, RepaintedJokerIsAJokerNoMore) {
    const auto joker = Still({T::MultiColor}, 2.0f);
    path().listMultiColors.emplace_back(joker[0]);
    const auto rear = Still({T::Sphere1, T::Sphere2}, 0.5f);
    PaintOn(4, *joker[0]);
    ASSERT_TRUE(RunUntil([] { return !Flying(); }, 1.0f));
    EXPECT_EQ(joker[0]->type, T::Sphere5);
    EXPECT_TRUE(path().listMultiColors.empty());
    // A check that explodes nothing re-checks the jokers; the repainted one is not among
    // them (checking it as a joker again would never end).
    path().OnListSpheresChanged(*rear[1], 3);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(path().spheres.size(), 3u);
}

TEST_F(SpecialTest, RollBackEndsWhenItsSegmentOrTheOneBehindIsGone) {
    const struct {
        const char* name;
        bool removeFront, removeRear;
    } cases[] = {{"both stay", false, false},
                 {"the rolled-back segment goes", true, false},
                 {"the segment behind goes", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto front = Still({T::Sphere1, T::Sphere2}, 2.5f);
        const auto rear = Still({T::Sphere2, T::Sphere3}, 0.5f);
        path().Reverse(*front[1], false);  // S2 faces S2: the front rolls back
        ASSERT_TRUE(GameState::IsReversing());
        Frames(2);
        ASSERT_EQ(front[0]->direction(), -1);
        EXPECT_TRUE(GameState::IsReversing());  // still on its way back
        // A bomb's blast (or anything else) takes one of the two segments away.
        for (Sphere* s : c.removeFront ? front : c.removeRear ? rear : std::vector<Sphere*>{})
            s->Explode();
        if (c.removeFront || c.removeRear) {
            Frames(1);
            EXPECT_FALSE(GameState::IsReversing());
            if (c.removeRear) {
                EXPECT_FLOAT_EQ(front[0]->speed, 0.0f);  // nothing left to roll back to
            }
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return front[1]->follower() != nullptr; }, 1.0f));
        Frames(1);
        EXPECT_TRUE(GameState::IsNormal());
        EXPECT_EQ(Segments().size(), 1u);
    }
}

TEST_F(SpecialTest, RollBackEndsAtTheEntranceWhenWhatItRollsTowardsAlreadyTouchesIt) {
    // A chain crowded at the entrance: every marble within a few hundredths of the path's
    // start, overlapping its neighbours. The middle run explodes, and the front marble
    // rolls back towards the rear one it faces, which it has touched all along, so no
    // catch-up tells of their meeting; at the entrance it can go no further.
    const auto seg = Still({T::Sphere2, T::Sphere1, T::Sphere1, T::Sphere1, T::Sphere2}, -3.9f);
    for (std::size_t i = 0; i < seg.size(); ++i)
        Place(*seg[i], -3.9f - 0.02f * static_cast<float>(i));
    Frames(1);
    path().OnListSpheresChanged(*seg[2], 3);
    ASSERT_EQ(Segments(), (std::vector<Row>{{T::Sphere2}, {T::Sphere2}}));
    ASSERT_TRUE(GameState::IsReversing());
    EXPECT_TRUE(RunUntil([] { return !GameState::IsReversing(); }, 1.0f));
    EXPECT_FLOAT_EQ(seg[0]->speed, 0.0f);
    EXPECT_EQ(seg[0]->direction(), 1);
    EXPECT_TRUE(GameState::IsNormal());
}

TEST_F(SpecialTest, WaveReachingThePusherAheadReplacesItAndRunsFasterUntilItMeetsTheWave) {
    const auto ahead = Segment({{T::Sphere1}, {T::Sphere2}, {T::Pusher}}, 1.5f, 0.0f);
    const auto wave = Segment({{T::Sphere3}, {T::Sphere4}, {T::Pusher}}, -0.5f, 1.0f);
    const Handle<Sphere> pusher(ahead[2]);
    Sphere* head = wave[0];
    const auto gone = [&] { return path().IndexOf(pusher.get()) < 0; };
    ASSERT_TRUE(RunUntil(gone, 1.0f));
    const float boostStart = Time::time();
    EXPECT_FLOAT_EQ(head->speed, 1.0f + Sphere::REPLACE_SPEED);
    EXPECT_TRUE(head->boosts().replacingPusher);
    EXPECT_TRUE(GameState::IsReplacingPusher());
    EXPECT_EQ(score(), 0);  // no bonus, and not counted as fallen
    EXPECT_EQ(MainController::instance->numBallFallHoles, 0);
    // The boost lasts until the head reaches the rear marble of the wave ahead: 0.52 to
    // close at 4.4 units per second.
    ASSERT_TRUE(RunUntil([&] { return head->leader() != nullptr; }, 1.0f));
    EXPECT_NEAR(Time::time() - boostStart, Sphere::SPACING / 4.4f, 2.5f / 60.0f);
    EXPECT_EQ(head->leader(), ahead[1]);
    EXPECT_FALSE(head->boosts().replacingPusher);
    EXPECT_FALSE(GameState::IsReplacingPusher());
    Frames(2);
    EXPECT_EQ(Segments(),
              (std::vector<Row>{{T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere4, T::Pusher}}));
    for (const auto& m : path().spheres)
        EXPECT_FLOAT_EQ(m->speed, 1.0f);
    EXPECT_TRUE(GameState::IsNormal());
}

TEST_F(SpecialTest, ReplacementBoostEndsWhenItsSegmentStopsRollsBackOrLosesItsHead) {
    const struct {
        const char* name;
        int action;  // 0 stop, 1 roll back, 2 the head removed
        float speedAfter;
    } cases[] = {
        {"stop", 0, 0.0f}, {"roll back", 1, Sphere::REVERSE_SPEED}, {"head removed", 2, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto ahead = Segment({{T::Sphere1}, {T::Pusher}}, 2.5f, 0.0f);
        const auto wave = Segment({{T::Sphere3}, {T::Sphere4}, {T::Sphere5}}, 2.5f - 1.2f, 1.0f);
        wave[0]->BeginReplacingPusher(*ahead[1]);
        ASSERT_TRUE(wave[0]->boosts().replacingPusher);
        ASSERT_TRUE(GameState::IsReplacingPusher());
        ASSERT_FLOAT_EQ(wave[0]->speed, 4.4f);
        if (c.action == 0) path().Stop(*wave[2]);
        if (c.action == 1) path().DoReverse(*wave[2]);
        if (c.action == 2) wave[0]->Explode();
        EXPECT_FALSE(GameState::IsReplacingPusher());
        const Sphere& head = *wave[c.action == 2 ? 1 : 0];
        EXPECT_TRUE(head.isHeader());
        EXPECT_FALSE(head.boosts().replacingPusher);
        EXPECT_FLOAT_EQ(head.speed, c.speedAfter);
    }
}

TEST_F(SpecialTest, ReplacementBoostPendingOnAJoinEndsWithIt) {
    const struct {
        const char* name;
        int action;  // 0 none, 1 the front head is removed, 2 the front segment is stopped
        std::vector<Row> segments;
    } cases[] = {
        {"the join ends",
         0,
         {{T::Sphere1, T::Sphere2, T::Sphere3, T::Sphere5, T::Sphere4, T::Pusher}}},
        // The new head takes the pending end over, and its join takes the boost off.
        {"the head is removed first",
         1,
         {{T::Sphere2, T::Sphere3, T::Sphere5, T::Sphere4, T::Pusher}}},
        {"the segment is stopped first", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board();
        const auto ahead = Segment({{T::Sphere1}, {T::Sphere2}, {T::Pusher}}, 1.5f, 0.0f);
        const auto wave = Segment({{T::Sphere3}, {T::Sphere4}, {T::Pusher}}, -0.2f, 1.0f);
        const Handle<Sphere> pusher(ahead[2]);
        ASSERT_TRUE(RunUntil([&] { return path().IndexOf(pusher.get()) < 0; }, 0.5f));
        ASSERT_TRUE(wave[0]->boosts().replacingPusher);
        // A shot slides in between the boosted head and the marble behind it, pushing the
        // head on into the wave ahead before the slide ends.
        Sphere* shot = HitAt(T::Sphere5, *wave[1], {0.2f, 0.1f, 0.0f}, {0, -1, 0});
        ASSERT_EQ(shot->join().leader.get(), wave[0]);
        ASSERT_TRUE(RunUntil([&] { return wave[0]->leader() != nullptr; }, 0.5f));
        ASSERT_EQ(shot->status, Sphere::Status::Joining);  // the catch-up came first
        EXPECT_TRUE(ahead[0]->boosts().pendingEndReplacingPusher);
        EXPECT_FALSE(wave[0]->boosts().pendingEndReplacingPusher ||
                     wave[0]->boosts().replacingPusher);
        EXPECT_TRUE(GameState::IsReplacingPusher());
        if (c.action == 1) ahead[0]->Explode();
        if (c.action == 2) {
            // The replacement is over: its play state must not outlive it.
            path().Stop(*wave[0]);
            EXPECT_FALSE(GameState::IsReplacingPusher());
            continue;
        }
        EXPECT_TRUE(GameState::IsReplacingPusher());
        ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));
        Frames(2);
        EXPECT_EQ(Segments(), c.segments);
        for (const auto& m : path().spheres) {
            EXPECT_FLOAT_EQ(m->speed, 1.0f);
            EXPECT_FALSE(m->boosts().pushing || m->boosts().replacingPusher ||
                         m->boosts().pendingEndReplacingPusher);
        }
        EXPECT_TRUE(GameState::IsNormal());
    }
}

// A boosted head's group with an iced marble inside it: the removal in front of the iced
// marble takes the boost off the speed handed back, and the exploding marbles behind it,
// which copied the head's flag, must not take it off that speed a second time.
TEST_F(SpecialTest, ReplacementBoostComesOffOnceWhenAnIcedMarbleSplitsTheGroup) {
    const auto ahead = Segment({{T::Sphere1}, {T::Pusher}}, 2.5f, 0.0f);
    const auto wave = Segment({{T::Sphere3}, {T::Sphere3}, {T::Sphere3, 1}, {T::Sphere3},
                               {T::Sphere2}, {T::Sphere5}, {T::Pusher}},
                              2.5f - 1.2f, 1.0f);
    for (Sphere* m : wave)
        m->tweeningTo.reset();  // past their entry ramp
    wave[0]->BeginReplacingPusher(*ahead[1]);
    ASSERT_TRUE(wave[0]->boosts().replacingPusher);
    Frames(1);  // the followers take the boosted speed
    ASSERT_FLOAT_EQ(wave[3]->speed, 1.0f + Sphere::REPLACE_SPEED);
    path().OnListSpheresChanged(*wave[0], 3);
    EXPECT_EQ(wave[2]->iceLayer, 0);  // stayed, one layer less
    EXPECT_FALSE(GameState::IsReplacingPusher());
    // The part behind the group goes on at the wave's own speed (its pusher keeps the gap
    // rule from stopping it), and nothing left on the path holds a replacement flag.
    ASSERT_TRUE(wave[4]->isHeader());
    EXPECT_EQ(wave[5]->leader(), wave[4]);
    Frames(2);
    for (Sphere* m : {wave[4], wave[5], wave[6]}) {
        EXPECT_NEAR(m->speed, 1.0f, 1e-5f);
        EXPECT_EQ(m->direction(), 1);
    }
    for (const auto& m : path().spheres)
        EXPECT_FALSE(m->boosts().replacingPusher || m->pendingReplacingPusher)
            << path().IndexOf(m.get());
}

TEST_F(SpecialTest, ShotThatTookALeaderWhileJoiningKeepsNoReplacementFlag) {
    // As if it had passed through a pusher when it hit, and then found a marble ahead.
    const auto seg = Segment({{T::Sphere1}, {T::Sphere2}, {T::Pusher}}, 1.0f, 1.0f);
    Sphere* shot = HitAt(T::Sphere3, *seg[1], {0.2f, 0.1f, 0.0f}, {0, -1, 0});
    ASSERT_EQ(shot->join().leader.get(), seg[0]);
    shot->pendingReplacingPusher = true;
    ASSERT_TRUE(RunUntil([&] { return shot->status == Sphere::Status::Moving; }, 1.0f));
    EXPECT_FALSE(shot->pendingReplacingPusher);
    // Removed later as a head, it hands on its own speed, not one 3.4 lower.
    seg[0]->Explode();
    Frames(1);
    ASSERT_TRUE(shot->isHeader());
    shot->MyDestroy();
    EXPECT_FLOAT_EQ(seg[1]->speed, 1.0f);
}

TEST_F(SpecialTest, PusherWheelsTurnWithItsSpeedAndDirection) {
    Board(2.0f);
    const auto seg = Segment({{T::Sphere1}, {T::Pusher}}, 1.0f, 3.0f);
    auto* pusher = dynamic_cast<Pusher*>(seg[1]);
    ASSERT_NE(pusher, nullptr);
    Animator* wheels[] = {pusher->anim1.get(), pusher->anim2.get()};
    Frames(2);
    for (const Animator* a : wheels)
        EXPECT_FLOAT_EQ(a->speed, 1.5f);  // its speed over the level speed
    seg[0]->SetSpeedAtOnce(2.0f);
    ChainLevel::Current().isPausing = true;  // a head at the level speed stands still
    Frames(2);
    for (const Animator* a : wheels)
        EXPECT_FLOAT_EQ(a->speed, 0.0f);
    ChainLevel::Current().isPausing = false;

    path().DoReverse(*seg[0]);
    Frames(2);
    path().Stop(*seg[0]);
    seg[0]->SetDirection(1);
    Frames(2);
    for (const char* wheel : {"Wheel1", "Wheel2"}) {
        const auto* a = pusher->node()->FindChild(wheel)->GetComponent<Animator>();
        EXPECT_EQ(a->firedTriggers, (std::vector<std::string>{"backward", "forward"})) << wheel;
    }
}

}  // namespace
}  // namespace orbrail::testing_chain

namespace orbrail::testing_chain {
namespace {

// The pusher faces the waypoint ahead of it all along a bent path, and the tracer runs the
// path once before the first wave.
TEST_F(ChainTest, PusherFacesThePathAndTheTracerRunsItFirst) {
    Play(Level({Listed("1 2")}, 1.0f, {{{-4, -4, 0}, {0, 0, 0}, {4, -4, 0}}}));
    ASSERT_TRUE(RunUntil([&] { return path().tracer() != nullptr; }, 1.0f));
    const Handle<Sphere> tracer(path().tracer());
    EXPECT_NEAR(Time::time(), 0.5f, 1.0f / 60.0f);
    EXPECT_EQ(tracer->type, Sphere::Type::Trace);
    EXPECT_FLOAT_EQ(tracer->speed, kTraceSpeed);
    EXPECT_EQ(path().IndexOf(tracer.get()), -1);
    const float entered = Time::time();
    glm::vec3 last = tracer->position();
    float travelled = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!tracer) return true;
            travelled += glm::length(tracer->position() - last);
            last = tracer->position();
            return false;
        },
        5.0f));
    // It ran the whole path (about 11.3 long) at its speed, ahead of the first wave, and
    // was not counted as fallen.
    EXPECT_GT(travelled, 10.5f);
    EXPECT_NEAR(Time::time() - entered, travelled / kTraceSpeed, 0.1f);
    EXPECT_TRUE(path().spheres.empty());
    EXPECT_EQ(main().numBallFallHoles, 0);

    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 10.0f));
    const Handle<Sphere> pusher(Marbles().back());
    ASSERT_EQ(pusher->type, Sphere::Type::Pusher);
    const auto w = path().waypoints();
    int checked = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!pusher || pusher->status != Sphere::Status::Moving) return true;
            // It turns as it moves: from one spacing in from the entrance on.
            if (pusher->position() != w[0] && pusher->pathIndex + 1 < static_cast<int>(w.size())) {
                const glm::vec3 want = glm::normalize(
                    w[static_cast<std::size_t>(pusher->pathIndex + 1)] - pusher->position());
                const glm::vec3 up = pusher->node()->rotation() * glm::vec3(0, 1, 0);
                EXPECT_GT(glm::dot(up, want), 0.9999f) << "at " << Time::time();
                ++checked;
            }
            return false;
        },
        12.0f));
    EXPECT_GT(checked, 200);
}

}  // namespace
}  // namespace orbrail::testing_chain
