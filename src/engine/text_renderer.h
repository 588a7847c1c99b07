#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

    // The width the text takes on one line, world units: through the run's EngineHooks::measureText
    // when the back end has set it (its fonts), else estimated from the number of characters.
    float PreferredWidth() const;
    // The estimate: WIDTH_PER_CHARACTER font sizes per character (UTF-8 continuation bytes aside).
    static constexpr float WIDTH_PER_CHARACTER = 0.55f;
    static float EstimateWidth(std::string_view text, float fontSize);

    // `text` as it may be shown when at most `maxCharacters` characters (UTF-8 code
    // points) fit: as it is when it fits; else cut after its last word that ends within
    // the limit (at the limit when no space falls in its latter half), spaces at the cut
    // dropped, and an ellipsis added, which counts as one of the characters.
    static std::string Shortened(std::string_view text, std::size_t maxCharacters);
};

}  // namespace orbrail
