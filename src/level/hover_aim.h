#pragma once

#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "platform/run_local.h"

namespace orbrail {

class Node;

// With a mouse, the cannon follows the pointer while it hovers over the board (no button
// held) and a faint dotted line shows where a shot would go, up to the edge of the board.
// A press still fires as always. The settings dialog's "aim_line" (on when absent) switches it.
class HoverAim : public Behaviour {
  public:
    static constexpr int DOTS = 40;
    static constexpr float DOT_SPACING = 0.42f;  // world units along the line

    // Whether a mouse pointer is over the window now (the window sets it from its events;
    // a finger or no mouse leaves it false).
    static inline RunLocal<bool> mouseInside;


    void Start() override;
    void Update() override;

  private:
    void ShowLine(bool on);
    std::vector<Handle<Node>> dots_;
    bool shown_ = false;
};

}  // namespace orbrail
