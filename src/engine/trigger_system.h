#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/overlap_grid.h"

namespace orbrail {

class Behaviour;

class Collider;

// The volume the trigger system tests for `collider` now: its shape at its node's world
// place and scale (a collider of neither circle nor box type is a point). Enabled or not.
Volume TriggerVolume(const Collider& collider);

// Computes trigger overlaps after each fixed step and delivers the begin/end events.
//
// Step(): takes every live, enabled collider on an active node, finds the overlapping pairs
// (OverlapGrid), and diffs that sorted set against the previous step's: pairs that are new
// get OnTriggerEnter, pairs that are gone get OnTriggerExit, on every enabled behaviour of
// both nodes (each told about the other collider). Pairs end when they stop touching, when
// a collider is disabled or its node deactivated, and when either is destroyed (only the
// live side is told). Events go out after the whole set is computed, in pair order (exits
// first, then enters), never in the middle of a step.
class TriggerSystem {
  public:
    void Register(Collider* collider);
    void Unregister(Collider* collider);

    void Step();

    // Overlapping pairs of the last step, as collider ids (smaller first), sorted.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& overlaps() const {
        return current_;
    }
    std::size_t colliderCount() const { return colliders_.size(); }

    // Ends every overlap without events (scene teardown of the engine).
    void Clear();

    // The collider types the volumes are made from.
    enum class Kind : std::uint8_t { Circle, Box, Other };

  private:
    struct Entry {
        std::uint64_t id;
        Collider* collider;  // memory kept by pins while in an overlap pair
        Kind kind;           // a collider's type never changes: found once at Register
    };
    Collider* Find(std::uint64_t id) const;
    void Pin(std::uint64_t id, int delta);

    std::vector<Entry> colliders_;  // sorted by id
    std::vector<Volume> volumes_;
    std::vector<std::uint32_t> volumeOwners_;  // index into colliders_
    OverlapGrid grid_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> indexPairs_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> current_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> next_;
    // Step's scratch, kept so a step does not allocate: the pairs that ended and began, and
    // the components of the node an event goes to (a copy: a handler may add or remove some).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ended_, begun_;
    std::vector<Behaviour*> receivers_;
};

}  // namespace orbrail
