#pragma once

#include <array>

namespace orbrail {

// Build constants of the game.
struct CommonConst {
    // Whether stored values are ciphered; the scene controllers switch the cipher on.
    static constexpr bool ENCRYPTION_PREFS = true;
    // Number of levels on the map; levels are numbered 1..TOTAL_LEVELS.
    static constexpr int TOTAL_LEVELS = 50;

    // Social friends on the map: the map levels of the first five friends, how many friends
    // the map shows, the avatar picture size in pixels, and the invitation page bounds.
    static constexpr std::array<int, 5> START_FRIEND_LEVELS = {3, 5, 7, 12, 18};
    static constexpr int MAX_FRIEND_IN_MAP = 15;
    static constexpr int FACE_AVATAR_SIZE = 100;
    static constexpr int MIN_INVITE_FRIEND = 40;
    static constexpr int MAX_INVITE_FRIEND = 50;
};

}  // namespace orbrail
