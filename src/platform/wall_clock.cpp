#include "platform/wall_clock.h"

#include <chrono>
#include <ctime>

#include "platform/game_run.h"

namespace orbrail {
namespace {
// A run's test setting of the clock: a part of the run (GameRun), none at its start.
struct FixedClock {
    std::optional<double> seconds;
};
std::optional<double>& Fixed() {
    return GameRun::Current().part<FixedClock>().seconds;
}
// The current run's setting; none outside every run (a thread the run did not hand itself
// to reads the system's time).
const std::optional<double>* FixedOrNull() {
    GameRun* run = GameRun::CurrentOrNull();
    return run != nullptr ? &run->part<FixedClock>().seconds : nullptr;
}

double SystemLocalSeconds() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double offset = static_cast<double>(local.tm_gmtoff);
    const double utc = duration<double>(now.time_since_epoch()).count();
    return utc + offset;
}
}  // namespace

double WallClock::Now() {
    const std::optional<double>* fixed = FixedOrNull();
    return fixed != nullptr && *fixed ? **fixed : SystemLocalSeconds();
}

void WallClock::Set(double seconds) {
    Fixed() = seconds;
}

void WallClock::Advance(double seconds) {
    Fixed() = Now() + seconds;
}

void WallClock::UseSystem() {
    Fixed().reset();
}

bool WallClock::IsSet() {
    const std::optional<double>* fixed = FixedOrNull();
    return fixed != nullptr && fixed->has_value();
}

}  // namespace orbrail
