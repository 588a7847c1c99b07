/*
 * Writes one text into at most two renderers, shifts the node so the estimated text box fits the
 * play area, then fades and finally destroys it. OnUpdate reaches only the renderers Start has
 * collected.
 */
#include "level/bonus_text.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/text_renderer.h"

namespace orbrail {

void BonusText::Start() {
    textMeshs.clear();
    for (TextRenderer* t : node()->GetComponentsInChildren<TextRenderer>(true)) {
        textMeshs.emplace_back(t);
        // Renderers past the second keep their own text and alpha.
        if (textMeshs.size() == 2) break;
    }
    float size = 0.0f;
    for (const auto& h : textMeshs) {
        if (TextRenderer* t = h.get()) {
            t->text = text;
            // The larger font sets the bounds, so the smaller text fits too.
            size = std::max(size, t->fontSize);
        }
    }
    // Within the play area, a little margin beside the text's shadow.
    constexpr float MARGIN = 0.1f;
    // Four characters at size 0.5 are 1.3 wide, so x stays at least 0.65 + 0.1 = 0.75 from either
    // side.
    const float halfWidth = EstimatedWidth(text.size(), size) * 0.5f + MARGIN;
    const float halfHeight = size * 0.5f + MARGIN;
    glm::vec3 at = node()->position();
    at.x = std::clamp(at.x, -Camera::DESIGN_HALF_WIDTH + halfWidth,
                      Camera::DESIGN_HALF_WIDTH - halfWidth);
    at.y = std::clamp(at.y, -Camera::DESIGN_HALF_HEIGHT + halfHeight,
                      Camera::DESIGN_HALF_HEIGHT - halfHeight);
    node()->SetPosition(at);
}

float BonusText::EstimatedWidth(std::size_t chars, float fontSize) {
    // Digits and "+" of a bold sans font advance about 0.6 of the line height.
    constexpr float ADVANCE = 0.65f;
    return static_cast<float>(chars) * ADVANCE * fontSize;
}

void BonusText::OnUpdate(float alpha) {
    for (const auto& h : textMeshs)
        if (TextRenderer* t = h.get()) t->color.a = alpha;
}

void BonusText::OnAnimationComplete() {
    Destroy(node());
}

}  // namespace orbrail
