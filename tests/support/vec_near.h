#pragma once

// Comparing points and scales of the scene, which float arithmetic gets right only to a
// tolerance.

#include <string>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

namespace orbrail {

// Fails unless a and b agree in each of x, y and z to within `eps`; `what` names the check.
inline void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f, const std::string& what = {}) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
inline void ExpectNear(glm::vec3 a, glm::vec3 b, const std::string& what) {
    ExpectNear(a, b, 1e-4f, what);
}

}  // namespace orbrail
