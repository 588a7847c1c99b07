#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "chain/sphere_kind.h"

namespace orbrail {

// One token of a listed wave, read without drawing anything: the spawning routine draws the
// random colours when it makes the marble, so the draws keep their order in the run.
struct BallToken {
    // The kind named by the whole token; none when the colour generator picks the colour.
    std::optional<SphereKind> kind;
    // The token contains "n": a uniformly random colour replaces any named kind.
    bool uniformColour = false;
    // Ice layers: the digit right after the first "i". An "i" with no digit after it (at the
    // end of the token or before another letter) means no ice, as if it were not there.
    int iceLayer = 0;
};

// Splits a wave's list at every single white-space character after trimming both ends; two
// separators next to each other give an empty token, which is one marble like any other.
std::vector<BallToken> ReadListBalls(std::string_view listBalls);

// Reads one token.
BallToken ReadBallToken(std::string_view token);

}  // namespace orbrail
