#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace orbrail {

// The point at local parameter u in [0, 1] of the uniform Catmull-Rom section between p1
// and p2 (p0 and p3 are its outer control points).
glm::vec3 CatmullRomPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                          const glm::vec3& p3, float u);

// Samples a node list P1..Pn as a path polyline: the list is extended by a mirrored point
// at each end (P1 + (P1 - P2) first, Pn + (Pn - Pn-1) last), giving M = n + 2 control
// points; for k = 1..N with N = 5 * M, t = k / N falls in section
// s = min(floor(t * (M - 3)), M - 4) at u = t * (M - 3) - s, using control points s..s+3.
// t = 0 is not taken, so the result has N points and ends exactly at Pn. Fewer than two
// nodes make no curve: the result is empty.
std::vector<glm::vec3> SampleCatmullRom(const std::vector<glm::vec3>& nodes);

}  // namespace orbrail
