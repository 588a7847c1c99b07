/*
 * Finds where tutorial tips can stand on a level's board without covering its tracks, holes or
 * cannon. BoardOf flattens a level into plain 2D obstacles plus a preferred spot, and Blocked
 * turns those obstacles into a table that answers "does this box hold a blocked point" in constant
 * time. PlaceOn uses the table to thin out candidate centres, then gives the survivors to IsClear,
 * nearest first; IsClear has the final word, so the table must not reject a place it would accept.
 * PlanTips runs this for each tip at several wrappings, with sizes measured by TipSize, and keeps
 * the cheapest.
 */
#include "level/tip_place.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/catmull_rom.h"
#include "engine/text_renderer.h"
#include "level/level_limits.h"
#include "ui/language.h"

namespace orbrail {

namespace {

using namespace tip_place;

// Distance from `p` to the box (0 inside it).
float DistanceToBox(glm::vec2 p, const TipBox& box) {
    // On each axis at most one of the two differences is positive, and the 0 takes over when p
    // lies within the box's span. For a box from x = 1 to 3, p.x = 0.4 gives 0.6 and p.x = 2 gives
    // 0.
    const glm::vec2 lo = box.Min(), hi = box.Max();
    const glm::vec2 d{std::max({lo.x - p.x, 0.0f, p.x - hi.x}),
                      std::max({lo.y - p.y, 0.0f, p.y - hi.y})};
    return glm::length(d);
}

// A gap on one axis is enough, and overlap makes an axis negative. Boxes that are diagonal
// neighbours are judged by axis, not by corner distance, so gaps of 0.12 on both axes fail a
// margin of 0.15 although the corners are about 0.17 apart.
bool BoxesApart(const TipBox& a, const TipBox& b, float margin) {
    const glm::vec2 gap = glm::abs(a.centre - b.centre) - (a.size + b.size) * 0.5f;
    return gap.x >= margin || gap.y >= margin;
}

// Distance from the segment a..b to the box: the segment is walked in steps short enough
// that a point between two steps is at most `step / 2` nearer than the nearer of them.
float SegmentToBox(glm::vec2 a, glm::vec2 b, const TipBox& box, float step) {
    const float length = glm::distance(a, b);
    // At least one step, so that a segment of zero length does not divide by zero below. A length
    // of 0.25 with step 0.1 is walked in 3 steps.
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    float best = DistanceToBox(a, box);
    for (int i = 1; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        best = std::min(best, DistanceToBox(a + (b - a) * u, box));
    }
    return best;
}

// The result points into the constant table, so it stays valid; null means the type has no entry
// there.
const TipText* TextOf(Guide::Type type) {
    for (const TipText& t : TIP_TEXTS)
        if (t.type == type) return &t;
    return nullptr;
}

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Projects p onto the line and clamps to the segment's ends; a segment of zero length falls
    // back to its point a.
    const float u = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * u);
}

// The board's grid points (GRID apart from the board's corner) that lie nearer than
// IsClear allows to something a tip must not cover, counted in a summed table: a box
// holding such a point cannot be clear, which rules out most places at once before the
// full test.
class Blocked {
  public:
    explicit Blocked(const TipBoard& board)
        : nx_(static_cast<int>(std::floor((MAX_X - MIN_X) / GRID)) + 1),
          ny_(static_cast<int>(std::floor((MAX_Y - MIN_Y) / GRID)) + 1),
          sum_(static_cast<std::size_t>((nx_ + 1) * (ny_ + 1)), 0) {
        std::vector<char> blocked(static_cast<std::size_t>(nx_ * ny_), 0);
        // Marks the grid points within `reach` of what `distance` measures, looking only
        // inside the bounding box lo..hi grown by reach.
        const auto mark = [&](glm::vec2 lo, glm::vec2 hi, float reach, auto distance) {
            // Rounded outwards so that no point within reach is missed, then clamped to the grid.
            // A shape wholly off the board leaves the range empty.
            const int i0 = std::max(0, static_cast<int>(std::floor((lo.x - reach - MIN_X) / GRID)));
            const int j0 = std::max(0, static_cast<int>(std::floor((lo.y - reach - MIN_Y) / GRID)));
            const int i1 =
                std::min(nx_ - 1, static_cast<int>(std::ceil((hi.x + reach - MIN_X) / GRID)));
            const int j1 =
                std::min(ny_ - 1, static_cast<int>(std::ceil((hi.y + reach - MIN_Y) / GRID)));
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    char& b = blocked[static_cast<std::size_t>(j * nx_ + i)];
                    if (b == 0 && distance(Point(i, j)) < reach) b = 1;
                }
            }
        };
        if (board.turningCannon) {
            const glm::vec2 c = *board.turningCannon;
            mark(c, c, CANNON_RADIUS + MARGIN, [c](glm::vec2 p) { return glm::distance(p, c); });
        }
        if (board.slidingCannonY) {
            const float y = *board.slidingCannonY;
            mark({MIN_X, y}, {MAX_X, y}, CANNON_RADIUS + MARGIN,
                 [y](glm::vec2 p) { return std::abs(p.y - y); });
        }
        for (const glm::vec2& h : board.holes)
            mark(h, h, HOLE_RADIUS + MARGIN, [h](glm::vec2 p) { return glm::distance(p, h); });
        for (const auto& track : board.tracks) {
            // A track of a single point marks nothing here; IsClear tests that case itself. The
            // reach also leaves out the extra GRID / 2 that IsClear adds, which keeps this table
            // the more lenient of the two.
            for (std::size_t k = 0; k + 1 < track.size(); ++k) {
                const glm::vec2 a = track[k], b = track[k + 1];
                mark(glm::min(a, b), glm::max(a, b), TRACK_REACH + MARGIN,
                     [a, b](glm::vec2 p) { return DistanceToSegment(p, a, b); });
            }
        }
        // Entry (i + 1, j + 1) counts the blocked points in columns 0 to i and rows 0 to j. Row 0
        // and column 0 stay zero, so the sums need no special case at the border, and ascending
        // order ensures the three entries read are already final.
        for (int j = 0; j < ny_; ++j)
            for (int i = 0; i < nx_; ++i)
                At(i + 1, j + 1) = blocked[static_cast<std::size_t>(j * nx_ + i)] + At(i, j + 1) +
                                   At(i + 1, j) - At(i, j);
    }
    // Whether a blocked grid point lies inside `box`.
    bool AnyIn(const TipBox& box) const {
        const glm::vec2 lo = box.Min(), hi = box.Max();
        // Rounded inwards to the points inside the box; the 1e-4 keeps a point on the very edge
        // from being lost to float error. A box from x = -4.0 to -3.85 covers indices 4 and 5.
        const int i0 = std::max(0, static_cast<int>(std::ceil((lo.x - MIN_X) / GRID - 1e-4f)));
        const int j0 = std::max(0, static_cast<int>(std::ceil((lo.y - MIN_Y) / GRID - 1e-4f)));
        const int i1 =
            std::min(nx_ - 1, static_cast<int>(std::floor((hi.x - MIN_X) / GRID + 1e-4f)));
        const int j1 =
            std::min(ny_ - 1, static_cast<int>(std::floor((hi.y - MIN_Y) / GRID + 1e-4f)));
        // A box lying between grid points holds none, so the decision is left to the full test.
        if (i1 < i0 || j1 < j0) return false;
        // The corner region is subtracted twice by the two strips, so it is added back once.
        return At(i1 + 1, j1 + 1) - At(i0, j1 + 1) - At(i1 + 1, j0) + At(i0, j0) > 0;
    }

  private:
    static glm::vec2 Point(int i, int j) {
        return {MIN_X + GRID * static_cast<float>(i), MIN_Y + GRID * static_cast<float>(j)};
    }
    int& At(int i, int j) { return sum_[static_cast<std::size_t>(j * (nx_ + 1) + i)]; }
    int At(int i, int j) const { return sum_[static_cast<std::size_t>(j * (nx_ + 1) + i)]; }
    // Must stay declared before sum_: members are initialised in declaration order, and the
    // table's size is computed from these two.
    int nx_, ny_;
    std::vector<int> sum_;
};

std::optional<glm::vec2> PlaceOn(const TipBoard& board, const Blocked& blocked, glm::vec2 size,
                                 std::span<const TipBox> avoid) {
    const glm::vec2 half = size * 0.5f;
    // The number of grid steps the box can shift while staying inside; negative when it is larger
    // than the board. A box 2 wide can shift 68 steps, giving 69 columns.
    const int nx = static_cast<int>(std::floor((MAX_X - MIN_X - size.x) / GRID));
    const int ny = static_cast<int>(std::floor((MAX_Y - MIN_Y - size.y) / GRID));
    if (nx < 0 || ny < 0) return std::nullopt;
    // Candidates nearest the preferred place first; the grid order breaks ties.
    struct Candidate {
        float distance;
        glm::vec2 centre;
    };
    std::vector<Candidate> candidates;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const glm::vec2 c{MIN_X + half.x + GRID * static_cast<float>(i),
                              MIN_Y + half.y + GRID * static_cast<float>(j)};
            if (blocked.AnyIn({c, size})) continue;
            candidates.push_back({glm::distance(c, board.preferred), c});
        }
    }
    // With the candidates in order of distance, the first one to pass IsClear is the nearest, so
    // the costly test can stop there.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& c : candidates)
        if (IsClear(board, {c.centre, size}, MARGIN, avoid)) return c.centre;
    return std::nullopt;
}

}  // namespace

TipBoard BoardOf(const Attacks& level) {
    TipBoard board;
    // A negative numPaths is raised to 0 before the cast, which would otherwise turn it into a
    // huge count.
    const std::size_t count =
        std::min(level.pathSet.paths.size(), static_cast<std::size_t>(std::max(level.numPaths, 0)));
    for (std::size_t p = 0; p < count; ++p) {
        std::vector<glm::vec2> track;
        for (const glm::vec3& q : SampleCatmullRom(level.pathSet.paths[p]))
            track.emplace_back(q.x, q.y);
        if (track.empty()) continue;
        // The hole has to be read before the track is moved away on the next line.
        board.holes.push_back(track.back());
        board.tracks.push_back(std::move(track));
    }
    if (level.shooterType == ShooterType::Rotate) {
        const glm::vec3 c =
            level.cannonPosition.value_or(glm::vec3(0.0f, LevelLimits::SLIDING_CANNON_Y, 0.0f));
        board.turningCannon = glm::vec2(c.x, c.y);
        // The cannon needs 0.8 + 0.15 = 0.95 of room, so a tip centred 1.8 above it fits up to 1.7
        // tall: three lines (1.5) do, four (1.92) must stand elsewhere.
        board.preferred = glm::vec2(c.x, c.y) + glm::vec2(0.0f, 1.8f);
    } else {
        board.slidingCannonY = LevelLimits::SLIDING_CANNON_Y;
        board.preferred = glm::vec2(0.0f, LevelLimits::SLIDING_CANNON_Y + 1.8f);
    }
    return board;
}

bool IsClear(const TipBoard& board, const TipBox& box, float margin,
             std::span<const TipBox> avoid) {
    const glm::vec2 lo = box.Min(), hi = box.Max();
    if (lo.x < MIN_X || hi.x > MAX_X || lo.y < MIN_Y || hi.y > MAX_Y) return false;
    for (const TipBox& other : avoid)
        if (!BoxesApart(box, other, margin)) return false;
    if (board.turningCannon && DistanceToBox(*board.turningCannon, box) < CANNON_RADIUS + margin)
        return false;
    // The sliding cannon can be anywhere along its line, so the whole horizontal strip is refused
    // whatever the box's x.
    if (board.slidingCannonY && lo.y < *board.slidingCannonY + CANNON_RADIUS + margin &&
        hi.y > *board.slidingCannonY - CANNON_RADIUS - margin)
        return false;
    for (const glm::vec2& h : board.holes)
        if (DistanceToBox(h, box) < HOLE_RADIUS + margin) return false;
    // Steps of GRID along each segment, kept GRID / 2 further away for what lies between.
    const float reach = TRACK_REACH + margin + GRID * 0.5f;
    for (const auto& track : board.tracks) {
        for (std::size_t i = 0; i + 1 < track.size(); ++i) {
            const glm::vec2 a = track[i], b = track[i + 1];
            // Segments far from the box are passed over at once.
            const glm::vec2 segLo = glm::min(a, b) - reach, segHi = glm::max(a, b) + reach;
            if (segHi.x < lo.x || segLo.x > hi.x || segHi.y < lo.y || segLo.y > hi.y) continue;
            // Here reach is 0.37 + 0.15 + 0.05 = 0.57. The sampled distance may be up to 0.05 too
            // large, so a box that passes still keeps the full 0.52.
            if (SegmentToBox(a, b, box, GRID) < reach) return false;
        }
        if (track.size() == 1 && DistanceToBox(track[0], box) < reach) return false;
    }
    return true;
}

std::optional<glm::vec2> PlaceTip(const TipBoard& board, glm::vec2 size,
                                  std::span<const TipBox> avoid) {
    // Builds the table afresh on each call; PlanTips shares one table among its many searches
    // instead.
    return PlaceOn(board, Blocked(board), size, avoid);
}

const char* TipName(Guide::Type type) {
    switch (type) {
        case Guide::Type::SwitchBalls:
            return "SwitchBalls";
        case Guide::Type::TipSkipBall:
            return "TipSkipBall";
        case Guide::Type::TipSwitchBalls:
            return "TipSwitchBalls";
        case Guide::Type::Shoot:
            return "Shoot";
    }
    return "";
}

std::vector<std::string> WrapWords(const std::string& text, std::size_t maxChars) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // The last word has no space after it: end becomes the text's size and start passes it, which
    // ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        // The 1 is the joining space. With maxChars 7, "aim and fire" gives "aim and" (3 + 1 + 3 =
        // 7, still allowed) and then "fire". Lengths are in bytes.
        if (!line.empty() && maxChars > 0 && line.size() + 1 + word.size() > maxChars) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Empty text still yields one empty line, so callers may take front().
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> TipLines(Guide::Type type, InputDevice device, std::size_t wrapChars) {
    const TipText* t = TextOf(type);
    if (t == nullptr) return {};
    return WrapWords(Language::Get(device == InputDevice::Touch ? t->touchKey : t->desktopKey),
                     wrapChars);
}

// Takes the widest line and the largest line count over both wordings, so one panel suits either
// device. Two lines need a height of 2 * 0.42 + 0.24 = 1.08.
glm::vec2 TipSize(Guide::Type type, std::size_t wrapChars) {
    float width = 0.0f;
    std::size_t lines = 0;
    for (InputDevice d : {InputDevice::Mouse, InputDevice::Touch}) {
        const auto text = TipLines(type, d, wrapChars);
        lines = std::max(lines, text.size());
        for (const std::string& line : text)
            width = std::max(width, TextRenderer::EstimateWidth(line, FONT_SIZE));
    }
    return {width + 2.0f * PADDING, static_cast<float>(lines) * LINE_PITCH + 2.0f * PADDING};
}

std::vector<TipPlace> PlanTips(const TipBoard& board) {
    std::vector<TipPlace> plan;
    const Blocked blocked(board);
    for (const TipText& t : TIP_TEXTS) {
        std::size_t longest = 0;
        for (InputDevice d : {InputDevice::Mouse, InputDevice::Touch})
            longest = std::max(longest, TipLines(t.type, d).front().size());
        // What is reported if no wrapping finds room: the one-line size at the preferred place,
        // with placed false.
        TipPlace place{t.type, {board.preferred, TipSize(t.type)}, false, 0};
        // Every wrapping up to MAX_LINES lines (each different size once); the one standing
        // nearest the preferred place wins, a line more counting as LINE_COST further.
        float best = 0.0f;
        // No real size is negative, so the first wrapping is always tried.
        glm::vec2 tried{-1.0f};
        for (std::size_t wrap = longest; wrap >= MIN_WRAP; --wrap) {
            const glm::vec2 size = TipSize(t.type, wrap);
            const std::size_t lines = std::max(TipLines(t.type, InputDevice::Mouse, wrap).size(),
                                               TipLines(t.type, InputDevice::Touch, wrap).size());
            // Narrower wrapping never needs fewer lines, so the remaining widths would be over the
            // limit too.
            if (lines > MAX_LINES) break;
            if (size == tried) continue;
            tried = size;
            const auto at = PlaceOn(board, blocked, size, {});
            if (!at) continue;
            const float cost =
                glm::distance(*at, board.preferred) + LINE_COST * static_cast<float>(lines - 1);
            if (!place.placed || cost < best) {
                place = {t.type, {*at, size}, true, wrap};
                best = cost;
            }
        }
        plan.push_back(place);
    }
    return plan;
}

}  // namespace orbrail
