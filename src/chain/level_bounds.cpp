/*
 * Checks a name from level data for emptiness, length, characters and first character, in that
 * order, and returns the first problem as a phrase to put after the name of the field.
 */
#include "chain/level_bounds.h"

namespace orbrail {

std::string PlainNameProblem(std::string_view name) {
    // The quoted text is cut so that a huge name cannot flood the message: a name of 70 characters
    // shows its first 64 and three dots.
    const std::string quoted = "\"" + std::string(name.substr(0, LevelBounds::MAX_NAME_LENGTH)) +
                               (name.size() > LevelBounds::MAX_NAME_LENGTH ? "...\"" : "\"");
    if (name.empty()) return "must be a plain name, found an empty text";
    if (name.size() > LevelBounds::MAX_NAME_LENGTH) {
        return "must be a plain name of at most " + std::to_string(LevelBounds::MAX_NAME_LENGTH) +
               " characters, found " + quoted;
    }
    for (const char c : name) {
        // Explicit ranges keep the answer independent of the locale.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain) {
            return "must be a plain name (letters, digits, '_', '-', '.'), found " + quoted;
        }
    }
    if (name.front() == '.') return "must be a plain name not starting with '.', found " + quoted;
    return {};
}

}  // namespace orbrail
