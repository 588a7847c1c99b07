#include "engine/time.h"

#include <cmath>

#include "engine/engine.h"

namespace orbrail {

const Clock& Time::clock() {
    static constexpr Clock FRESH{};
    const Engine* e = Engine::CurrentOrNull();
    return e != nullptr ? e->clock() : FRESH;
}

std::int64_t Time::SecondsToTicks(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    // Beyond this a wait never ends within any run; saturate instead of overflowing.
    constexpr double MAX_SECONDS = 1.0e12;
    if (seconds > MAX_SECONDS) seconds = MAX_SECONDS;
    return std::llround(seconds * static_cast<double>(TICKS_PER_SECOND));
}

}  // namespace orbrail
