#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace orbrail {

// Pointer and key input for a simulated run, one step per line:
//   <seconds> press <x> <y>    the pointer goes down at world point (x, y)
//   <seconds> move <x> <y>     the pointer moves there (held or not)
//   <seconds> release          the pointer goes up
//   <seconds> key <Name>       a key is pressed ("Space", "Escape", ...)
// Blank lines and lines starting with '#' are ignored; times must not decrease.
struct InputStep {
    enum class Kind { Press, Move, Release, Key };
    double at = 0;
    Kind kind = Kind::Press;
    glm::vec2 world{0};
    std::string key;
};

// Throws std::runtime_error naming the file and line of the first bad line.
std::vector<InputStep> ReadInputScript(const std::filesystem::path& file);
std::vector<InputStep> ParseInputScript(const std::string& text, const std::string& origin);

// Feeds the steps due by `seconds` (and not yet fed; `next` counts them) into Input, world
// points through the main camera.
void FeedInput(const std::vector<InputStep>& steps, std::size_t& next, double seconds);

}  // namespace orbrail
