#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/behaviour.h"

namespace orbrail {

// What the renderer draws for a node: a named picture (see the art catalogue) of `size`
// world units centred on the node, rotated and scaled with it, tinted RGBA (0..1). Higher
// sortingOrder draws later (on top); equal orders draw by world z, larger z first. An
// animated picture is a sequence of names that game code steps through by setting `sprite`.
class SpriteRenderer : public Behaviour {
  public:
    explicit SpriteRenderer(std::string picture = {}, glm::vec2 s = glm::vec2(1.0f))
        : sprite(std::move(picture)), size(s) {}
    std::string sprite;
    glm::vec2 size;
    glm::vec4 color{1.0f};
    int sortingOrder = 0;
    bool visible = true;
    // Drawn as a ball that rolls: shaded anew from the node's full 3D rotation under a fixed
    // light, in the look the art catalogue gives the picture (a picture without one is drawn
    // flat, turned by the z rotation only).
    bool rolling = false;
};

}  // namespace orbrail
