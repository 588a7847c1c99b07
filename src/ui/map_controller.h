#pragma once

#include <functional>
#include <string>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "ui/base_controller.h"

namespace orbrail {

class Node;
class ScrollArea;
class TextRenderer;

// The level map's scene controller: opens the map scrolled to the next level, scrolls it
// by the mouse wheel and the arrow, page, Home and End keys (dragging is the scroll area's),
// asks the rating rule whether to offer the rating dialog, and opens the shop.
class MapController : public BaseController {
  public:
    static constexpr const char* SCENE_NAME = "Map";
    // World units per wheel notch and per arrow key; a page key moves 0.8 of the view.
    static constexpr float WHEEL_STEP = 1.2f;
    static constexpr float KEY_STEP = 1.5f;
    static constexpr float PAGE_FRACTION = 0.8f;

    static inline Instance<MapController> instance;

    // Whether to offer the rating dialog on entering the map: UiHooks::shouldAskRate.

    Handle<Node> levelButtons;  // the parent of the level buttons, in level order
    Handle<ScrollArea> content;
    int unlockLevel = 1;

    MapController();
    void Awake() override;
    void Start() override;
    void Update() override;

    // The shop dialog on its first tab (booster packs), in place of any other.
    void OpenShop();
    // The scroll as the map's rules count it: 0 shows the map's bottom, 2h - H its top.
    float Scroll() const;
    void SetScroll(float scroll);
};

// One level's button on the map: locked, passed with its stars, or the next level with the
// marker. Its node carries a Button, a CButton for the two looks and a MyButton for the click.
// The look (number, lock, stars) is set when the button wakes, so the scene's first drawn
// frame, and its first snapshot, already show a locked level as not pressable; the marker
// and the click come at the start.
class LevelButton : public Behaviour {
  public:
    int level = 0;
    Handle<TextRenderer> levelText;
    Handle<Node> stars, star1, star2, star3;
    std::string starEffect;  // template of the next-level marker

    void Awake() override;
    void Start() override;
    void OnClick();

  private:
    bool marker_ = false;  // the next level's button: the marker is made at the start
};

// The player's avatar on the map: stands at the next level, or walks there from the level
// just won over AVATAR_WALK_SECONDS with easeOutSine, once per unlock (the moved level is
// stored at once, not at the end of the walk).
class MyAvatar : public Behaviour {
  public:
    static inline Instance<MyAvatar> instance;
    Handle<Node> levelButtons;
    bool walking = false;  // the walk of this visit is under way

    void Awake() override { instance = this; }
    void Start() override;
};

}  // namespace orbrail
