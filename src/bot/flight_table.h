#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace orbrail {

// Something a shot may touch: a place and velocity (x-y, world units and units per second)
// and the reach, the centre distance at which the shot counts as touching it.
struct FlightTarget {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float radius = 0.0f;
};

// The bot's flight test: which target a shot fired from the cannon touches first, and when.
// A target moving on at its velocity is touched at the earliest time t >= 0 at which the
// shot, from `from` at velocity v, comes within its reach (one already in reach is not a
// hit); on a tie the target listed first.
//
// The bot asks this for hundreds of aims a shot, so the table lays the targets out for it:
// x-y places, velocities and squared reaches, one array each, in blocks of four (padding
// that reaches nothing), sorted by the earliest time a shot could touch each one wherever
// the cannon fires from. A search stops at the first block that cannot come before the hit
// found so far, and its answer is the one a test of every target in list order gives, bit
// for bit: the same arithmetic for each target, ties to the one listed first.
class FlightTable {
  public:
    // The table of `targets` for a cannon at `pivot` whose shots start `muzzle` units from
    // it along the line of fire (a turning cannon) or straight up from it (a sliding one,
    // which moves along x) and fly at `shotSpeed` units per second.
    static FlightTable Of(std::span<const FlightTarget> targets, glm::vec3 pivot, float muzzle,
                          bool sliding, float shotSpeed);
    // The index (in the list given to Of) of the first target a shot from `from` at velocity
    // `v` (world units per second) touches before tHit seconds, tHit then set to that time;
    // the list's size when none. `pivot` is the cannon's, as given to Of.
    std::size_t FirstHit(glm::vec3 from, glm::vec3 v, glm::vec3 pivot, float& tHit) const;

  private:
    // The earliest times allow for shots up to speedBound_ (the shot speed, with room for
    // rounding) and for starts within START_SLACK of the muzzle's distance from the pivot
    // (along y only for a sliding cannon); a shot outside them is tested against every
    // target.
    static constexpr double START_SLACK = 1e-3;  // world units
    // Seconds and relative room kept between an earliest time and a hit time before a block
    // is passed over: far more than the rounding of either.
    static constexpr double TIME_SLACK = 1e-3;

    std::size_t count_ = 0;
    double speedBound_ = 0.0;
    bool sliding_ = false;
    float muzzle_ = 0.0f;
    // Padded to a multiple of 4; entry k is target index_[k].
    std::vector<float> px_, py_, vx_, vy_, reach2_;
    std::vector<std::uint32_t> index_;
    std::vector<double> earliest_;  // per block of 4: the least earliest time in it
};

}  // namespace orbrail
