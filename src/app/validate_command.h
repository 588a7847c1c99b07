#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/cli.h"
#include "chain/attacks.h"
#include "level/level_limits.h"

namespace orbrail {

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
