#include "engine/engine_hooks.h"
#include "engine/text_renderer.h"

namespace orbrail {

float TextRenderer::EstimateWidth(std::string_view text, float size) {
    int characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<float>(characters) * WIDTH_PER_CHARACTER * size;
}

std::string TextRenderer::Shortened(std::string_view text, std::size_t maxCharacters) {
    const auto isStart = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    // The byte where character number maxCharacters - 1 starts: what is kept ends before it,
    // leaving one character for the ellipsis.
    std::size_t characters = 0;
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isStart(text[i])) continue;
        if (characters + 1 == maxCharacters) cut = i;
        if (++characters > maxCharacters) break;
    }
    if (characters <= maxCharacters) return std::string(text);
    if (maxCharacters == 0) return {};
    std::string_view kept = text.substr(0, cut);
    // At a word's end (the cut may fall on one), when the last space is not too far back.
    if (const std::size_t space = kept.rfind(' ');
        text[cut] != ' ' && space != std::string_view::npos && space >= kept.size() / 2) {
        kept = kept.substr(0, space);
    }
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    return std::string(kept) + "\u2026";
}

float TextRenderer::PreferredWidth() const {
    GameRun* run = GameRun::CurrentOrNull();
    const auto* measure = run != nullptr ? &run->part<EngineHooks>().measureText : nullptr;
    return measure != nullptr && *measure ? (*measure)(text, fontSize)
                                          : EstimateWidth(text, fontSize);
}

}  // namespace orbrail
