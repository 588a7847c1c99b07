#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/cli.h"
#include "chain/attacks.h"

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
    // A sliding cannon (Up, Down) moves along this line across the whole width.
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

// One problem of a level file or path set: the file, the member ("attacks[2].listBalls",
// "paths[0]", "(file)") and what is wrong. Printed as "file: member: message".
struct LevelProblem {
    std::string file;
    std::string member;
    std::string message;
    std::string Line() const;
};

// The checks beyond what the loader refuses, of a level that loaded (with its path set
// resolved): unknown members, marble tokens, wave sizes, value ranges, the cannon and the
// tracks. `doc` is the level file's JSON.
std::vector<LevelProblem> CheckLevel(const Attacks& level, const nlohmann::json& doc);

// The track checks of one path set: sampled segments, the area, the spacing of the tracks.
// `member` names the set inside its file ("paths" for an inline set, "" for a set's file).
std::vector<LevelProblem> CheckPathSet(const PathSet& set, const std::string& file,
                                       const std::string& member);

// Everything about one file: a path set when its "paths" member is a list, otherwise a
// level whose named path set is read from pathDir/<name>.json. A file that the loader
// refuses gives that one problem.
std::vector<LevelProblem> ValidateFile(const std::filesystem::path& file,
                                       const std::filesystem::path& pathDir);

// `orbrail validate [FILES...]`: prints one line per problem on `out` and a count on `err`;
// with no files, every *.json of <assetDir>/levels and <assetDir>/paths. Exit code 0 when
// clean, 1 when there is any problem.
int RunValidate(const std::vector<std::filesystem::path>& files,
                const std::filesystem::path& assetDir, std::ostream& out, std::ostream& err);

Command AddValidateCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail
