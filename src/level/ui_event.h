#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/input.h"

namespace orbrail {

// The press events of an on-screen touch area (the cannon's, for one). It is the touch area
// itself: a control of `size` world units centred on its node. Each callback is called when
// its event happens and skipped when empty.
class UIEvent : public TouchArea {
  public:
    // The pointer as the events see it: screen pixels from the viewport's top left.
    struct PointerData {
        glm::vec2 position{0.0f};
    };

    explicit UIEvent(glm::vec2 areaSize = glm::vec2(1.0f));

    // A press that began on the area ended with the pointer still over it.
    std::function<void(const PointerData&)> onPointerClick;
    // A press begins on the area.
    std::function<void()> onMouseDown;
    // That press ends, wherever the pointer is then.
    std::function<void()> onMouseUp;
    // The pointer moved while that press is held (checked once per frame).
    std::function<void()> onMouseDrag;

    void Update() override;

  private:
    glm::vec2 lastPointer_{0.0f};
};

}  // namespace orbrail
