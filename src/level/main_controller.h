#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "platform/behaviour.h"
#include "platform/object.h"

namespace orbrail {

class SphereController;

// The driver of one level. This is the part the chains need now: it stores the level
// definition where the chain controllers read it, clears the play-state stack, adds one
// chain controller per path and counts emptied paths and marbles lost into the holes.
class MainController : public Behaviour {
  public:
    enum class Status { Playing = 0, Completed = 1 };

    static inline Handle<MainController> instance;

    Status status = Status::Playing;
    int numPaths = 1;
    int numCompletePaths = 0;
    int numBallFallHoles = 0;
    std::vector<Handle<SphereController>> sphereControllers;
    // The node the chain controllers are added to.
    Handle<Node> sphereControllersObject;

    void Awake() override;

    // Reports a path that spawned all its waves and lost its last marble, with the removed
    // marble's place (where the completion walk starts).
    void OnPathEmptied(SphereController& path, glm::vec3 from, int pathIndex);
    void OnCompletePath(int pathIndex);
    void IncreaseFallingHole();
};

// Builds the level scene for the level definition in SphereController::attacks: the
// template registry, the cannon, the level driver and the chain controllers (one per path).
// The marble, path-set and background templates must be registered.
void BuildLevelScene();

}  // namespace orbrail
