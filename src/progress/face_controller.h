#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail {

// The social friends' values in the preference store (ciphered): the picture addresses and map
// levels of the friends chosen for the map, their made-up scores, the player's own picture
// address, the day of the year of the last level drift and the invite page. Lists are stored
// joined by "|". The friends on the map are not the friends' real progress: they start at
// START_FRIEND_LEVELS and creep forward by 0, 1 or 2 levels per calendar day.
class FaceController {
  public:
    static constexpr char SEPARATOR = '|';

    static std::vector<std::string> GetFriendAvatarUrls();
    static void SetFriendAvatarUrls(const std::vector<std::string>& urls);
    // The stored levels; empty when none are stored, and when a part is not a level of
    // 1..TOTAL_LEVELS (a damaged value: logged, and the map shows no friends).
    static std::vector<int> GetFriendLevels();
    static void SetFriendLevels(const std::vector<int>& levels);
    static void SetFriendScores(int index, const std::vector<int>& scores);
    static std::vector<int> GetFriendScores(int index);
    static std::string GetMyAvatarUrl();
    static void SetMyAvatarUrl(std::string_view url);
    // Day of the year (1..366) of the last drift; -1 when never.
    static int GetDayChangeLevel();
    static void SetDayChangeLevel(int day);
    static int GetInvitableOffset();
    static void SetInvitableOffset(int offset);

    // The daily drift, run each time the map friends are shown: when levels are stored and
    // today (the wall clock's day of the year) is not the stored day, stores today and moves
    // each level on by a random 0, 1 or 2 (the game's generator), at most to the last level.
    // Whether the levels moved.
    static bool ChangeFriendLevels();
    // The rule itself: each level plus draw() (0..2), held to TOTAL_LEVELS.
    static std::vector<int> DriftLevels(std::vector<int> levels, const std::function<int()>& draw);
    // Day of the year (1..366) of a wall-clock moment (CUtils::GetCurrentTime's seconds).
    static int DayOfYear(double wallSeconds);

    // Where friend k of the n friends on one level stands along x from its level button:
    // side by side, 0.1 apart, centred on the button.
    static float OffsetX(int n, int k);
};

}  // namespace orbrail
