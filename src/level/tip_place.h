#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "chain/attacks.h"
#include "engine/input.h"
#include "level/guide.h"

namespace orbrail {

// Where the tutorial tips of a level may stand: off every track, hole and cannon, inside
// the board between the score bar and the booster row. World units of the 9 x 16 design
// area centred on the origin.
namespace tip_place {
// The board a tip stays inside: below the score bar and its stars, above the booster row.
inline constexpr float MIN_X = -4.4f, MAX_X = 4.4f, MIN_Y = -6.75f, MAX_Y = 6.75f;
// Half the drawn width of a track with its rim (a groove 0.62 wide, rims 1.18 times that).
inline constexpr float TRACK_REACH = 0.37f;
// The hole's drawn radius (1.25 times the track's width).
inline constexpr float HOLE_RADIUS = 0.78f;
// A turning cannon's picture (its marbles lie inside it), around its centre; a sliding
// cannon covers
// this much either side of its line, across the whole width.
inline constexpr float CANNON_RADIUS = 0.8f;
// Free room kept between a tip and anything it must not cover.
inline constexpr float MARGIN = 0.15f;
// How finely candidate centres are tried.
inline constexpr float GRID = 0.1f;
// The tip's text: line height (font size) and line pitch, and the panel's padding.
inline constexpr float FONT_SIZE = 0.32f, LINE_PITCH = 0.42f, PADDING = 0.12f;
// A tip is wrapped onto at most this many lines to find room, and lines no shorter than
// MIN_WRAP characters.
inline constexpr std::size_t MAX_LINES = 4, MIN_WRAP = 8;
// A tip on one line more is worth this much further from the preferred place.
inline constexpr float LINE_COST = 1.0f;
}  // namespace tip_place

// An axis-aligned box, world units.
struct TipBox {
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Min() const { return centre - size * 0.5f; }
    glm::vec2 Max() const { return centre + size * 0.5f; }
};

// What a tip must not cover, taken from a level: its tracks as sampled (the hole at the
// last waypoint of each) and its cannon.
struct TipBoard {
    std::vector<std::vector<glm::vec2>> tracks;
    std::vector<glm::vec2> holes;
    std::optional<glm::vec2> turningCannon;  // a turning cannon's centre
    std::optional<float> slidingCannonY;     // a sliding cannon's line
    // Where tips would best stand (just above the cannon): the free place nearest wins.
    glm::vec2 preferred{0.0f};
};

TipBoard BoardOf(const Attacks& level);

// Whether `box` keeps `margin` away from every track, hole and cannon of `board` and from
// each of `avoid`, and lies inside the board.
bool IsClear(const TipBoard& board, const TipBox& box, float margin,
             std::span<const TipBox> avoid = {});

// The centre of a box of `size` that IsClear (with tip_place::MARGIN) nearest the board's
// preferred place; none when no place is clear.
std::optional<glm::vec2> PlaceTip(const TipBoard& board, glm::vec2 size,
                                  std::span<const TipBox> avoid = {});

// The string-table keys of a tip's wording: for mouse and keyboard, and for touch.
struct TipText {
    Guide::Type type;
    const char* desktopKey;
    const char* touchKey;
};
// Every tip. One shows at a time (a tip that shows hides the one before), so each is
// placed on its own.
inline constexpr TipText TIP_TEXTS[] = {
    {Guide::Type::Shoot, "TIP_SHOOT", "TIP_SHOOT_TOUCH"},
    {Guide::Type::SwitchBalls, "TIP_SWAP", "TIP_SWAP_TOUCH"},
    {Guide::Type::TipSkipBall, "TIP_SKIP", "TIP_SKIP_TOUCH"},
    {Guide::Type::TipSwitchBalls, "TIP_SWAP_COLOUR", "TIP_SWAP_COLOUR_TOUCH"},
};

// The tip's name for messages ("Shoot", "SwitchBalls" ...).
const char* TipName(Guide::Type type);
// `text` broken at spaces into lines of at most `maxChars` characters (a longer word stands
// on its own line); 0: one line.
std::vector<std::string> WrapWords(const std::string& text, std::size_t maxChars);
// The tip's text for `device` from the string table, wrapped at `wrapChars` (0: one line).
std::vector<std::string> TipLines(Guide::Type type, InputDevice device, std::size_t wrapChars = 0);
// The panel a tip needs to show any of its wordings wrapped at `wrapChars` (estimated text
// widths).
glm::vec2 TipSize(Guide::Type type, std::size_t wrapChars = 0);

// One tip's place on a level: none when the level has no room for it.
struct TipPlace {
    Guide::Type type;
    TipBox box;  // centre meaningful only when placed
    bool placed = false;
    std::size_t wrapChars = 0;  // how its text is wrapped there (0: one line)
};
// Places every tip of TIP_TEXTS on `board`, on one line or wrapped onto up to MAX_LINES:
// the place and wrapping nearest the preferred place, fewer lines preferred (LINE_COST).
std::vector<TipPlace> PlanTips(const TipBoard& board);

}  // namespace orbrail
