/*
 * Measures waypoint polylines and walks points along them by arc length. MeasureSegments fills a
 * table once, PathSpan pairs it with the points, and the walks give the same result with or
 * without it. PositionAlong and ArcDistance follow the polyline exactly, while StepHead moves on a
 * straight chord and hands back the segment index for the next call. No state is kept between
 * calls; a PathSpan only views its points and table, so both must outlive it.
 */
#include "chain/path_geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/geometric.hpp>

namespace orbrail {

glm::vec3 Unit(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

bool Approximately(float a, float b) {
    // The absolute floor lets two zeros compare equal: the relative term is 0 there, and the test
    // is strict.
    return std::fabs(a - b) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_MIN * 8.0f);
}

SegmentTable MeasureSegments(std::span<const glm::vec3> w) {
    SegmentTable t;
    if (w.size() < 2) return t;
    t.lengths.reserve(w.size() - 1);
    t.directions.reserve(w.size() - 1);
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        const glm::vec3 d = w[i + 1] - w[i];
        t.lengths.push_back(glm::length(d));
        t.directions.push_back(Unit(d));
    }
    return t;
}

PathSpan::PathSpan(std::span<const glm::vec3> w, const SegmentTable& table) : points(w) {
    // A table whose entry counts do not fit the polyline is ignored, and segments are then
    // measured on demand. Only counts are compared, so waypoints moved in place need a new table.
    if (table.lengths.size() + 1 == w.size() && table.directions.size() + 1 == w.size()) {
        lengths = table.lengths;
        directions = table.directions;
    }
}

float PathSpan::Length(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return lengths.empty() ? glm::length(points[k + 1] - points[k]) : lengths[k];
}

glm::vec3 PathSpan::Forward(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return directions.empty() ? Unit(points[k + 1] - points[k]) : directions[k];
}

glm::vec3 PathSpan::Backward(int i) const {
    const auto k = static_cast<std::size_t>(i);
    if (directions.empty()) return Unit(points[k] - points[k + 1]);
    // Unit of the reversed segment: the same length, so the same cut-off, and each
    // quotient negated exactly.
    return lengths[k] > 1e-5f ? -directions[k] : glm::vec3(0.0f);
}

std::optional<PathPoint> PositionAlong(const PathSpan& w, const glm::vec3& marker,
                                       int pathMarker, int side, float distance) {
    const int count = w.count();
    float acc = 0.0f;
    if (side == -1) {
        if (pathMarker < 0 || pathMarker >= count) return std::nullopt;
        // Back from the marker to the start of its segment, then whole segments, the
        // lengths summed in that order. Every follower of a chain walks here each frame,
        // over several segments on a finely sampled path, so the table's walk is a bare loop.
        int i = pathMarker;
        acc = glm::length(marker - w[i]);
        // Negated so that a NaN walks on to the start and ends without a point.
        if (!(acc >= distance)) {
            if (!w.lengths.empty()) {
                const float* lengths = w.lengths.data();
                for (--i; i >= 0; --i) {
                    acc += lengths[i];
                    if (acc >= distance) break;
                }
            } else {
                for (--i; i >= 0; --i) {
                    acc += w.Length(i);
                    if (acc >= distance) break;
                }
            }
            if (i < 0) return std::nullopt;
        }
        // acc now runs from w[i] to the marker, so the excess is the offset forward from w[i].
        // With waypoints at x = 0, 1, 2, a marker at 1.25 and distance 0.5, acc goes 0.25, 1.25
        // and the point is 0 + 0.75 on segment 0. The last waypoint starts no segment, hence the
        // zero direction.
        const glm::vec3 dir = i + 1 < count ? w.Forward(i) : glm::vec3(0.0f);
        return PathPoint{w[i] + dir * (acc - distance), i};
    }
    for (int i = std::max(pathMarker, 0);; ++i) {
        if (i + 1 >= count) return std::nullopt;
        // Only the marker's own segment counts in part; a negative pathMarker starts at w[0] with
        // whole segments.
        acc += i == pathMarker ? glm::length(w[i + 1] - marker) : w.Length(i);
        if (acc >= distance) return PathPoint{w[i + 1] + w.Backward(i) * (acc - distance), i};
    }
}

float ArcDistance(std::span<const glm::vec3> w, const glm::vec3& a, int aIndex, const glm::vec3& b,
                  int bIndex) {
    const int count = static_cast<int>(w.size());
    const auto at = [&](int i) { return w[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    float sum = 0.0f;
    for (int i = aIndex; i <= bIndex; ++i) {
        // Sums from the start of a's segment up to b; the return takes off a's offset into it. At
        // waypoints 0, 1, 2, a = 0.25 and b = 1.5 give 1 + 0.5 − 0.25 = 1.25.
        sum += i == bIndex ? glm::length(b - at(bIndex)) : glm::length(at(i + 1) - at(i));
    }
    return sum - glm::length(a - at(aIndex));
}

float DistanceToEnd(std::span<const glm::vec3> w, int index) {
    float sum = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(std::max(index, 0)); i + 1 < w.size(); ++i) {
        sum += glm::length(w[i + 1] - w[i]);
    }
    return sum;
}

HeadStep StepHead(const PathSpan& w, const glm::vec3& position, int pathIndex,
                  int direction, float step) {
    const int count = w.count();
    const auto at = [&](int i) { return w[std::clamp(i, 0, count - 1)]; };
    const auto destination = [&](int index) { return direction == 1 ? at(index + 1) : at(index); };
    // What is left of the step after reaching the current destination; zero or less keeps the same
    // segment.
    float r = step - glm::length(position - destination(pathIndex));
    if (r > 0.0f) {
        pathIndex += direction;
        int k = pathIndex;
        for (;;) {
            if (k < 1 || k >= count - 1) {
                k = pathIndex;
                break;
            }
            // k and k + direction lie in 0 .. count − 1 here: the segment between them.
            r -= direction == 1    ? w.Length(k)
                 : direction == -1 ? w.Length(k - 1)
                                   : glm::length(at(k + direction) - at(k));
            // Ending on count − 2 keeps a fast forward step aimed at the last waypoint for one
            // more call, instead of falling in from further back.
            if (r <= 0.0f || k == count - 2) {
                pathIndex = k;
                break;
            }
            k += direction;
        }
        if (k >= count - 1) return HeadStep{position, pathIndex, true};
        if (pathIndex < 0) pathIndex = 0;
    }
    // The whole step goes straight at the destination chosen above. From 0.9 on unit segments with
    // step 0.3, r is 0.2, the index becomes 1 and the head lands at 1.2.
    const glm::vec3 next = position + Unit(destination(pathIndex) - position) * step;
    return HeadStep{next, pathIndex, false};
}

}  // namespace orbrail
