/*
 * Checks FlightTable against a brute-force scan over the same random boards. For each case, 20
 * boards are built; one table serves 120 aims on each, and every aim goes both to FirstHit and to
 * the scan. The two must agree on the target's index and on the exact bits of the hit time. A
 * final count makes sure that more than half of the aims hit something, so the agreement isn't
 * just two misses.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include <glm/geometric.hpp>

#include "bot/flight_table.h"

namespace orbrail {
namespace {

constexpr float SHOT_SPEED = 12.0f;
constexpr float MUZZLE = 0.34f;

// The plain test the table must agree with: every target in list order, the earliest strict
// improvement kept.
std::size_t ScanEveryTarget(const std::vector<FlightTarget>& targets, glm::vec3 from, glm::vec3 v,
                            float& tHit) {
    // tHit goes in as the latest time of interest and comes out as the hit time; with no hit it
    // stays as it was and the list's size is returned.
    std::size_t hit = targets.size();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const FlightTarget& o = targets[i];
        const float r0x = o.position.x - from.x, r0y = o.position.y - from.y;
        const float c = (r0x * r0x + r0y * r0y) - o.radius * o.radius;
        // A shot that starts inside a target's reach never counts as hitting it, so such a target
        // is passed over.
        if (c <= 0.0f) continue;
        const float wx = o.velocity.x - v.x, wy = o.velocity.y - v.y;
        const float a = wx * wx + wy * wy;
        const float b = 2.0f * (r0x * wx + r0y * wy);
        const float disc = b * b - 4.0f * a * c;
        if (a < 1e-9f || disc < 0.0f) continue;
        // The smaller root is the moment of entry. A still target 4 ahead, radius 0.48, shot at
        // 12: a = 144, b = -96, c = 15.7696, so t = (96 - 11.52) / 288 = 0.2933, which is 3.52 /
        // 12.
        const float t = (-b - std::sqrt(disc)) / (2.0f * a);
        if (t < 0.0f) continue;
        if (t < tHit) {
            tHit = t;
            hit = i;
        }
    }
    return hit;
}

// A board like a level's: chain marbles (some moving fast, as when a chain closes a gap),
// a few items of a larger reach, copies of some targets (exact ties), one in reach of the
// muzzle.
std::vector<FlightTarget> Board(std::mt19937& rng, glm::vec3 pivot) {
    std::uniform_real_distribution<float> x(-4.5f, 4.5f), y(-8.0f, 8.0f), slow(-1.5f, 1.5f),
        fast(-30.0f, 30.0f), pick(0.0f, 1.0f);
    std::vector<FlightTarget> targets;
    for (int i = 0; i < 90; ++i) {
        const bool isFast = pick(rng) < 0.1f;
        const glm::vec3 v = isFast ? glm::vec3(fast(rng), fast(rng), 0.0f)
                                   : glm::vec3(slow(rng), slow(rng), 0.0f);
        targets.push_back({{x(rng), y(rng), 0.0f}, v, pick(rng) < 0.05f ? 0.66f : 0.48f});
        // The copy directly follows its original, and a strict comparison leaves the tie with the
        // lower index.
        if (pick(rng) < 0.1f) targets.push_back(targets.back());
    }
    targets.push_back({pivot + glm::vec3(0.0f, MUZZLE + 0.2f, 0.0f), glm::vec3(0.0f), 0.48f});
    return targets;
}

TEST(FlightTableTest, FindsTheSameFirstHitAsATestOfEveryTarget) {
    struct Case {
        const char* name;
        bool sliding;
        float speed;  // of the shots tested; above the table's: no block may be passed over
    };
    const Case cases[] = {
        {"turning cannon", false, SHOT_SPEED},
        {"sliding cannon", true, SHOT_SPEED},
        {"shots faster than the table allows for", false, SHOT_SPEED * 3.0f},
    };
    const glm::vec3 pivot(0.0f, -6.5f, 0.0f);
    for (const Case& c : cases) {
        // The same seed for each case gives all of them the same boards.
        std::mt19937 rng(7);
        int hits = 0, aims = 0;
        for (int board = 0; board < 20; ++board) {
            const std::vector<FlightTarget> targets = Board(rng, pivot);
            const FlightTable table =
                FlightTable::Of(targets, pivot, MUZZLE, c.sliding, SHOT_SPEED);
            for (int k = 0; k < 120; ++k) {
                glm::vec3 dir, from;
                if (c.sliding) {
                    dir = {0.0f, 1.0f, 0.0f};
                    from = glm::vec3(-4.0f + 8.0f * static_cast<float>(k) / 119.0f, pivot.y, 0.0f) +
                           dir * MUZZLE;
                } else {
                    const float angle = 0.05f + 3.04f * static_cast<float>(k) / 119.0f;
                    dir = glm::normalize(glm::vec3(std::cos(angle), std::sin(angle), 0.0f));
                    from = pivot + dir * MUZZLE;
                }
                const glm::vec3 v = dir * c.speed;
                // Reset for every aim, because both searches only accept times below the one
                // passed in.
                float expectedT = 2.0f, foundT = 2.0f;  // seconds to leave the board, say
                const std::size_t expected = ScanEveryTarget(targets, from, v, expectedT);
                const std::size_t found = table.FirstHit(from, v, pivot, foundT);
                ASSERT_EQ(found, expected) << c.name << ", board " << board << ", aim " << k;
                // Bits are compared rather than nearness, so the table has to reach its time with
                // equivalent arithmetic.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(foundT), std::bit_cast<std::uint32_t>(expectedT))
                    << c.name << ", board " << board << ", aim " << k;
                hits += expected < targets.size() ? 1 : 0;
                ++aims;
            }
        }
        EXPECT_GT(hits, aims / 2) << c.name << ": most aims should touch something";
    }
}

}  // namespace
}  // namespace orbrail
