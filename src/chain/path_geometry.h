#pragma once

#include <optional>
#include <span>

#include <glm/vec3.hpp>

namespace orbrail {

// Pure geometry of a path's waypoint polyline (world units). Segment i runs from w[i] to
// w[i + 1]; forward is towards higher indexes, the hole is the last waypoint.

// v / |v|, or the zero vector when |v| <= 1e-5.
glm::vec3 Unit(const glm::vec3& v);

// Approximate float equality: |a − b| < max(1e-6 × max(|a|, |b|), 8 × FLT_MIN).
bool Approximately(float a, float b);

struct PathPoint {
    glm::vec3 point;
    int pathIndex;
};

// The point `distance` along the path from `marker` (a point on segment pathMarker): behind it
// when side is −1, ahead of it for any other side; none when the path ends first.
std::optional<PathPoint> PositionAlong(std::span<const glm::vec3> w, const glm::vec3& marker,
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
HeadStep StepHead(std::span<const glm::vec3> w, const glm::vec3& position, int pathIndex,
                  int direction, float step);

}  // namespace orbrail
