/*
 * Describes the stored keys in one constant table and builds the keys that carry a variable part.
 * The builders join fixed text with a level, id or name, while Find() goes the other way and leads
 * from a finished key back to its table entry. Builders and table are not tied together: each
 * spells out the fixed parts itself, so a changed prefix or suffix must be changed in both, or
 * Find() no longer recognises the keys being built. Nothing here reads or writes the store.
 */
#include "progress/pref_catalogue.h"

#include <array>

namespace orbrail::PrefCatalogue {

namespace {
// Copies the parts into a string of its own, so callers may pass temporaries such as the result of
// std::to_string. The third part is empty for keys made of two pieces.
std::string Join(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string key;
    key.reserve(a.size() + b.size() + c.size());
    key.append(a).append(b).append(c);
    return key;
}

using F = Form;
using T = Type;

// An entry matched by its whole key. The values are positional and must follow the field order of
// Entry. `defaultIsCallers` is set to false, so an entry whose callers each give their own default
// has to be written out as a full Entry.
constexpr Entry Key(std::string_view key, Form form, Type type, std::string_view absent,
                    std::string_view meaning) {
    return {key, {}, false, form, type, absent, false, meaning};
}
// An entry for a family of keys: prefix, a variable part, suffix. Either fixed part may be empty,
// as in the "_time" entry, which has a suffix only.
constexpr Entry Built(std::string_view prefix, std::string_view suffix, Form form, Type type,
                      std::string_view absent, std::string_view meaning) {
    return {prefix, suffix, true, form, type, absent, false, meaning};
}

// The order matters in one case only: when two built entries match a key with equally long fixed
// parts, Find() keeps the one listed first. The views point at string literals, so entries stay
// valid for the whole run. The best stars and the friends' scores are full Entry values because
// their default is the caller's.
constexpr std::array kEntries = {
    Key("coins", F::Ciphered, T::Int, "10", "ruby balance"),
    Key("current_level", F::Ciphered, T::Int, "1", "level to play next"),
    Key("unlocked_level", F::Ciphered, T::Int, "1", "highest level the player may play"),
    Key("moved_level", F::Ciphered, T::Int, "1", "level at which the map avatar last stood"),
    Entry{"num_star_level_", {}, true, F::Ciphered, T::Int, {}, true, "best stars of a level"},
    Built("num_attempt_level_", {}, F::Ciphered, T::Int, "0", "times the level was started"),
    Built("show_tip_level_", {}, F::Ciphered, T::Bool, "false", "a tip was shown in the level"),
    Built("booster_", "_number", F::Ciphered, T::Int, "2", "count of a booster"),
    Key("ask_rate_time", F::DoubleText, T::Double, "0", "when the player declined to rate"),
    Built({}, "_time", F::DoubleText, T::Double, "0", "time stamp of a time-gated action"),
    Key("leaderboard_score", F::Ciphered, T::Int, "0", "total of all rubies ever credited"),
    Key("LastSignTime", F::PlainString, T::String, {}, "moment of the last daily sign-in"),
    Key("LastSignWatchVideoTime", F::PlainString, T::String, {}, "last sign-in video reward"),
    Key("mabo_sign_days", F::PlainInt, T::Int, "0", "days claimed in the sign-in cycle"),
    Key("RequestRewardedVideo_OldTime", F::PlainString, T::String, {},
        "last rewarded-video reward"),
    Key("music_enabled", F::Ciphered, T::Bool, "true", "music on"),
    Key("sound_enabled", F::Ciphered, T::Bool, "true", "sound effects on"),
    Key("colour_symbols", F::Ciphered, T::Bool, "true", "symbols drawn on the marble colours"),
    Built("is_guide_", "_done", F::Ciphered, T::Bool, "false", "a tutorial tip was completed"),
    Built("numof_enter_scene_", {}, F::Ciphered, T::Int, "0", "times a scene was entered"),
    Key("android_version", F::Ciphered, T::String, {}, "app version text"),
    Key("ios_version", F::Ciphered, T::String, {}, "app version text"),
    Key("wp_version", F::Ciphered, T::String, {}, "app version text"),
    Key("rate_game", F::Ciphered, T::Bool, "false", "the player went to rate the game"),
    Built("like_page_", {}, F::Ciphered, T::Bool, "false", "the player opened the social page"),
    Key("remove_ads", F::Ciphered, T::Bool, "false", "adverts removed"),
    Built("game_config_", {}, F::PlainString, T::String, {}, "cached configuration document"),
    Built("promotes_", {}, F::PlainString, T::String, {}, "cached promotion list"),
    Built("validators_", {}, F::PlainString, T::String, {},
          "what the server sent to tell whether a cached document changed"),
    Built({}, "_rewarded", F::Ciphered, T::Bool, "false", "a cross-promotion was rewarded"),
    Built({}, "_clicked_install", F::Ciphered, T::Bool, "false", "a cross-promotion was opened"),
    Key("GDEV_ID", F::PlainString, T::String, {}, "device identifier"),
    Key("facebook_my_scores", F::Ciphered, T::String, "", "social-network data"),
    Key("facebook_my_avatar_url", F::Ciphered, T::String, "", "social-network data"),
    Key("facebook_permissions", F::Ciphered, T::String, "", "social-network data"),
    Key("facebook_friends_levels", F::Ciphered, T::String, "", "social-network data"),
    Key("facebook_friends_avatar_urls", F::Ciphered, T::String, "", "social-network data"),
    Entry{"facebook_friends_scores_",
          {},
          true,
          F::Ciphered,
          T::String,
          {},
          true,
          "social-network data"},
    Key("invitable_offset", F::Ciphered, T::Int, "0", "social-network state"),
    Key("facebook_daychange_level", F::Ciphered, T::Int, "-1", "social-network state"),
    Key("mabo_fb_share", F::PlainInt, T::Int, {}, "the one-time share reward was given"),
};

// Exact entries compare the whole key, built ones only the two ends; the part between is not
// checked to be a number or a known name.
bool Matches(const Entry& entry, std::string_view key) {
    if (!entry.built) return key == entry.prefix;
    // The strict comparison demands at least one character between the ends and keeps them from
    // overlapping. "is_guide_done" has 13 characters and both starts with "is_guide_" and ends
    // with "_done", but the two share an underscore; 13 is not above 9 + 5, so it is refused.
    return key.size() > entry.prefix.size() + entry.suffix.size() &&
           key.starts_with(entry.prefix) && key.ends_with(entry.suffix);
}
}  // namespace

std::string NumStarLevel(int level) {
    // The number is plain decimal text: level 12 gives "num_star_level_12".
    return Join("num_star_level_", std::to_string(level));
}
std::string NumAttemptLevel(int level) {
    return Join("num_attempt_level_", std::to_string(level));
}
std::string ShowTipLevel(int level) {
    return Join("show_tip_level_", std::to_string(level));
}
std::string BoosterNumber(int boosterId) {
    return Join("booster_", std::to_string(boosterId), "_number");
}
std::string ActionTime(std::string_view action) {
    // The action comes first, so only the suffix marks the family. The action "ask_rate" would
    // give "ask_rate_time", which Find() assigns to the exact entry of that name.
    return Join(action, "_time");
}
std::string GuideDone(std::string_view tipName) {
    return Join("is_guide_", tipName, "_done");
}
std::string NumofEnterScene(std::string_view scene) {
    return Join("numof_enter_scene_", scene);
}
std::string LikePage(std::string_view pageId) {
    return Join("like_page_", pageId);
}
std::string GameConfig(std::string_view apiVersion) {
    return Join("game_config_", apiVersion);
}
std::string Promotes(std::string_view apiVersion) {
    return Join("promotes_", apiVersion);
}
std::string DocumentValidators(std::string_view documentKey) {
    return Join("validators_", documentKey);
}
std::string PromotionRewarded(std::string_view package) {
    return Join(package, "_rewarded");
}
std::string PromotionClickedInstall(std::string_view package) {
    return Join(package, "_clicked_install");
}
std::string FacebookFriendsScores(std::string_view suffix) {
    return Join("facebook_friends_scores_", suffix);
}

// A view of the constant table, valid for the whole run, in table order.
std::span<const Entry> Entries() {
    return kEntries;
}

// Goes through the whole table unless an exact entry turns up, remembering the best built match so
// far. The result points into the table and must not be freed.
const Entry* Find(std::string_view key) {
    const Entry* best = nullptr;
    for (const Entry& entry : kEntries) {
        if (!Matches(entry, key)) continue;
        // An exact entry wins at once, even over a built match found earlier, so its place in the
        // table does not matter.
        if (!entry.built) return &entry;
        // More fixed text means a more specific entry: "game_config_x_time" fits "game_config_"
        // (12 characters) and "_time" (5), and the first wins. For "promotes_x_rewarded" both have
        // 9, and the strict comparison keeps the earlier entry, "promotes_".
        if (!best ||
            entry.prefix.size() + entry.suffix.size() > best->prefix.size() + best->suffix.size()) {
            best = &entry;
        }
    }
    return best;
}

const char* FormName(Form form) {
    switch (form) {
        case Form::Ciphered:
            return "ciphered";
        case Form::DoubleText:
            return "double text";
        case Form::PlainInt:
            return "plain int";
        case Form::PlainString:
            return "plain string";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

const char* TypeName(Type type) {
    switch (type) {
        case Type::Int:
            return "int";
        case Type::Bool:
            return "bool";
        case Type::String:
            return "string";
        case Type::Double:
            return "double";
    }
    return "?";
}

}  // namespace orbrail::PrefCatalogue
