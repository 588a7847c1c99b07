/*
 * Keeps the friends' lists as text entries, split on each read and joined on each write, so
 * nothing is cached here. Reading levels is strict and reading scores lenient: one bad level
 * empties the list, one bad score is skipped. ChangeFriendLevels ties the parts together: it reads
 * the levels, compares the wall clock's day with the stored one, then stores the day and the
 * drifted levels.
 */
#include "progress/face_controller.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <type_traits>

#include "engine/random.h"
#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "progress/c_utils_clock.h"
#include "progress/common_const.h"
#include "progress/pref_catalogue.h"

namespace orbrail {

namespace {

// Empty text gives no parts, while a trailing separator gives an empty last one: "3|" splits into
// "3" and "". A list holding a single empty string therefore reads back as an empty list.
std::vector<std::string> SplitFaceList(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t bar = text.find(FaceController::SEPARATOR, at);
        parts.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return parts;
}

template <class T>
std::string JoinFaceList(const std::vector<T>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += FaceController::SEPARATOR;
        if constexpr (std::is_same_v<T, std::string>)
            text += parts[i];
        else
            text += std::to_string(parts[i]);
    }
    return text;
}

// A decimal number of at most 9 digits; nothing otherwise.
std::optional<int> FaceNumber(const std::string& text) {
    // The emptiness test is needed because all_of accepts an empty range and stoi would throw.
    // Nine digits reach at most 999999999, which fits a 32-bit int.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(text);
}

}  // namespace

std::vector<std::string> FaceController::GetFriendAvatarUrls() {
    return SplitFaceList(
        CPlayerPrefs::Current().GetString(PrefCatalogue::FACEBOOK_FRIENDS_AVATAR_URLS, ""));
}

void FaceController::SetFriendAvatarUrls(const std::vector<std::string>& urls) {
    CPlayerPrefs::Current().SetString(PrefCatalogue::FACEBOOK_FRIENDS_AVATAR_URLS,
                                      JoinFaceList(urls));
}

std::vector<int> FaceController::GetFriendLevels() {
    const std::string text =
        CPlayerPrefs::Current().GetString(PrefCatalogue::FACEBOOK_FRIENDS_LEVELS, "");
    std::vector<int> levels;
    for (const std::string& part : SplitFaceList(text)) {
        const auto level = FaceNumber(part);
        // With 50 levels, "3|5|51" returns no levels at all rather than 3 and 5.
        if (!level || *level < 1 || *level > CommonConst::TOTAL_LEVELS) {
            Debug::Warning(std::string(PrefCatalogue::FACEBOOK_FRIENDS_LEVELS) + ": \"" + part +
                           "\" is not a level of 1.." + std::to_string(CommonConst::TOTAL_LEVELS) +
                           "; no friends stand on the map");
            return {};
        }
        levels.push_back(*level);
    }
    return levels;
}

void FaceController::SetFriendLevels(const std::vector<int>& levels) {
    CPlayerPrefs::Current().SetString(PrefCatalogue::FACEBOOK_FRIENDS_LEVELS, JoinFaceList(levels));
}

void FaceController::SetFriendScores(int index, const std::vector<int>& scores) {
    CPlayerPrefs::Current().SetString(PrefCatalogue::FacebookFriendsScores(std::to_string(index)),
                                      JoinFaceList(scores));
}

std::vector<int> FaceController::GetFriendScores(int index) {
    std::vector<int> scores;
    for (const std::string& part : SplitFaceList(CPlayerPrefs::Current().GetString(
             PrefCatalogue::FacebookFriendsScores(std::to_string(index)), ""))) {
        // Skipping a bad part moves the later scores up: "120|x|90" reads as 120, 90.
        if (const auto n = FaceNumber(part)) scores.push_back(*n);
    }
    return scores;
}

std::string FaceController::GetMyAvatarUrl() {
    return CPlayerPrefs::Current().GetString(PrefCatalogue::FACEBOOK_MY_AVATAR_URL, "");
}

void FaceController::SetMyAvatarUrl(std::string_view url) {
    CPlayerPrefs::Current().SetString(PrefCatalogue::FACEBOOK_MY_AVATAR_URL, url);
}

int FaceController::GetDayChangeLevel() {
    // -1 equals no day of the year, so the first drift is not held back.
    return CPlayerPrefs::Current().GetInt(PrefCatalogue::FACEBOOK_DAYCHANGE_LEVEL, -1);
}

void FaceController::SetDayChangeLevel(int day) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::FACEBOOK_DAYCHANGE_LEVEL, day);
}

int FaceController::GetInvitableOffset() {
    // A negative page (a damaged value) would start the page before the first friend.
    return std::max(0, CPlayerPrefs::Current().GetInt(PrefCatalogue::INVITABLE_OFFSET, 0));
}

void FaceController::SetInvitableOffset(int offset) {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::INVITABLE_OFFSET, offset);
}

int FaceController::DayOfYear(double wallSeconds) {
    // Floor, not a cast alone, keeps moments before 1970 on their own day: -0.5 becomes -1, which
    // is 31 December.
    const auto seconds = static_cast<std::time_t>(std::floor(wallSeconds));
    std::tm fields{};
    // The seconds already include the local offset, so the UTC conversion gives the local date;
    // localtime_r would apply the offset twice. 86400 is 2 January: tm_yday 1, result 2.
    gmtime_r(&seconds, &fields);
    return fields.tm_yday + 1;
}

std::vector<int> FaceController::DriftLevels(std::vector<int> levels,
                                             const std::function<int()>& draw) {
    // Draws once per level, in order; 49 + 2 is held at 50.
    for (int& level : levels) level = std::min(level + draw(), CommonConst::TOTAL_LEVELS);
    return levels;
}

bool FaceController::ChangeFriendLevels() {
    const std::vector<int> levels = GetFriendLevels();
    // Returns before the day is stored, so levels stored later today can still drift today.
    if (levels.empty()) return false;
    const int today = DayOfYear(CUtils::GetCurrentTime());
    // Only equality counts, so several days away still bring one drift.
    if (today == GetDayChangeLevel()) return false;
    SetDayChangeLevel(today);
    SetFriendLevels(DriftLevels(levels, [] { return Random::Range(0, 3); }));
    return true;
}

// The offsets sum to zero: for n = 3 they are -0.1, 0 and 0.1, for n = 2 they are -0.05 and 0.05,
// and a lone friend stands at 0.
float FaceController::OffsetX(int n, int k) {
    return ((1.0f - static_cast<float>(n)) * 0.5f + static_cast<float>(k)) * 0.1f;
}

}  // namespace orbrail
