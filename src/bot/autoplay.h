#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <functional>

#include <glm/vec3.hpp>

#include "play/script.h"

namespace orbrail {

class Sphere;
class SphereController;

// A player bot for headless runs (--autoplay). It plays as a good human would and only
// through the pointer of the Input service, before each frame, exactly as a player's hand:
// a press away from the cannon fires (when the cannon's own rules allow it), a tap on the
// cannon swaps. It reads only what the screen shows: marble colours (not the colour behind
// a hidden marble), positions, the cannon's two marbles and the items.
//
// Each shot is chosen among aims at every marble it can see (and a little to either side
// of it, which decides whether the shot lands ahead or behind): the flight is predicted
// against the moving chains, and the landing scored by the group it makes or sets up, the
// roll-back that closing the gap would cause, and how near the hole it is. It swaps when
// the next marble has a clearly better shot, and aims at items it can reach.
//
// Deterministic: it draws nothing from the game's random generator; its own small
// variations (thinking time between shots) come from its seed.
class Autoplay {
  public:
    explicit Autoplay(std::uint64_t seed);

    // Decides the pointer for the frame about to run. Call right before each frame.
    void BeforeFrame();

    // Told of every pointer event the bot plays (a press at a world point, a release), as a
    // script would play it, so a recording of a bot's game replays it; t is left for the
    // caller, who knows the frame's time.
    std::function<void(const ScriptEvent&)> onPlayed;

    // Shots fired and swaps made so far.
    int shots() const { return shots_; }
    int swaps() const { return swaps_; }

  private:
    struct Plan {
        glm::vec3 aim{0.0f};  // world point the pointer presses
        float value = -1e9f;
        bool valid = false;
    };

    bool CannonReady() const;
    void Press(glm::vec3 world);
    void Release();
    // The best shot for the current and for the next marble (either may be null), judged
    // on one prediction of every flight.
    std::array<Plan, 2> BestShots(const Sphere* current, const Sphere* next) const;
    void Track();
    // The velocity Track saw for the marble with this serial, if it saw it in the last two
    // calls.
    std::optional<glm::vec3> VelocityOf(std::uint64_t serial) const;
    // The distances to the end of path `path` (DistanceToEnd of each waypoint index, each
    // computed once), kept while its waypoints stay the same: a view checked against w.
    struct PathEnds;
    PathEnds& EndsOf(std::span<const glm::vec3> w, std::size_t path) const;

    std::uint64_t rng_;
    int shots_ = 0;
    int swaps_ = 0;
    bool releaseNext_ = false;  // the pointer went down last frame
    bool justSwapped_ = false;  // the last action was a swap: the next one fires
    double waitUntil_ = 0.0;    // game-clock seconds before the next action
    // What Track saw of each chain marble, by serial (serials count up from 1 in a level
    // scene, so the table stays as long as the marbles made).
    struct Tracked {
        glm::vec3 position{0.0f};  // at the last Track that saw it
        glm::vec3 previous{0.0f};  // at the Track before that one, when hasPrevious
        glm::vec3 velocity{0.0f};  // world units per second between the two
        std::uint64_t seenAt = 0;  // the Track call (counted from 1) that saw it last
        bool hasPrevious = false;  // the call before seenAt saw it too
    };
    std::vector<Tracked> tracked_;
    std::uint64_t tracks_ = 0;  // Track calls made while a level was on
    // Per path: its waypoints as last seen and their distances to the end (NaN: not yet).
    struct PathEnds {
        std::vector<glm::vec3> waypoints;
        std::vector<float> toEnd;
        float At(std::span<const glm::vec3> w, int index);  // w: the waypoints above
    };
    mutable std::vector<PathEnds> ends_;
};

}  // namespace orbrail
