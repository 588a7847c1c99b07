/*
 * Checks tweens, easing curves and Catmull-Rom sampling. The tween tests start tweens on nodes,
 * step time with Frames at 60 frames per second, then look at the nodes and at what the callbacks
 * recorded in captured locals. The easing test compares Ease with values worked out from the
 * formulas. The sampling test compares SampleCatmullRom, which works on float points, with
 * Reference, which works in double.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/catmull_rom.h"
#include "engine/easing.h"
#include "engine/tween.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

class TweenTest : public EngineTest {
  protected:
    // Created after the EngineTest constructor has run but before any SetUp; gtest builds a new
    // fixture, and so a new node, for each test.
    Node* node = Node::Create("n");
};

TEST_F(TweenTest, MoveScaleAndValueLandExactlyOnTheirEndsThenCallBack) {
    int moved = 0, scaled = 0, valued = 0;
    std::vector<float> values;
    node->SetPosition({1, 1, 0});
    // 0.5 s is 30 frames, so this tween is only half done at the first checks. The curve
    // overshoots, yet the end must be hit exactly.
    Tween::MoveTo(*node, {4, -2, 0.5f}, 0.5f,
                  TweenOptions().Ease("easeOutBack").OnComplete([&] { ++moved; }));
    Node* other = Node::Create("o");
    Tween::ScaleTo(*other, 0.0f, 0.25f, TweenOptions().OnComplete([&] { ++scaled; }));
    Tween::Value(
        *other, 2.0f, 7.0f, 0.1f, [&](float v) { values.push_back(v); },
        TweenOptions().Delay(0.1f).OnComplete([&] { ++valued; }));
    Frames(15);  // 0.25 s
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(other->localScale(), glm::vec3(0.0f));
    EXPECT_EQ(moved, 0);
    ASSERT_FALSE(values.empty());
    // Frames 6 to 12 (0.1 s to 0.2 s): the start value when the delay ends, the exact end.
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(values.front(), 2.0f);
    EXPECT_EQ(values.back(), 7.0f);
    EXPECT_EQ(valued, 1);
    Frames(15);
    EXPECT_EQ(node->position(), glm::vec3(4, -2, 0.5f));
    EXPECT_EQ(moved, 1);
    // Extra frames after the end show that the completion callback does not run a second time.
    Frames(5);
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(Tween::IsTweening(*node));
}

TEST_F(TweenTest, EasedValuesFollowTheNamedCurve) {
    std::vector<float> seen;
    Tween::Value(
        *node, 0.0f, 10.0f, 1.0f, [&](float v) { seen.push_back(v); },
        TweenOptions().Ease("easeInQuad"));
    Frames(30);  // half way
    // Half way p is 0.5, and 0.5 squared is 0.25, so the value is 2.5 and not 5.
    EXPECT_NEAR(seen.back(), 10.0f * 0.25f, 1e-4f);
}

TEST_F(TweenTest, DestroyedNodesAndStopAllEndTweensSilently) {
    int calls = 0;
    Node* doomed = Node::Create("d");
    Tween::Value(
        *doomed, 0, 1, 0.2f, [&](float) { ++calls; }, TweenOptions().OnComplete([&] { ++calls; }));
    Tween::MoveTo(*node, {5, 0, 0}, 0.2f, TweenOptions().OnComplete([&] { ++calls; }));
    Tween::ScaleTo(*node, 2.0f, 0.2f, TweenOptions().OnComplete([&] { ++calls; }));
    Frames(3);
    // The three frames may already have counted value updates, so later checks compare with this
    // count, not with zero.
    const int before = calls;
    Destroy(doomed);
    Tween::StopAll(*node);
    const glm::vec3 stoppedAt = node->position();
    // 0.5 s is longer than the 0.2 s tweens, so one that survived would have moved the node or
    // called back by now.
    Frames(30);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(node->position(), stoppedAt);
    EXPECT_FALSE(Tween::IsTweening(*node));
}

TEST_F(TweenTest, MoveAlongPassesThroughThePointsAtTheSpeed) {
    const std::vector<glm::vec3> points = {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}};
    bool arrived = false;
    bool passedMiddle = false;
    Tween::MoveAlong(*node, points, 3.0f, TweenOptions().OnComplete([&] { arrived = true; }));
    EXPECT_EQ(node->position(), points[0]);
    int frames = 0;
    // The limit of 600 frames, 10 s, ends the loop if the tween never completes.
    while (!arrived && frames < 600) {
        Frames(1);
        ++frames;
        // At 3 units/s a frame covers 0.05, so stepping past the middle point brings some frame
        // well within 0.06 of it.
        if (glm::distance(node->position(), points[1]) < 0.06f) passedMiddle = true;
    }
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(passedMiddle);
    EXPECT_EQ(node->position(), points[2]);
    // The curve is a little longer than the polyline (5.66): at 3 units/s, about 2 s.
    EXPECT_GT(frames, 113);
    // 140 frames of 0.05 units are 7 units, the upper limit on the curve's length.
    EXPECT_LT(frames, 140);
}

TEST_F(TweenTest, MoveAlongAPathTooLongForAFloatEndsAtAnEndPoint) {
    // Its length overflows to infinity, so every arc along it is infinite or NaN.
    const std::vector<glm::vec3> points = {{4e20f, 0, 0}, {0, 0, 0}};
    bool arrived = false;
    // 4e20 fits in a float, but its square, 1.6e41, is beyond the float maximum of about 3.4e38.
    Tween::MoveAlong(*node, points, 3.0f, TweenOptions().OnComplete([&] { arrived = true; }));
    Frames(3);
    EXPECT_TRUE(arrived);
    // Either end will do, but a NaN position fails, since NaN equals nothing.
    EXPECT_TRUE(node->position() == points[0] || node->position() == points[1]);
}

TEST(EasingTest, CurvesAtAFewPoints) {
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        float p, expected;
    } cases[] = {
        {"linear", 0.3f, 0.3f},
        {"easeInSine", 0.5f, 1.0f - std::cos(0.5f * pi / 2)},
        {"easeOutSine", 0.5f, std::sin(0.5f * pi / 2)},
        {"easeInOutSine", 0.25f, 0.5f * (1.0f - std::cos(0.25f * pi))},
        {"easeInQuad", 0.5f, 0.25f},
        {"easeOutQuad", 0.5f, 0.75f},
        {"easeInOutQuad", 0.25f, 0.125f},
        {"easeInOutQuad", 0.75f, 0.875f},
        {"easeOutBack", 0.5f, 1.0f + 2.70158f * -0.125f + 1.70158f * 0.25f},
        {"noSuchCurve", 0.3f, 0.3f},
        {"", 0.7f, 0.7f},
    };
    // An unknown name acts as linear: 0.3 gives 0.3.
    for (const Case& c : cases)
        EXPECT_NEAR(Ease(c.name, c.p), c.expected, 1e-5f) << c.name;
    for (const char* name : {"easeOutBack", "easeInOutSine", "easeOutBounce", "easeInExpo"}) {
        EXPECT_NEAR(Ease(name, 0.0f), 0.0f, 1e-3f) << name;
        EXPECT_NEAR(Ease(name, 1.0f), 1.0f, 1e-3f) << name;
    }
    EXPECT_GT(Ease("easeOutBack", 0.8f), 1.0f);  // overshoots
}

// The sampling written out from its definition, in double precision.
std::vector<glm::dvec3> Reference(const std::vector<glm::dvec3>& p) {
    std::vector<glm::dvec3> c;
    // A mirrored point is added at each end so that the curve starts and stops on real nodes; this
    // needs at least two of them.
    c.push_back(p[0] + (p[0] - p[1]));
    c.insert(c.end(), p.begin(), p.end());
    c.push_back(p.back() + (p.back() - p[p.size() - 2]));
    const int m = static_cast<int>(c.size());
    const int n = 5 * m;
    std::vector<glm::dvec3> out;
    for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        // At t = 1 the floor gives m - 3, whose segment would read past the end of c. Held at m -
        // 4, u becomes 1 and the formula yields d, the last node.
        const int s = std::min(static_cast<int>(std::floor(t * (m - 3))), m - 4);
        const double u = t * (m - 3) - s;
        const glm::dvec3 a = c[s], b = c[s + 1], d = c[s + 2], e = c[s + 3];
        out.push_back(0.5 * (2.0 * b + (-a + d) * u + (2.0 * a - 5.0 * b + 4.0 * d - e) * u * u +
                             (-a + 3.0 * b - 3.0 * d + e) * u * u * u));
    }
    return out;
}

TEST(CatmullRomTest, SamplesMatchTheDefinition) {
    const std::vector<std::vector<glm::vec3>> lists = {
        {{0, 0, 0}, {4, 0, 0}},
        {{-3, 6, 0}, {2, 3, 0}, {-1, -2, 0}},
        {{-4, 7, 0}, {4, 5, 0}, {-4, 0, 0}, {4, -4, 0}, {0, -7, 0}},
    };
    for (const auto& nodes : lists) {
        const auto got = SampleCatmullRom(nodes);
        const auto want = Reference(std::vector<glm::dvec3>(nodes.begin(), nodes.end()));
        // Must stop the test on a mismatch, because the loop indexes want by the size of got. Two
        // nodes give 20 samples.
        ASSERT_EQ(got.size(), 5 * (nodes.size() + 2));
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
        }
        // t = 0 is not taken; the last sample is the last node.
        EXPECT_GT(glm::distance(got.front(), nodes.front()), 1e-3f);
        EXPECT_NEAR(glm::distance(got.back(), nodes.back()), 0.0f, 1e-5f);
    }
    // Reference is not used here, as it reads p[1].
    EXPECT_TRUE(SampleCatmullRom({{1, 1, 0}}).empty());
    EXPECT_TRUE(SampleCatmullRom({}).empty());
}

}  // namespace
}  // namespace orbrail
