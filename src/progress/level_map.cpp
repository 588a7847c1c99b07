#include "progress/level_map.h"

#include <algorithm>

namespace orbrail::LevelMap {

float ClampScroll(float scroll, float contentHeight, float halfViewHeight) {
    const float lowest = std::min(0.0f, 2.0f * halfViewHeight - contentHeight);
    return std::clamp(scroll, lowest, 0.0f);
}

float OpeningScroll(float buttonY, float contentHeight, float halfViewHeight) {
    return ClampScroll(0.6f * halfViewHeight - buttonY, contentHeight, halfViewHeight);
}

int NextLevelButton(int unlockLevel, int buttonCount) {
    return std::clamp(unlockLevel - 1, 0, std::max(buttonCount - 1, 0));
}

ButtonView LevelButtonView(int level, int unlockLevel, int storedStars) {
    ButtonView view;
    view.pressable = level <= unlockLevel;
    if (level < unlockLevel) {
        view.showStars = true;
        view.stars = storedStars >= 1 && storedStars <= 3 ? storedStars : 0;
    }
    view.marker = level == unlockLevel;
    return view;
}

AvatarPlan PlanAvatar(int unlockLevel, int movedLevel, int buttonCount) {
    AvatarPlan plan;
    plan.to = NextLevelButton(unlockLevel, buttonCount);
    plan.from = plan.to;
    if (unlockLevel == movedLevel) return plan;
    // The level just won; a moved level that differs from an unlock mark of 1 has no button
    // before it, and the avatar then stands at level 1.
    plan.from = std::clamp(unlockLevel - 2, 0, std::max(buttonCount - 1, 0));
    plan.walks = plan.from != plan.to;
    return plan;
}

}  // namespace orbrail::LevelMap
