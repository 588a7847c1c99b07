#pragma once

#include <span>
#include <vector>

namespace orbrail {

namespace CUtils {

// Weighted choice: x uniform in [0, 1] times the sum of the weights; the first index whose
// weight exceeds what is left of x, subtracting each passed weight; the last index when none
// qualifies (also for an empty or all-zero list, where it returns size − 1 or 0).
int ChooseRandomWithProbs(std::span<const float> probs);

}  // namespace CUtils

// Removes up to num uniformly chosen entries from arr and returns them in the order chosen.
std::vector<int> GetRandomValues(std::vector<int>& arr, int num);

// The colour generator's memory, shared by all paths of a level.
struct ColourGeneratorState {
    int lastSphere = 0;   // the colour drawn last, 0..numNormal−1
    int sameSpheres = 0;  // how many times in a row lastSphere has been drawn
};

// Draws the next colour: repeats the previous colour with weight sameBallCoef against 100 for
// each other offset, and never more than maxSameBalls times in a row.
int NextNormalColour(ColourGeneratorState& state, int sameBallCoef, int maxSameBalls,
                     int numNormal);

}  // namespace orbrail
