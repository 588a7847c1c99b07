/*
 * Runs one level scene on an engine of its own: the constructor seeds the draws, registers the
 * templates the scene needs, and only then loads it.
 */
#include "level/level_session.h"

#include "chain/chain_level.h"
#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere_controller.h"
#include "engine/random.h"
#include "level/item.h"
#include "level/level_scene.h"

namespace orbrail {

namespace {
constexpr int kLevelScene = 2;
}  // namespace

LevelSession::LevelSession(const Attacks& attacks, std::uint64_t seed) {
    Random::Seed(seed);
    RegisterMarbleTemplates();
    RegisterItemTemplates();
    RegisterPathSetTemplate(attacks.pathSet);
    if (!attacks.quad.empty()) RegisterQuadTemplate(attacks.quad);
    level_ = std::make_shared<std::shared_ptr<const Attacks>>(
        std::make_shared<const Attacks>(attacks));
    // The builder shares the slot, not the definition in it, and reads it at each load. A SetLevel
    // call therefore leaves the running scene alone and takes effect when the scene is next built.
    engine_.RegisterScene(kLevelScene, [level = level_] { BuildLevelScene(*level); });
    engine_.LoadSceneNow(kLevelScene);
}

LevelSession::~LevelSession() = default;

void LevelSession::SetLevel(const Attacks& attacks) {
    *level_ = std::make_shared<const Attacks>(attacks);
}

SphereController* LevelSession::path(int i) const {
    const ChainLevel* level = ChainLevel::Find();
    if (level == nullptr || i < 0 || i >= static_cast<int>(level->paths.size())) return nullptr;
    return level->paths[static_cast<std::size_t>(i)].get();
}

}  // namespace orbrail
