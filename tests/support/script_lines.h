#pragma once

// Lines of a play script (the JSON-lines input of a headless run), one player's act each, at
// a time in seconds of game time. Each line ends in a newline, so lines join by +.

#include <string>

#include <nlohmann/json.hpp>

namespace orbrail {

// Taps the control `control` at `t`.
inline std::string TapAt(double t, const std::string& control) {
    return nlohmann::json{{"t", t}, {"do", "tap"}, {"control", control}}.dump() + "\n";
}

// Puts `key` down at `t`.
inline std::string KeyAt(double t, const std::string& key) {
    return nlohmann::json{{"t", t}, {"do", "key"}, {"key", key}}.dump() + "\n";
}

// Presses at the world point (x, y) at `t` and releases 0.05 s later, as a finger tapping
// there.
inline std::string PressAt(double t, double x, double y) {
    return nlohmann::json{{"t", t}, {"do", "press"}, {"x", x}, {"y", y}}.dump() + "\n" +
           nlohmann::json{{"t", t + 0.05}, {"do", "release"}}.dump() + "\n";
}

}  // namespace orbrail
