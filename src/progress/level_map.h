#pragma once

// The level map's rules, free of any scene: which buttons can be pressed and what they show,
// where the map opens, and where the avatar stands or walks. Lengths are in any one unit
// (the map scene uses world units); a scroll is the content's offset from its rest place,
// in [2h - H, 0], where h is half the view's height and H the content's height: 0 shows the
// bottom of the map (level 1), 2h - H its top.
namespace orbrail::LevelMap {

// Seconds of the avatar's walk to a newly unlocked level, and its ease.
inline constexpr float AVATAR_WALK_SECONDS = 3.0f;
inline constexpr const char* AVATAR_WALK_EASE = "easeOutSine";

// `scroll` held within [2h - H, 0] (just 0 when the content is not taller than the view).
float ClampScroll(float scroll, float contentHeight, float halfViewHeight);

// Where the map opens: the button of the next level (index min(unlock - 1, count - 1)),
// whose local y over the content's bottom is `buttonY`, stands 0.6 h over the view's
// bottom: clamp(0.6 h - y, 2h - H, 0).
float OpeningScroll(float buttonY, float contentHeight, float halfViewHeight);

// The button index of the next level: the unlock mark beyond the last button (51 after the
// final level) is held to the last one.
int NextLevelButton(int unlockLevel, int buttonCount);

// What a level button shows for the unlock mark `unlockLevel`; `storedStars` are the level's
// best stars with 1 for a passed level without any.
struct ButtonView {
    bool pressable = false;  // level <= unlock mark
    int stars = 0;           // stars shown (a passed level only; 1 to 3, else none)
    bool showStars = false;  // the star holder shows (a passed level)
    bool marker = false;     // the next level's marker
};
ButtonView LevelButtonView(int level, int unlockLevel, int storedStars);

// The avatar on entering the map, by button index: it stands at `to`, or walks from `from`
// to `to` once after a level was unlocked (the unlock mark moved past the stored moved
// level, which is then stored at once).
struct AvatarPlan {
    int from = 0;
    int to = 0;
    bool walks = false;
};
AvatarPlan PlanAvatar(int unlockLevel, int movedLevel, int buttonCount);

}  // namespace orbrail::LevelMap
