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
    return std::fabs(a - b) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_MIN * 8.0f);
}

std::optional<PathPoint> PositionAlong(std::span<const glm::vec3> w, const glm::vec3& marker,
                                       int pathMarker, int side, float distance) {
    const int count = static_cast<int>(w.size());
    const auto at = [&](int i) { return w[static_cast<std::size_t>(i)]; };
    float acc = 0.0f;
    if (side == -1) {
        if (pathMarker < 0 || pathMarker >= count) return std::nullopt;
        for (int i = pathMarker; i >= 0; --i) {
            acc += i == pathMarker ? glm::length(marker - at(i)) : glm::length(at(i + 1) - at(i));
            if (acc >= distance) {
                const glm::vec3 dir = i + 1 < count ? Unit(at(i + 1) - at(i)) : glm::vec3(0.0f);
                return PathPoint{at(i) + dir * (acc - distance), i};
            }
        }
        return std::nullopt;
    }
    for (int i = std::max(pathMarker, 0);; ++i) {
        if (i + 1 >= count) return std::nullopt;
        acc += i == pathMarker ? glm::length(at(i + 1) - marker) : glm::length(at(i + 1) - at(i));
        if (acc >= distance)
            return PathPoint{at(i + 1) + Unit(at(i) - at(i + 1)) * (acc - distance), i};
    }
}

float ArcDistance(std::span<const glm::vec3> w, const glm::vec3& a, int aIndex, const glm::vec3& b,
                  int bIndex) {
    const int count = static_cast<int>(w.size());
    const auto at = [&](int i) { return w[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    float sum = 0.0f;
    for (int i = aIndex; i <= bIndex; ++i) {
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

HeadStep StepHead(std::span<const glm::vec3> w, const glm::vec3& position, int pathIndex,
                  int direction, float step) {
    const int count = static_cast<int>(w.size());
    const auto at = [&](int i) { return w[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    const auto destination = [&](int index) { return direction == 1 ? at(index + 1) : at(index); };
    float r = step - glm::length(position - destination(pathIndex));
    if (r > 0.0f) {
        pathIndex += direction;
        int k = pathIndex;
        for (;;) {
            if (k < 1 || k >= count - 1) {
                k = pathIndex;
                break;
            }
            r -= glm::length(at(k + direction) - at(k));
            if (r <= 0.0f || k == count - 2) {
                pathIndex = k;
                break;
            }
            k += direction;
        }
        if (k >= count - 1) return HeadStep{position, pathIndex, true};
        if (pathIndex < 0) pathIndex = 0;
    }
    const glm::vec3 next = position + Unit(destination(pathIndex) - position) * step;
    return HeadStep{next, pathIndex, false};
}

}  // namespace orbrail
