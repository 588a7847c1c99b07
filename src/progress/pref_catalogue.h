#pragma once

#include <span>
#include <string>
#include <string_view>

// Every key the game keeps in the preference store, with its stored form, its value type and
// what reads as its value when absent. Keys made of parts are built by plain concatenation; a
// number inside a key is its decimal text with no padding.
namespace orbrail::PrefCatalogue {

inline constexpr const char* COINS = "coins";
inline constexpr const char* CURRENT_LEVEL = "current_level";
inline constexpr const char* UNLOCKED_LEVEL = "unlocked_level";
inline constexpr const char* MOVED_LEVEL = "moved_level";
inline constexpr const char* ASK_RATE_TIME = "ask_rate_time";
inline constexpr const char* LEADERBOARD_SCORE = "leaderboard_score";
inline constexpr const char* LAST_SIGN_TIME = "LastSignTime";
inline constexpr const char* LAST_SIGN_WATCH_VIDEO_TIME = "LastSignWatchVideoTime";
inline constexpr const char* SIGN_DAYS = "mabo_sign_days";
inline constexpr const char* REQUEST_REWARDED_VIDEO_OLD_TIME = "RequestRewardedVideo_OldTime";
inline constexpr const char* MUSIC_ENABLED = "music_enabled";
inline constexpr const char* SOUND_ENABLED = "sound_enabled";
inline constexpr const char* COLOUR_SYMBOLS = "colour_symbols";
inline constexpr const char* ANDROID_VERSION = "android_version";
inline constexpr const char* IOS_VERSION = "ios_version";
inline constexpr const char* WP_VERSION = "wp_version";
inline constexpr const char* RATE_GAME = "rate_game";
inline constexpr const char* REMOVE_ADS = "remove_ads";
inline constexpr const char* DEVICE_ID = "GDEV_ID";
inline constexpr const char* FACEBOOK_MY_SCORES = "facebook_my_scores";
inline constexpr const char* FACEBOOK_MY_AVATAR_URL = "facebook_my_avatar_url";
inline constexpr const char* FACEBOOK_PERMISSIONS = "facebook_permissions";
inline constexpr const char* FACEBOOK_FRIENDS_LEVELS = "facebook_friends_levels";
inline constexpr const char* FACEBOOK_FRIENDS_AVATAR_URLS = "facebook_friends_avatar_urls";
inline constexpr const char* INVITABLE_OFFSET = "invitable_offset";
inline constexpr const char* FACEBOOK_DAYCHANGE_LEVEL = "facebook_daychange_level";
inline constexpr const char* FB_SHARE = "mabo_fb_share";

std::string NumStarLevel(int level);                            // "num_star_level_" + level
std::string NumAttemptLevel(int level);                         // "num_attempt_level_" + level
std::string ShowTipLevel(int level);                            // "show_tip_level_" + level
std::string BoosterNumber(int boosterId);                       // "booster_" + id + "_number"
std::string ActionTime(std::string_view action);                // action + "_time"
std::string GuideDone(std::string_view tipName);                // "is_guide_" + name + "_done"
std::string NumofEnterScene(std::string_view scene);            // "numof_enter_scene_" + scene
std::string LikePage(std::string_view pageId);                  // "like_page_" + page id
std::string GameConfig(std::string_view apiVersion);            // "game_config_" + API version
std::string Promotes(std::string_view apiVersion);              // "promotes_" + API version
std::string DocumentValidators(std::string_view documentKey);   // "validators_" + document key
std::string PromotionRewarded(std::string_view package);        // package + "_rewarded"
std::string PromotionClickedInstall(std::string_view package);  // package + "_clicked_install"
std::string FacebookFriendsScores(std::string_view suffix);     // "facebook_friends_scores_" + s

// How an entry is stored.
enum class Form {
    Ciphered,     // through CPlayerPrefs with the cipher on
    DoubleText,   // CPlayerPrefs::SetDouble: plain round-trip text
    PlainInt,     // straight to the store, or through CPlayerPrefs with the cipher off
    PlainString,  // likewise, a string
};

// The value's type before it is stored.
enum class Type { Int, Bool, String, Double };

struct Entry {
    // The key, or the fixed parts of a key built as prefix + part + suffix.
    std::string_view prefix;
    std::string_view suffix;
    bool built;  // false: the key is exactly `prefix`
    Form form;
    Type type;
    // Value when absent, as text; empty with `defaultIsCallers` when each caller gives one.
    std::string_view absent;
    bool defaultIsCallers;
    std::string_view meaning;
};

std::span<const Entry> Entries();
// The entry a key belongs to: an exact key first, else the built key with the longest fixed
// parts; null for keys the game does not know.
const Entry* Find(std::string_view key);

const char* FormName(Form form);
const char* TypeName(Type type);

}  // namespace orbrail::PrefCatalogue
