#pragma once

#include <cstdint>

namespace orbrail {

// The one random generator of the game (xoshiro256**). Every draw of the rules goes through
// it, so a seed plus an input script reproduces a run exactly. The draws are computed here
// rather than by the standard distributions, whose results differ between libraries.
class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();

    // A uniform integer in [a, b); a when b <= a.
    static int Range(int a, int b);
    // A uniform float in [a, b] (both ends included).
    static float Range(float a, float b);
    // A uniform float in [0, 1] (both ends included).
    static float Value();
    // 64 raw bits.
    static std::uint64_t Next();
};

}  // namespace orbrail
