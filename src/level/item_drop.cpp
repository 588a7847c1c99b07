// The power-up drop after a group explosion.
#include <cmath>

#include "chain/chain_random.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "level/item.h"
#include "level/main_controller.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/time.h"

namespace orbrail {

bool InsideItemArea(float x, float y, float halfWidth, float halfHeight) {
    return std::abs(x) < halfWidth - ITEM_MARGIN_X && std::abs(y) < halfHeight - ITEM_MARGIN_Y;
}

void MainController::SpawnRandomItem(const std::vector<Sphere*>& explodedBalls) {
    const int n = static_cast<int>(explodedBalls.size());
    const ItemConfig& cfg = attacks->itemConfig;
    if (n < cfg.minExplodeBalls || n == 0) return;
    // A whole number 0..99 at most the coefficient: 30 drops on 31 draws of 100.
    if (static_cast<float>(Random::Range(0, 100)) > cfg.randomCoef) return;
    if (numItems >= cfg.maxItems) return;
    if (Time::time < lastItemTime + cfg.gapTime) return;
    const Sphere* middle = explodedBalls[static_cast<std::size_t>(n / 2)];
    if (middle != nullptr) {
        const glm::vec3 p = middle->position() - glm::vec3(0.0f, 0.0f, ITEM_DEPTH);
        const Camera& camera = Camera::main();
        const MonoUtils& registry = MonoUtils::Get();
        if (InsideItemArea(p.x, p.y, camera.halfWidth(), camera.halfHeight()) &&
            registry.items.size() >= ITEM_WEIGHTS.size()) {
            const int i = CUtils::ChooseRandomWithProbs(ITEM_WEIGHTS);
            Instantiate(registry.items[static_cast<std::size_t>(i)], p);
        }
    }
    // A drop outside the visible area still counts and restarts the gap.
    ++numItems;
    lastItemTime = Time::time;
}

}  // namespace orbrail
