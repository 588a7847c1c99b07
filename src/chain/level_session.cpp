/*
 * Builds a playable level scene from a definition and a seed, and hands out its chain controllers.
 * The constructor's order matters: the seed, the serials, the shared definition and the templates
 * must be in place before LoadSceneNow runs the scene builder.
 */
#include "chain/level_session.h"

#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "level/main_controller.h"
#include "engine/random.h"

namespace orbrail {

namespace {
constexpr int kLevelScene = 2;
}  // namespace

LevelSession::LevelSession(const Attacks& attacks, std::uint64_t seed) {
    Random::Seed(seed);
    Sphere::ResetSerials();
    // Stores a copy, so the caller's object need not outlive the constructor.
    SphereController::attacks = std::make_shared<const Attacks>(attacks);
    RegisterMarbleTemplates();
    RegisterPathSetTemplate(attacks.pathSet);
    if (!attacks.quad.empty()) RegisterQuadTemplate(attacks.quad);
    engine_.RegisterScene(kLevelScene, BuildLevelScene);
    engine_.LoadSceneNow(kLevelScene);
}

LevelSession::~LevelSession() {
    // The definition is static and would outlive the session. This body runs before engine_ is
    // destroyed, so code run by the engine's teardown finds no definition.
    SphereController::attacks.reset();
}

SphereController* LevelSession::path(int i) const {
    const MainController* main = MainController::instance.get();
    if (main == nullptr || i < 0 || i >= static_cast<int>(main->sphereControllers.size())) {
        return nullptr;
    }
    return main->sphereControllers[static_cast<std::size_t>(i)].get();
}

}  // namespace orbrail
