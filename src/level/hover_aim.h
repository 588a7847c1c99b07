#pragma once

#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "level/shot_forecast.h"
#include "platform/game_run.h"

namespace orbrail {

class Node;

// The pointer as the window last saw it: the run's part, read by the aim line.
struct PointerState {
    bool mouseInside = false;  // a mouse pointer is over the window
};

// With a mouse, the cannon follows the pointer while it hovers over the board (no button
// held) and an aim line shows what a shot would do: dots in the loaded marble's colour
// from the muzzle to where the shot first touches a marble or an item (or leaves the
// board), a ring where the shot will stand then, and a glowing ring on each marble of the
// group it would complete. It is drawn above the track and the marbles; the forecast is
// the game's own (ForecastShot). A press still fires as always. The settings dialog's
// "aim_line" (on when absent) switches it.
class HoverAim : public Behaviour {
  public:
    static constexpr int DOTS = 60;
    static constexpr float DOT_SPACING = 0.3f;  // world units along the line
    // Rings for the marbles of the group a shot would complete, at most.
    static constexpr int GROUP_RINGS = 16;

    // Whether a mouse pointer is over the window now, the run's (the window sets it from its
    // events; a finger or no mouse leaves it false).
    static bool& MouseInside() { return GameRun::Current().part<PointerState>().mouseInside; }

    // The scene's aim line while it exists.
    static inline Instance<HoverAim> instance;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The line is on show now, and the forecast it shows.
    bool shown() const { return shown_; }
    const ShotForecast& forecast() const { return forecast_; }

  private:
    void ShowLine(bool on);
    Node* MakeSprite(std::string_view name, std::string_view picture, float size, int order);
    std::vector<Handle<Node>> dots_;
    Handle<Node> endRing_;
    std::vector<Handle<Node>> groupRings_;
    ShotForecast forecast_;
    bool shown_ = false;
};

// The colour a marble of `kind` is drawn in (RGB, 0..1), for tints that match it; white
// for a kind of no single colour.
glm::vec3 MarbleTint(Sphere::Type kind);

}  // namespace orbrail
