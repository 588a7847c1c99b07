/*
 * Writes label text into a TextRenderer's `text` field, whether the caller holds the renderer or
 * its node; the node form forwards to the renderer form, and times are formatted by TimeText.
 */
#include "progress/c_extension.h"

#include "engine/node.h"
#include "engine/text_renderer.h"
#include "progress/time_text.h"

namespace orbrail::CExtension {

void SetText(Node* node, std::string_view value) {
    if (node == nullptr) return;
    if (auto* text = node->GetComponent<TextRenderer>()) SetText(*text, value);
}

void SetText(TextRenderer& text, std::string_view value) {
    text.text = std::string(value);
}

void SetTimeText(TextRenderer& text, const std::string& preFix, int time) {
    text.text = TimeText::MinutesSeconds(preFix, time);
}

}  // namespace orbrail::CExtension
