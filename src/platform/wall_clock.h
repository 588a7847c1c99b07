#pragma once

#include <optional>

namespace orbrail {

// The wall clock: seconds from 1970-01-01 00:00:00 to the machine's current local date and
// time, counted as if both were in the same zone (the local offset is not removed), with
// sub-second fraction. It stamps time-gated actions across runs. Tests set it.
class WallClock {
public:
    static double Now();
    // Freezes the clock at `seconds` until Advance, Set or UseSystem.
    static void Set(double seconds);
    static void Advance(double seconds);
    static void UseSystem();
    static bool IsSet();
};

}  // namespace orbrail
