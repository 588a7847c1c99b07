#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "engine/behaviour.h"

namespace orbrail {

// A text drawn at the node: font size (line height) in world units, RGBA colour, aligned
// on the node's position horizontally as given and vertically centred.
class TextRenderer : public Behaviour {
  public:
    enum class Alignment { Left, Center, Right };
    explicit TextRenderer(std::string t = {}, float size = 0.5f)
        : text(std::move(t)), fontSize(size) {}
    std::string text;
    float fontSize;
    glm::vec4 color{1.0f};
    Alignment alignment = Alignment::Center;
    int sortingOrder = 0;
    bool visible = true;
};

}  // namespace orbrail
