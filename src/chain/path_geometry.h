#pragma once

#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace orbrail {

// Pure geometry of a path's waypoint polyline (world units). Segment i runs from w[i] to
// w[i + 1]; forward is towards higher indexes, the hole is the last waypoint.

// v / |v|, or the zero vector when |v| <= 1e-5.
glm::vec3 Unit(const glm::vec3& v);

// Approximate float equality: |a − b| < max(1e-6 × max(|a|, |b|), 8 × FLT_MIN).
bool Approximately(float a, float b);

// Each segment's length and unit direction, worked out once for a path that stays put:
// lengths[i] = |w[i + 1] − w[i]| and directions[i] = Unit(w[i + 1] − w[i]), bit for bit
// what the rules below would work out on the way, so reading them changes no result.
struct SegmentTable {
    std::vector<float> lengths;
    std::vector<glm::vec3> directions;
};
SegmentTable MeasureSegments(std::span<const glm::vec3> w);

// A waypoint polyline, with its segment table or without one (empty spans: each segment
// is measured when needed). The table, when given, has one entry per segment.
struct PathSpan {
    std::span<const glm::vec3> points;
    std::span<const float> lengths;
    std::span<const glm::vec3> directions;

    PathSpan() = default;
    // A bare polyline is a view without table.
    PathSpan(std::span<const glm::vec3> w) : points(w) {}          // NOLINT
    PathSpan(const std::vector<glm::vec3>& w) : points(w) {}       // NOLINT
    PathSpan(std::span<const glm::vec3> w, const SegmentTable& table);

    bool empty() const { return points.empty(); }
    int count() const { return static_cast<int>(points.size()); }
    const glm::vec3& operator[](int i) const { return points[static_cast<std::size_t>(i)]; }
    // Segment i (0 <= i < count() − 1): |w[i + 1] − w[i]|, Unit(w[i + 1] − w[i]) and
    // Unit(w[i] − w[i + 1]).
    float Length(int i) const;
    glm::vec3 Forward(int i) const;
    glm::vec3 Backward(int i) const;
};

struct PathPoint {
    glm::vec3 point;
    int pathIndex;
};

// The point `distance` along the path from `marker` (a point on segment pathMarker): behind it
// when side is −1, ahead of it for any other side; none when the path ends first.
std::optional<PathPoint> PositionAlong(const PathSpan& w, const glm::vec3& marker,
                                       int pathMarker, int side, float distance);

// Arc distance from a (on segment aIndex) to b (on segment bIndex), for a behind b.
float ArcDistance(std::span<const glm::vec3> w, const glm::vec3& a, int aIndex, const glm::vec3& b,
                  int bIndex);

// Summed segment lengths from w[index] to the last waypoint.
float DistanceToEnd(std::span<const glm::vec3> w, int index);

// The result of moving a head one frame.
struct HeadStep {
    glm::vec3 position;
    int pathIndex;
    bool fellInHole;  // the step reached the end of the path; position is then unchanged
};

// Moves a head by `step` world units in `direction` (+1 / −1), turning towards the next
// waypoint as soon as the step would reach the current one (cutting corners slightly); a fast
// step over several short segments skips their waypoints.
HeadStep StepHead(const PathSpan& w, const glm::vec3& position, int pathIndex,
                  int direction, float step);

}  // namespace orbrail
