/*
 * Draws random choices for the chain: a weighted index, a pick without replacement, and the next
 * colour, which is built on the weighted index. The colour generator draws an offset from the last
 * colour rather than a colour, so one weight table serves whichever colour came last. Its state is
 * kept by the caller and passed in, so successive calls continue the same run.
 */
#include "chain/chain_random.h"

#include <array>

#include "engine/random.h"

namespace orbrail {

int CUtils::ChooseRandomWithProbs(std::span<const float> probs) {
    float total = 0.0f;
    for (const float p : probs)
        total += p;
    float x = Random::Value() * total;
    for (std::size_t i = 0; i < probs.size(); ++i) {
        if (x < probs[i]) return static_cast<int>(i);
        x -= probs[i];
    }
    return probs.empty() ? 0 : static_cast<int>(probs.size()) - 1;
}

std::vector<int> GetRandomValues(std::vector<int>& arr, int num) {
    std::vector<int> chosen;
    for (int k = 0; k < num && !arr.empty(); ++k) {
        const int at = Random::Range(0, static_cast<int>(arr.size()));
        chosen.push_back(arr[static_cast<std::size_t>(at)]);
        arr.erase(arr.begin() + at);
    }
    return chosen;
}

int NextNormalColour(ColourGeneratorState& state, int sameBallCoef, int maxSameBalls,
                     int numNormal) {
    const std::array<float, 5> weights = {static_cast<float>(sameBallCoef), 100.0f, 100.0f, 100.0f,
                                          100.0f};
    int r = CUtils::ChooseRandomWithProbs(weights);
    state.sameSpheres = r == 0 ? state.sameSpheres + 1 : 1;
    if (state.sameSpheres > maxSameBalls) {
        state.sameSpheres = 1;
        r = Random::Range(1, numNormal);
    }
    // The offset wraps round the colours: with numNormal 5, lastSphere 3 and r 4 this gives (3 +
    // 4) % 5 = 2, and r 0 gives 3 again.
    state.lastSphere = (state.lastSphere + r) % numNormal;
    return state.lastSphere;
}

}  // namespace orbrail
