#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orbrail {

// Watches a level while it plays for the faults a player feels, after every frame:
// - a play state other than Normal held for more than MAX_STATE_SECONDS (the cannon stays
//   silent meanwhile);
// - a chain marble with a negative speed (it slides backwards off its track; a roll-back
//   runs with a positive speed and direction -1);
// - two linked marbles more than SPACING_TOLERANCE off their 0.52 spacing along the path
//   for more than one frame (a torn or crushed chain).
// Only while the level is playing and not paused. Each kind of fault is reported once per
// marble pair or state, at the frame it was first seen, so a play's report stays short.
class PlayCheck {
  public:
    static constexpr double MAX_STATE_SECONDS = 10.0;
    static constexpr float SPACING = 0.52f;
    static constexpr float SPACING_TOLERANCE = 0.1f;

    // Looks at the live level after a frame.
    void AfterFrame();
    // What was found, one line each ("Reversing held from 20.9 s to 31.0 s", ...).
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    void Fault(const std::string& what);

    std::vector<std::string> faults_;
    // Since when (game seconds) each play state has been present without a break; < 0 when
    // it is not, and whether its hold was reported.
    std::array<double, 6> heldSince_{-1, -1, -1, -1, -1, -1};
    std::array<bool, 6> reported_{};
    // Linked pairs (follower serial) off their spacing last frame.
    std::map<std::uint64_t, int> offSpacing_;
    bool negativeReported_ = false;
    int spacingReports_ = 0;
};

}  // namespace orbrail
