#include "level/main_controller.h"

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere_controller.h"
#include "level/ball_shooter.h"
#include "platform/engine.h"

namespace orbrail {

void MainController::Awake() {
    instance = this;
    const auto& attacks = SphereController::attacks;
    numPaths = attacks ? attacks->numPaths : 1;
    SphereController::ResetShared();
    GameState::Init();
    GameState::pauseGame = false;
    sphereControllers.clear();
    Node* holder = sphereControllersObject.get();
    if (holder == nullptr) {
        holder = Node::Create("SphereControllers");
        sphereControllersObject = holder;
    }
    for (int i = 0; i < numPaths; ++i) {
        Node* pathNode = Node::Create("Path" + std::to_string(i), holder);
        auto* c = pathNode->AddComponent<SphereController>();
        c->index = i;
        sphereControllers.emplace_back(c);
    }
}

void MainController::OnPathEmptied(SphereController& path, glm::vec3 /*from*/, int /*pathIndex*/) {
    OnCompletePath(path.index);
}

void MainController::OnCompletePath(int /*pathIndex*/) {
    ++numCompletePaths;
    if (numCompletePaths == numPaths) status = Status::Completed;
}

void MainController::IncreaseFallingHole() {
    ++numBallFallHoles;
}

void BuildLevelScene() {
    Node* registry = Node::Create("MonoUtils");
    registry->AddComponent<MonoUtils>();
    Node* cannonHolder = Node::Create("CannonHolder");
    cannonHolder->SetPosition({0.0f, -5.5f, 0.0f});
    Node* cannon = Node::Create("Cannon", cannonHolder);
    cannon->AddComponent<BallShooter>();
    Node* driver = Node::Create("MainController");
    driver->AddComponent<MainController>();
}

}  // namespace orbrail
