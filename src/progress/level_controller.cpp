#include "progress/level_controller.h"

#include <algorithm>

#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"

namespace orbrail {

int LevelController::GetCurrentLevel() {
    return CPlayerPrefs::GetInt(PrefCatalogue::CURRENT_LEVEL, 1);
}
void LevelController::SetCurrentLevel(int level) {
    CPlayerPrefs::SetInt(PrefCatalogue::CURRENT_LEVEL, level);
}

int LevelController::GetUnlockLevel() {
    return CPlayerPrefs::GetInt(PrefCatalogue::UNLOCKED_LEVEL, 1);
}
void LevelController::SetUnlockLevel(int level) {
    CPlayerPrefs::SetInt(PrefCatalogue::UNLOCKED_LEVEL, level);
}

int LevelController::GetMovedLevel() {
    return CPlayerPrefs::GetInt(PrefCatalogue::MOVED_LEVEL, 1);
}
void LevelController::SetMovedLevel(int value) {
    CPlayerPrefs::SetInt(PrefCatalogue::MOVED_LEVEL, value);
}

int LevelController::GetNumStar(int level, int defaultStar) {
    return CPlayerPrefs::GetInt(PrefCatalogue::NumStarLevel(level), defaultStar);
}
void LevelController::SetNumStar(int level, int value) {
    CPlayerPrefs::SetInt(PrefCatalogue::NumStarLevel(level), std::max(value, GetNumStar(level, 0)));
}

}  // namespace orbrail
