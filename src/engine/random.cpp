/*
 * Produces random numbers from four 64-bit state words kept in the current engine, so switching
 * engines switches the sequence too. Seeding spreads one 64-bit number over those words; the
 * integer and float draws then take their bits from Next, which advances the state.
 */
#include "engine/random.h"

#include "engine/engine.h"

namespace orbrail {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

RandomState& CurrentRandom() { return Engine::Current().random(); }

}  // namespace

void RandomState::Reseed(std::uint64_t newSeed) {
    seed = newSeed;
    std::uint64_t x = newSeed;
    // SplitMix advances x through its reference, so each word comes from a different step.
    for (auto& word : s) word = SplitMix(x);
}

std::uint64_t RandomState::Next() {
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

void Random::Seed(std::uint64_t seed) { CurrentRandom().Reseed(seed); }

std::uint64_t Random::CurrentSeed() { return CurrentRandom().seed; }

std::uint64_t Random::Next() { return CurrentRandom().Next(); }

int Random::Range(int a, int b) {
    // An empty or reversed range draws nothing, so the sequence does not move on.
    if (b <= a) return a;
    // Widened before subtracting, as b - a can exceed an int: from -2000000000 to 2000000000 the
    // span is 4000000000.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t x;
    do {
        x = Next();
    } while (x >= limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(x % span));
}

float Random::Value() {
    // 24 random bits map exactly onto floats in [0, 1], both ends reachable.
    constexpr std::uint64_t kMax = (1u << 24) - 1;
    return static_cast<float>(Next() >> 40) / static_cast<float>(kMax);
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

}  // namespace orbrail
