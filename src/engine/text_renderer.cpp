/*
 * Gives a text's one-line width, from the back end's `measure` when set, otherwise by counting
 * UTF-8 lead bytes, so a two-byte "é" counts once.
 */
#include "engine/text_renderer.h"

namespace orbrail {

float TextRenderer::EstimateWidth(std::string_view text, float size) {
    int characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<float>(characters) * WIDTH_PER_CHARACTER * size;
}

float TextRenderer::PreferredWidth() const {
    return measure ? measure(text, fontSize) : EstimateWidth(text, fontSize);
}

}  // namespace orbrail
