#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace orbrail {

// How the cannon aims: Rotate turns in place; Up and Down slide sideways and fire upwards.
enum class ShooterType : std::int32_t { Rotate = 0, Up = 1, Down = 2 };

// Power-up drop settings of a level.
struct ItemConfig {
    int maxItems = 5;         // items dropped at most during the level
    float randomCoef = 30;    // an item drops when a whole number 0..99 is at most this
    int minExplodeBalls = 4;  // smallest exploding group that can drop an item
    float gapTime = 11;       // seconds at least between two items
};

// One wave of marbles.
struct Attack {
    std::string listBalls;  // explicit marble tokens; empty makes a random wave
    int ballFrom = 0;       // random wave: fewest marbles (inclusive)
    int ballTo = 0;         // random wave: most marbles (inclusive)
    float delay = 0;        // seconds after the previous wave's spawning ended
    int numHidden = 0;      // random wave: Hidden marbles among them
    int numBlack = 0;       // random wave: Black marbles among them
};

// The node lists of a path set: one or two paths, each of at least two nodes, in world units.
struct PathSet {
    std::string name;
    std::vector<std::vector<glm::vec3>> paths;
};

// A level definition. Every member missing from a level file keeps the default below; every
// member given is within LevelBounds (chain/level_bounds.h).
struct Attacks {
    float speed = 0.5f;      // level chain speed, world units per second along the path
    int numPaths = 1;        // 1 or 2
    int maxSameBalls = 4;    // longest run of one colour from the colour generator
    int sameBallCoef = 200;  // weight of repeating a colour, against 100 per other offset
    ItemConfig itemConfig;
    std::vector<Attack> attacks;  // waves in order; every path plays the whole list
    ShooterType shooterType = ShooterType::Rotate;
    std::optional<glm::vec3> cannonPosition;  // where a turning cannon stands
    std::string quad;                         // background name
    std::string paths;  // path set name (or the level file's name for an inline set)
    int score = 2000;   // score that fills the progress bar

    // Not a file member: the resolved node lists of `paths`, and where the level came from.
    PathSet pathSet;
    std::string source;
};

// A broken level or path set file: names the file and the member ("attacks[2].ballTo").
class LevelFileError : public std::runtime_error {
  public:
    LevelFileError(std::string file, std::string member, const std::string& reason);
    const std::string& file() const { return file_; }
    const std::string& member() const { return member_; }

  private:
    std::string file_;
    std::string member_;
};

// Reads a level file or a path set file as JSON: a regular file within the level files' size
// cap that parses, else a LevelFileError for its member "(file)".
nlohmann::json ReadLevelJson(const std::filesystem::path& file);
// The same for the text of such a file; `file` names it in the error.
nlohmann::json ParseLevelJson(std::string_view text, const std::string& file);

// Reads a level definition from parsed JSON. `paths` given by name is left unresolved
// (pathSet empty); given inline as an object {"paths": [...]} it is read into pathSet.
Attacks ParseAttacks(const nlohmann::json& doc, const std::string& file);

// Reads a path set {"paths": [[[x, y(, z)], ...], ...]}.
PathSet ParsePathSet(const nlohmann::json& doc, const std::string& file, const std::string& at);

// Reads a level file and resolves a named path set from pathDir/<name>.json.
Attacks LoadAttacksFile(const std::filesystem::path& file, const std::filesystem::path& pathDir);
PathSet LoadPathSetFile(const std::filesystem::path& file);

// Reads a level file, resolving a named path set through the runtime's resources
// ("paths/<name>").
Attacks LoadAttacksFile(const std::filesystem::path& file);

// The level asset named "Level_" + number, through the runtime's resources
// ("levels/Level_<number>").
Attacks LoadLevel(int number);
std::string LevelName(int number);

}  // namespace orbrail
