#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orbrail {

// The kind of a marble. The values are fixed: level data and the colour arithmetic of the
// colour generator use them (0..4 are the five colours, used as template indexes).
enum class SphereKind : std::int32_t {
    Sphere1 = 0,
    Sphere2 = 1,
    Sphere3 = 2,
    Sphere4 = 3,
    Sphere5 = 4,
    Pusher = 5,
    MultiColor = 6,
    Bomb = 7,
    WillExplode = 8,  // never made; kept so the later values stay where level data expects them
    Trace = 9,
    Color = 10,
    Hidden = 11,
    Black = 12,
};

// The life state of a marble; every new marble starts Moving.
enum class SphereStatus : std::int32_t {
    Preparing = 0,
    Joining = 1,
    Moving = 2,
    Flying = 3,
    Exploding = 4,
    Destroyed = 5,
};

// Number of normal (colour) kinds, Sphere1..Sphere5.
inline constexpr int kNormalKinds = 5;

constexpr bool IsNormalKind(SphereKind t) {
    const auto v = static_cast<std::int32_t>(t);
    return v >= 0 && v < kNormalKinds;
}

constexpr SphereKind NormalKind(int colour) {
    return static_cast<SphereKind>(colour);
}
constexpr int ColourOf(SphereKind t) {
    return static_cast<int>(t);
}

// Enumeration names as written in level files and dumps ("Sphere1", "Moving").
std::string_view KindName(SphereKind t);
std::optional<SphereKind> KindFromName(std::string_view name);
std::string_view StatusName(SphereStatus s);

// One entry of the colour census: how many marbles of a normal colour are on the board.
struct SphereType {
    SphereKind type = SphereKind::Sphere1;
    int number = 0;
};

}  // namespace orbrail
