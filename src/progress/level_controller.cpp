/*
 * Static accessors that go to whatever store CPlayerPrefs::Current() works on at the moment of the
 * call, under PrefCatalogue keys. The current and moved levels pass through unchecked both ways;
 * the unlock mark is corrected when read, and stars are compared when written.
 */
#include "progress/level_controller.h"

#include <algorithm>

#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"

namespace orbrail {

int LevelController::GetCurrentLevel() {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::CURRENT_LEVEL, 1);
}
void LevelController::SetCurrentLevel(int level) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::CURRENT_LEVEL, level);
}

int LevelController::GetUnlockLevel() {
    // Level 1 is always open: a stored 0 or less (a damaged or hand-edited save) reads as 1.
    return std::max(1, CPlayerPrefs::Current().GetInt(PrefCatalogue::UNLOCKED_LEVEL, 1));
}
void LevelController::SetUnlockLevel(int level) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::UNLOCKED_LEVEL, level);
}

int LevelController::GetMovedLevel() {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::MOVED_LEVEL, 1);
}
void LevelController::SetMovedLevel(int value) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::MOVED_LEVEL, value);
}

int LevelController::GetNumStar(int level, int defaultStar) {
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::NumStarLevel(level), defaultStar);
}
void LevelController::SetNumStar(int level, int value) {
    // With 3 stored, a `value` of 2 writes 3 again. With nothing stored the comparison is against
    // 0, so a negative `value` is kept as 0.
    CPlayerPrefs::Current().SetInt(PrefCatalogue::NumStarLevel(level), std::max(value, GetNumStar(level, 0)));
}

}  // namespace orbrail
