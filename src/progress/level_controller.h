#pragma once

namespace orbrail {

// The player's progress through the levels, kept in the preference store (ciphered ints):
// the level to play next, the highest unlocked level, where the map avatar last stood, and
// the best stars of each level. Holds no state of its own. Levels are numbered from 1.
class LevelController {
  public:
    static int GetCurrentLevel();  // 1 when absent
    static void SetCurrentLevel(int level);
    static int GetUnlockLevel();  // 1 when absent, and at least 1: level 1 is always open
    static void SetUnlockLevel(int level);
    static int GetMovedLevel();  // 1 when absent
    static void SetMovedLevel(int value);
    // Best stars of the level, `defaultStar` when none are stored.
    static int GetNumStar(int level, int defaultStar);
    // Keeps the better of `value` and the stored stars.
    static void SetNumStar(int level, int value);
};

}  // namespace orbrail
