#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "chain/path_geometry.h"
#include "engine/catmull_rom.h"

namespace orbrail {
namespace {

const std::vector<glm::vec3> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_LT(glm::length(a - b), 1e-5f) << a.x << "," << a.y << " vs " << b.x << "," << b.y;
}

TEST(PathGeometry, PositionAlongTheThreePointPath) {
    struct Case {
        glm::vec3 marker;
        int segment;
        int side;
        float distance;
        std::optional<glm::vec3> point;
        int pathIndex;
    };
    const Case cases[] = {
        {{1.5f, 0, 0}, 1, -1, 0.52f, glm::vec3(0.98f, 0, 0), 0},
        {{1.5f, 0, 0}, 1, -1, 1.6f, std::nullopt, 0},
        {{1.5f, 0, 0}, 1, -1, 0.3f, glm::vec3(1.2f, 0, 0), 1},
        {{0.2f, 0, 0}, 0, 1, 0.52f, glm::vec3(0.72f, 0, 0), 0},
        {{0.2f, 0, 0}, 0, 0, 1.0f, glm::vec3(1.2f, 0, 0), 1},  // any side but −1 is ahead
        {{0.2f, 0, 0}, 0, 1, 1.9f, std::nullopt, 0},
        {{0.2f, 0, 0}, 0, 1, 1.8f, glm::vec3(2.0f, 0, 0), 1},
        {{0.2f, 0, 0}, -1, -1, 0.1f, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marker.x << " side " << c.side << " d " << c.distance);
        const auto p = PositionAlong(kLine, c.marker, c.segment, c.side, c.distance);
        ASSERT_EQ(p.has_value(), c.point.has_value());
        if (!p) continue;
        ExpectNear(p->point, *c.point);
        EXPECT_EQ(p->pathIndex, c.pathIndex);
    }
}

TEST(PathGeometry, ArcDistanceAndDistanceToEnd) {
    EXPECT_NEAR(ArcDistance(kLine, {0.2f, 0, 0}, 0, {1.5f, 0, 0}, 1), 1.3f, 1e-5f);
    EXPECT_NEAR(ArcDistance(kLine, {0.2f, 0, 0}, 0, {0.7f, 0, 0}, 0), 0.5f, 1e-5f);
    // a ahead of b on a later segment: only −DistanceToIndex(a) is left
    EXPECT_NEAR(ArcDistance(kLine, {1.5f, 0, 0}, 1, {0.2f, 0, 0}, 0), -0.5f, 1e-5f);
    EXPECT_NEAR(DistanceToEnd(kLine, 0), 2.0f, 1e-6f);
    EXPECT_NEAR(DistanceToEnd(kLine, 1), 1.0f, 1e-6f);  // from the waypoint, not the marble
}

TEST(PathGeometry, HeadStepsTurnCornersAndFallIntoTheHole) {
    const std::vector<glm::vec3> corner = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}};
    // A step that would reach the corner turns towards the next waypoint at once.
    HeadStep s = StepHead(corner, {0.9f, 0, 0}, 0, 1, 0.2f);
    EXPECT_FALSE(s.fellInHole);
    EXPECT_EQ(s.pathIndex, 1);
    ExpectNear(s.position, glm::vec3(0.9f, 0, 0) + glm::normalize(glm::vec3(0.1f, 1, 0)) * 0.2f);
    // A long step skips short segments.
    s = StepHead(corner, {0.5f, 0, 0}, 0, 1, 1.8f);
    EXPECT_EQ(s.pathIndex, 2);
    // On the last segment, passing the last waypoint is the hole.
    s = StepHead(corner, {1, 1.95f, 0}, 2, 1, 0.1f);
    EXPECT_TRUE(s.fellInHole);
    // Backward past the entrance stays on segment 0, heading for waypoint 0.
    s = StepHead(corner, {0.05f, 0, 0}, 0, -1, 0.1f);
    EXPECT_FALSE(s.fellInHole);
    EXPECT_EQ(s.pathIndex, 0);
}

// The chain steps read segment lengths and directions from the path's table; every answer
// must be the one measured on the way, to the last bit (replays compare positions exactly),
// on a curve with a zero-length segment, for markers on every segment, both sides and both
// head directions.
TEST(PathGeometry, TheSegmentTableGivesTheMeasuredAnswersBitForBit) {
    std::vector<glm::vec3> w = SampleCatmullRom({{-3, 5, 0}, {2, 4, 0}, {-1, -2, 0}, {3, -6, 0}});
    const glm::vec3 repeated = w[7];
    w.insert(w.begin() + 7, repeated);  // a segment of length 0
    const SegmentTable table = MeasureSegments(w);
    ASSERT_EQ(table.lengths.size() + 1, w.size());
    const PathSpan measured(w), tabled(w, table);
    ASSERT_FALSE(tabled.lengths.empty());
    const auto same = [](const std::optional<PathPoint>& a, const std::optional<PathPoint>& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a || (a->point == b->point && a->pathIndex == b->pathIndex);
    };
    for (int i = 0; i + 1 < static_cast<int>(w.size()); ++i) {
        const glm::vec3 marker = glm::mix(w[i], w[i + 1], 0.3f);
        for (const int side : {-1, 1}) {
            for (const float d : {0.0f, 0.1f, 0.52f, 1.7f, 40.0f}) {
                EXPECT_TRUE(same(PositionAlong(measured, marker, i, side, d),
                                 PositionAlong(tabled, marker, i, side, d)))
                    << "segment " << i << " side " << side << " distance " << d;
            }
            for (const float step : {0.01f, 0.3f, 2.5f}) {
                const HeadStep a = StepHead(measured, marker, i, side, step);
                const HeadStep b = StepHead(tabled, marker, i, side, step);
                EXPECT_TRUE(a.position == b.position && a.pathIndex == b.pathIndex &&
                            a.fellInHole == b.fellInHole)
                    << "segment " << i << " direction " << side << " step " << step;
            }
        }
    }
    // A table that does not fit the polyline is not used.
    EXPECT_TRUE(PathSpan(std::span<const glm::vec3>(w).first(5), table).lengths.empty());
}

TEST(PathGeometry, SampledPathRunsFromFirstToLastNode) {
    const std::vector<glm::vec3> nodes = {{-4, 6, 0}, {4, 6, 0}};
    const auto w = SampleCatmullRom(nodes);
    ASSERT_EQ(w.size(), 20u);  // N = 5 × (2 + 2)
    ExpectNear(w.back(), nodes.back());
    // Evenly spaced on a straight line, starting one step after the first node.
    for (std::size_t i = 0; i < w.size(); ++i) {
        ExpectNear(w[i], glm::vec3(-4 + 8.0f * static_cast<float>(i + 1) / 20.0f, 6, 0));
    }
    const std::vector<glm::vec3> s = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    const auto ws = SampleCatmullRom(s);
    ASSERT_EQ(ws.size(), 25u);
    ExpectNear(ws.back(), s.back());
    EXPECT_TRUE(SampleCatmullRom({{0, 0, 0}}).empty());
}

}  // namespace
}  // namespace orbrail
