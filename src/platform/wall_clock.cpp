#include "platform/wall_clock.h"

#include <chrono>
#include <ctime>

#include "platform/run_local.h"

namespace orbrail {
namespace {
// The test setting of the process, or of the run current on the thread (none at its start).
std::optional<double>& Fixed() {
    static RunLocal<std::optional<double>> fixed;
    return fixed;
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

double WallClock::Now() { return Fixed() ? *Fixed() : SystemLocalSeconds(); }

void WallClock::Set(double seconds) { Fixed() = seconds; }

void WallClock::Advance(double seconds) { Fixed() = Now() + seconds; }

void WallClock::UseSystem() { Fixed().reset(); }

bool WallClock::IsSet() { return Fixed().has_value(); }

}  // namespace orbrail
