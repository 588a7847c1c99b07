/*
 * Translates marble kinds and states to and from their text names through tables indexed by
 * enumerator value, so a table's order must follow its enum.
 */
#include "chain/sphere_kind.h"

#include <array>

namespace orbrail {
namespace {

constexpr std::array<std::string_view, 13> kKindNames = {
    "Sphere1", "Sphere2",     "Sphere3", "Sphere4", "Sphere5", "Pusher", "MultiColor",
    "Bomb",    "WillExplode", "Trace",   "Color",   "Hidden",  "Black"};

constexpr std::array<std::string_view, 6> kStatusNames = {"Preparing", "Joining",   "Moving",
                                                          "Flying",    "Exploding", "Destroyed"};

}  // namespace

std::string_view KindName(SphereKind t) {
    // A negative value wraps to a huge unsigned one, so the single bound check below rejects both
    // ends; 13 gives "?".
    const auto v = static_cast<std::size_t>(t);
    return v < kKindNames.size() ? kKindNames[v] : std::string_view("?");
}

std::optional<SphereKind> KindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        // The match is exact and case-sensitive; "Pusher" is found at index 5, which is its enum
        // value.
        if (kKindNames[i] == name) return static_cast<SphereKind>(i);
    }
    return std::nullopt;
}

std::string_view StatusName(SphereStatus s) {
    const auto v = static_cast<std::size_t>(s);
    return v < kStatusNames.size() ? kStatusNames[v] : std::string_view("?");
}

}  // namespace orbrail
