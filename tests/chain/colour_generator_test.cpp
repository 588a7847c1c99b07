#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "chain/chain_random.h"
#include "engine/engine.h"
#include "engine/random.h"

namespace orbrail {
namespace {

// Longest run of equal colours over many draws.
int LongestRun(int sameBallCoef, int maxSameBalls, int draws, int* repeats = nullptr) {
    ColourGeneratorState state;
    int previous = -1, run = 0, longest = 0, same = 0;
    for (int i = 0; i < draws; ++i) {
        const int c = NextNormalColour(state, sameBallCoef, maxSameBalls, 5);
        EXPECT_GE(c, 0);
        EXPECT_LT(c, 5);
        run = c == previous ? run + 1 : 1;
        same += c == previous ? 1 : 0;
        longest = std::max(longest, run);
        previous = c;
    }
    if (repeats) *repeats = same;
    return longest;
}

TEST(ColourGenerator, RunLimits) {
    Engine engine;  // the random generator is the engine's
    Random::Seed(11);
    EXPECT_EQ(LongestRun(0, 4, 5000), 1);    // no weight on repeating
    EXPECT_EQ(LongestRun(200, 1, 5000), 1);  // a colour never twice in a row
    int repeats = 0;
    EXPECT_EQ(LongestRun(200, 4, 20000, &repeats), 4);  // defaults: runs of 4 occur, never 5
    // A repeat has weight 200 of 600 (less the forced changes after four in a row).
    EXPECT_NEAR(repeats / 20000.0, 0.31, 0.03);
    EXPECT_LE(LongestRun(100000, 2, 2000), 2);
}

TEST(ChooseRandomWithProbs, FollowsTheWeights) {
    Engine engine;  // the random generator is the engine's
    Random::Seed(3);
    const std::array<float, 3> weights = {1.0f, 0.0f, 3.0f};
    std::array<int, 3> counts{};
    for (int i = 0; i < 8000; ++i)
        ++counts[CUtils::ChooseRandomWithProbs(weights)];
    EXPECT_EQ(counts[1], 0);  // zero weight is never chosen
    EXPECT_NEAR(counts[0] / 8000.0, 0.25, 0.03);
    const std::array<float, 2> zeros = {0.0f, 0.0f};
    EXPECT_EQ(CUtils::ChooseRandomWithProbs(zeros), 1);  // none qualifies: the last index
}

TEST(GetRandomValues, TakesDistinctEntriesAndStopsWhenEmpty) {
    Engine engine;  // the random generator is the engine's
    Random::Seed(5);
    std::vector<int> numbers = {2, 3, 4, 5};
    const auto hidden = GetRandomValues(numbers, 3);
    const auto black = GetRandomValues(numbers, 3);
    EXPECT_EQ(hidden.size(), 3u);
    EXPECT_EQ(black.size(), 1u);  // only one left after the first draw
    EXPECT_TRUE(numbers.empty());
    std::vector<int> all = hidden;
    all.insert(all.end(), black.begin(), black.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{2, 3, 4, 5}));
}

}  // namespace
}  // namespace orbrail
