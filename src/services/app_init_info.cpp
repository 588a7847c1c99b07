/*
 * Puts the sign-in day count from the saved preferences into the run's state.
 */
#include "services/app_init_info.h"

#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"

namespace orbrail {

void AppInitInfo::Load() {
    AppInitInfo::SignDays() = CPlayerPrefs::Current().Store().GetInt(AppInitInfo::SIGN_DAYS).value_or(0);
}

}  // namespace orbrail
