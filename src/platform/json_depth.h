#pragma once

#include <string_view>

namespace orbrail {

// The deepest nesting of arrays and objects that a document read by the game (a service
// document, the friends file, a social-network answer) may have. The game's own documents
// nest three or four deep; a deeper text is refused before it is parsed, since the
// parser's work and memory grow with the depth (120,000 levels took 57 ms).
inline constexpr int MAX_JSON_DEPTH = 64;

// Whether the arrays and objects of a JSON text nest at most `maxDepth` deep. One pass
// over the text that skips strings (with their escapes); it does not check that the text
// is JSON, which the parser does next.
bool JsonNestsWithin(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

}  // namespace orbrail
