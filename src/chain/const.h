#pragma once

#include <array>
#include <string_view>

#include "chain/sphere_kind.h"

namespace orbrail {

// Static tables shared by the chain rules.
struct Const {
    // Whole-token names of a wave's marble list and the kinds they stand for, position by
    // position.
    static constexpr std::array<std::string_view, 7> ballTypeStrings = {"1", "2", "3", "4",
                                                                        "5", "h", "b"};
    static constexpr std::array<SphereKind, 7> ballTypes = {
        SphereKind::Sphere1, SphereKind::Sphere2, SphereKind::Sphere3, SphereKind::Sphere4,
        SphereKind::Sphere5, SphereKind::Hidden,  SphereKind::Black};

    // Seconds one pause effect lasts.
    static constexpr float PAUSE_TIME = 5.0f;
    // Seconds one backward effect lasts.
    static constexpr float BACKWARD_TIME = 1.3f;
    // Ice layers the art has cover pictures for ("ice/1" .. "ice/3").
    static constexpr int MAX_ICE_LAYERS = 3;
};

}  // namespace orbrail
