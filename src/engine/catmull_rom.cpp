/*
 * Turns path nodes into a polyline by evaluating cubic sections at even steps of one parameter.
 * The steps are not even in distance: points lie further apart where the nodes do.
 */
#include "engine/catmull_rom.h"

#include <algorithm>
#include <cmath>

namespace orbrail {

glm::vec3 CatmullRomPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                          const glm::vec3& p3, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

std::vector<glm::vec3> SampleCatmullRom(const std::vector<glm::vec3>& nodes) {
    const std::size_t n = nodes.size();
    if (n < 2) return {};
    std::vector<glm::vec3> control;
    control.reserve(n + 2);
    control.push_back(nodes[0] + (nodes[0] - nodes[1]));
    control.insert(control.end(), nodes.begin(), nodes.end());
    control.push_back(nodes[n - 1] + (nodes[n - 1] - nodes[n - 2]));

    const int m = static_cast<int>(control.size());
    const int sections = m - 3;
    const int count = 5 * m;
    std::vector<glm::vec3> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        // The cap matters at t = 1, where floor gives m - 3, one section too many; s = m - 4 makes
        // u = 1, the last node. With 3 nodes, m = 5 and count = 25, so k = 13 gives 0.52 * 2 =
        // 1.04, hence s = 1 and u = 0.04.
        const int s =
            std::min(static_cast<int>(std::floor(t * static_cast<float>(sections))), m - 4);
        const float u = t * static_cast<float>(sections) - static_cast<float>(s);
        const auto i = static_cast<std::size_t>(s);
        out.push_back(
            CatmullRomPoint(control[i], control[i + 1], control[i + 2], control[i + 3], u));
    }
    return out;
}

}  // namespace orbrail
