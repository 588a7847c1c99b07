/*
 * Gates actions by the age of a wall-clock stamp held in the preference store. SetActionTime
 * writes the stamp, and the other action functions read it back under the same key.
 * IsActionAvailable stamps only an action that has no stamp yet, so after a true result the next
 * period starts only when a caller runs SetActionTime.
 */
#include "progress/c_utils_clock.h"

#include <climits>
#include <cmath>

#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"

namespace orbrail::CUtils {

double GetCurrentTime() {
    return WallClock::Now();
}
double GetCurrentTimeInDays() {
    return GetCurrentTime() / 86400.0;
}
double GetCurrentTimeInMills() {
    return GetCurrentTime() * 1000.0;
}

void SetActionTime(std::string_view action) {
    CPlayerPrefs::Current().SetDouble(PrefCatalogue::ActionTime(action), GetCurrentTime());
}

double GetActionTime(std::string_view action) {
    return CPlayerPrefs::Current().GetDouble(PrefCatalogue::ActionTime(action), 0.0);
}

double GetActionDeltaTime(std::string_view action) {
    const double stamp = GetActionTime(action);
    return stamp == 0.0 ? 0.0 : GetCurrentTime() - stamp;
}

int TruncatedSeconds(double seconds) {
    // A damaged stamp may be far out of range, or not a number; the cast would be undefined.
    if (std::isnan(seconds)) return 0;
    if (seconds >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (seconds <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(seconds);
}

bool IsActionAvailable(std::string_view action, int time, bool availableFirstTime) {
    // Asks for the key itself, because GetActionTime's 0.0 for an absent stamp would pass below as
    // an action last used in 1970.
    if (!CPlayerPrefs::Current().HasKey(PrefCatalogue::ActionTime(action))) {
        if (availableFirstTime) return true;
        SetActionTime(action);
        return false;
    }
    // With time 60, an age of 59.9 truncates to 59 and the gate stays shut.
    return TruncatedSeconds(GetCurrentTime() - GetActionTime(action)) >= time;
}

}  // namespace orbrail::CUtils
