#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace orbrail {

// The layout rules of one screen, checked on a snapshot's `controls` and `texts` as the
// screen shows them at a size of `widthPixels` x `heightPixels` (the 9 x 16 design area
// letterboxed into it). Two things "overlap" when they share more than half a pixel each
// way, and a thing "leaves" a box when it juts out of it by more than half a pixel:
//   - two visible controls overlap;
//   - a text overlaps another text (but its own shadow: the same words offset by at most a
//     fifth of their height), or a control other than the one it labels;
//   - a text leaves the button or panel that holds it, or the screen;
//   - a control lies partly off the screen.
// Things wholly off the screen are not on show and are not checked. Each failure is one
// line, "<screen>: <thing> overlaps <thing>" (or "... leaves ...", "... is partly off the
// screen"), naming controls as `control NAME` and texts as `text "WORDS"`.
std::vector<std::string> CheckLayout(const nlohmann::ordered_json& snapshot,
                                     std::string_view screen, int widthPixels, int heightPixels);

}  // namespace orbrail
