#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "chain/path_geometry.h"
#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

// The path set of the current scene: turns its node lists (at most two) into waypoint
// polylines when it is created. Index 0 of a polyline is the entrance, the last the hole.
class Paths : public Behaviour {
  public:
    static inline Instance<Paths> instance;

    // Template data: the node lists, in order.
    std::vector<std::vector<glm::vec3>> pathNodes;
    std::array<std::vector<glm::vec3>, 2> waypoints;
    // The segment table of each polyline, made with it.
    std::array<SegmentTable, 2> segments;

    void Awake() override;
};

// Registers "paths/<name>" (a node tagged "Paths" carrying the set) and "quad/<name>" (a
// node tagged "Quad" showing background "bg/<name>") on the current engine, replacing
// earlier ones of the same names. Returns the two template names.
std::string RegisterPathSetTemplate(const PathSet& set);
std::string RegisterQuadTemplate(const std::string& quad);

}  // namespace orbrail
