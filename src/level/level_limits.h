#pragma once

namespace orbrail {

// Where a level's tracks may run, in world units of the 9 x 16 design area centred on the
// origin. Limits apply to the sampled waypoints (marble centres).
struct LevelLimits {
    // Longest sampled segment: the end-of-level bonus walk steps 2.0 units from the start of
    // the segment holding the previous point, so a segment this long would repeat a point.
    static constexpr float MAX_SEGMENT = 2.0f;
    // Half the width less a marble radius (0.26) and a small margin.
    static constexpr float MAX_X = 4.2f;
    // The score bar covers the top 1.2 units; the bottom keeps a marble radius and a margin.
    static constexpr float MAX_Y = 6.8f;
    static constexpr float MIN_Y = -7.4f;
    // A sliding cannon (Up, Down) moves along this line across the whole width; a turning
    // cannon is made there too before the level places it.
    static constexpr float SLIDING_CANNON_Y = -5.5f;
    // Nearest a marble centre may come to a turning cannon's centre, or to a sliding
    // cannon's line: the cannon's picture (radius 0.8), its next marble and a marble radius.
    static constexpr float CANNON_CLEARANCE = 1.4f;
    // A turning cannon's centre keeps its picture inside the area.
    static constexpr float CANNON_MARGIN = 0.8f;
    // Nearest two parts of tracks may come (a marble's width 0.52 and a margin), except
    // parts closer than TRACK_NEIGHBOURHOOD to each other along the same track.
    static constexpr float TRACK_SPACING = 0.6f;
    static constexpr float TRACK_NEIGHBOURHOOD = 1.6f;
};

}  // namespace orbrail
