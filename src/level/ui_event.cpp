/*
 * Translates the touch area's presses and the pointer's movement into the owner's callbacks.
 */
#include "level/ui_event.h"

namespace orbrail {

UIEvent::UIEvent(glm::vec2 areaSize) : TouchArea(areaSize) {
    onPressBegin = [this] {
        // The starting point for Update's comparison, so a press without movement reports no drag.
        lastPointer_ = Input::PointerScreen();
        if (onMouseDown) onMouseDown();
    };
    onPressEnd = [this] {
        if (onMouseUp) onMouseUp();
        // The click follows onMouseUp, and a release outside the area gives none.
        if (onPointerClick && Contains(Input::PointerWorld())) {
            onPointerClick(PointerData{Input::PointerScreen()});
        }
    };
}

void UIEvent::Update() {
    if (!pressed) return;
    const glm::vec2 now = Input::PointerScreen();
    if (now != lastPointer_) {
        lastPointer_ = now;
        if (onMouseDrag) onMouseDrag();
    }
}

}  // namespace orbrail
