#pragma once

namespace orbrail {

enum class DialogType {
    QuitGame = 0,
    Pause = 1,
    Settings = 2,
    YesNo = 3,
    Ok = 4,
    Shop = 5,
    InviteFriends = 6,
    PromoteQuit = 7,
    Complete = 8,
    Rate = 9,
    DailyGift = 10,  // the daily sign-in calendar of the map
};
inline constexpr int DIALOG_TYPES = 11;

// What happens to the open dialog when another is shown.
enum class DialogShow {
    DONT_SHOW_IF_OTHERS_SHOWING = 0,
    REPLACE_CURRENT = 1,
    STACK = 2,
    SHOW_PREVIOUS = 3,
    OVER_CURRENT = 4,
};

const char* DialogTypeName(DialogType type);

}  // namespace orbrail
