/*
 * Builds the scene's path and background nodes from templates. A path node carries its node lists
 * in pathNodes, and Awake samples them into polylines and segment tables, so the lists must be
 * filled before Awake runs.
 */
#include "chain/paths.h"

#include "engine/catmull_rom.h"
#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"

namespace orbrail {

void Paths::Awake() {
    instance = this;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        // A missing second list leaves an empty polyline and table; lists past the second are not
        // read.
        waypoints[i] =
            i < pathNodes.size() ? SampleCatmullRom(pathNodes[i]) : std::vector<glm::vec3>();
        segments[i] = MeasureSegments(waypoints[i]);
    }
}

std::string RegisterPathSetTemplate(const PathSet& set) {
    const std::string name = "paths/" + set.name;
    // The lambda owns a copy of the lists, so the set need not outlive this call.
    Templates::Register(name, [nodes = set.paths] {
        Node* n = Node::Create("Paths");
        n->tag = "Paths";
        n->AddComponent<Paths>()->pathNodes = nodes;
        return n;
    });
    return name;
}

std::string RegisterQuadTemplate(const std::string& quad) {
    const std::string name = "quad/" + quad;
    Templates::Register(name, [quad] {
        Node* n = Node::Create("Quad");
        n->tag = "Quad";
        n->SetPosition({0.0f, 0.0f, 1.0f});  // behind the play plane
        n->AddComponent<SpriteRenderer>("bg/" + quad, glm::vec2(9.0f, 16.0f))->sortingOrder = -100;
        return n;
    });
    return name;
}

}  // namespace orbrail
