#pragma once

#include <cstdint>

namespace orbrail {

// The state of one engine's generator (xoshiro256**); the engine seeds it with 0.
struct RandomState {
    std::uint64_t seed = 0;
    std::uint64_t s[4] = {};
    void Reseed(std::uint64_t newSeed);
    std::uint64_t Next();
};

// The one random generator of the game, the current engine's (it throws std::logic_error
// when none is current). Every draw of the rules goes through it, so a seed plus an input
// script reproduces a run exactly. The draws are computed here rather than by the standard
// distributions, whose results differ between libraries.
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
