#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Node;

// A sparkle trail: `quality` particles, `gapTime` seconds apart, each moved along a smooth
// curve through the waypoints and destroyed on arrival.
class SpawnAndMoveObjects : public Behaviour {
  public:
    struct TweenArgs {
        float speed = 7.0f;  // world units per second along the curve
        std::string easeType = "linear";
    };

    std::string particle = "fx/trail";  // template of one particle
    int quality = 6;
    float gapTime = 0.05f;  // seconds
    TweenArgs tweenArgs;
    std::vector<Handle<Node>> path;  // anchors used when no waypoints were set
    std::vector<glm::vec3> waypoints;

    void SetWaypoints(std::vector<glm::vec3> points) { waypoints = std::move(points); }
    Routine DoTask();
};

// The middle control point of a trail from `begin` to `end`: the halfway point moved `delta`
// across the line.
glm::vec3 GetMiddlePoint(glm::vec3 begin, glm::vec3 end, float delta);
// Of the two middle points 0.5 to either side, the one nearer the world origin (the -0.5 one
// on a tie), so that a trail's curve bends towards the middle of the screen.
glm::vec3 TrailMiddle(glm::vec3 begin, glm::vec3 end);

}  // namespace orbrail
