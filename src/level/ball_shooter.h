#pragma once

#include <array>
#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "chain/chain_listener.h"
#include "chain/sphere.h"
#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "level/ui_event.h"

namespace orbrail {

class Node;

// The player's cannon, one per level scene. It holds the current marble (fired next) and
// the next one in two places, fires the current one towards the touched point (or straight
// up from under it), moves the next one up after each shot, swaps the two on a tap on the
// cannon, drops marbles whose colour has left the board and turns its marbles into special
// ones on request.
//
// Invariants at rest (no replace or exchange running): both slots hold a Preparing marble
// that is a child of the cannon's parent node, so it turns and slides with the cannon.
// While either move runs, refresh requests wait in applyUpdate; during a replace slot 0 is
// empty, so neither a shot nor an exchange can start.
class BallShooter : public Behaviour, public CannonAim {
  public:
    using Type = ShooterType;
    // A pending change of the cannon's marbles; only the last request is kept.
    using ApplyUpdate = std::function<void()>;

    // The place of one marble on the cannon.
    struct Slot {
        Handle<Node> anchor;    // its world position is the marble's place
        Handle<Sphere> sphere;  // the marble waiting there, or null while a move runs
    };

    // Seconds of the replace and exchange moves.
    static constexpr float MOVE_TIME = 0.2f;
    // Seconds after the start before the swap tip is shown to a player who never swapped.
    static constexpr float SWITCH_TIP_DELAY = 2.0f;
    static constexpr float SHOOT_VOLUME = 0.5f;
    // Keyboard aim: Left/Right held turn a turning cannon at KEY_TURN_RATE degrees per
    // second, at KEY_TURN_FAST_RATE once held KEY_FAST_AFTER seconds; a sliding cannon
    // slides at KEY_SLIDE_SPEED (then KEY_SLIDE_FAST_SPEED) world units per second.
    static constexpr float KEY_TURN_RATE = 60.0f;
    static constexpr float KEY_TURN_FAST_RATE = 150.0f;
    static constexpr float KEY_SLIDE_SPEED = 3.0f;
    static constexpr float KEY_SLIDE_FAST_SPEED = 7.5f;
    static constexpr float KEY_FAST_AFTER = 0.4f;
    // How far a key's aim goes in one frame of `seconds`, the key having been held
    // `heldSeconds` before it: degrees for a turning cannon, world units for a sliding one.
    static float KeyAimStep(Type type, float heldSeconds, float seconds);

    // The scene's cannon while it exists (null once it is gone); set by Awake.
    static inline Instance<BallShooter> instance;

    // The marble fired last, while it lives; set by Shoot.
    Handle<Sphere> flyingBall;
    // The player's press started on the cannon's touch area (a swap, not a shot); written
    // by OnCannonPointerDown and OnCannonPointerUp.
    bool isCannonPointerDown = false;
    // The replace move (next marble up into the current place) or the exchange move (the
    // swap) is running; set when it starts, cleared by its end.
    bool isReplacing = false;
    bool isExchanging = false;
    // The refresh of the cannon's marbles waiting for a move to end, or empty; written by
    // the special-marble requests and UpdateBalls, run and cleared when the move ends.
    ApplyUpdate applyUpdate;
    // How the cannon aims: turning towards the point, or sliding under it; SetUp.
    Type type = Type::Rotate;

    // The cannon's own touch area; set by BuildCannon.
    Handle<UIEvent> uiEvent;
    // The two places and their marbles; anchors set by BuildCannon, marbles by SpawnBalls,
    // the moves and Shoot.
    std::array<Slot, 2> slots;  // 0: the current place, 1: the next place
    glm::vec3 currentDirection{0.0f, 1.0f, 0.0f};

    void Awake() override;
    glm::vec3 AimDirection() const override { return currentDirection; }
    void Start() override;
    // The firing rule of every frame.
    void Update() override;

    // Takes the aiming type; a turning cannon's parent node moves to the level's cannon
    // position. Called once per path; repeating it changes nothing.
    void SetUp(const Attacks& attacks);
    // Fills the empty slots from index 0, with marbles of `kind` when given (a marble of
    // another kind there is dropped first) or of a colour on the board; stops after
    // `number` slots when given.
    void SpawnBalls(std::optional<Sphere::Type> kind = std::nullopt,
                    std::optional<int> number = std::nullopt);
    void ReplaceBall();
    void OnReplaceBallComplete();
    // A normal marble of the cannon has one of `colours` (bits by Sphere::Type), which the
    // board no longer has.
    bool HoldsColourOffTheBoard(unsigned colours) const;
    // Drops slot marbles whose colour is not on the board (special ones stay; on an empty
    // board every normal one goes) and refills; waits in applyUpdate while a move runs.
    void UpdateBalls();
    // What the chain tells of the board's colours, forwarded by the level driver: the one
    // way the cannon learns them. After a match the cannon refreshes at once (or when its
    // move ends); a colour that left otherwise is given up at the cannon's next free frame.
    void OnBoardColoursChanged(const ColourChange& change);
    void ExchangeBalls();
    void CreateMultiColors();
    void CreateBomb();
    void CreateColor();
    void OnCannonPointerDown();
    void OnCannonPointerUp();
    // Fires the current marble towards a world point.
    void Shoot(glm::vec3 touchPoint);
    // A world point a shot at which leaves along the cannon's current aim (from where a
    // sliding cannon stands now).
    glm::vec3 AimPoint() const;
    // Turns a turning cannon by `degrees` (positive: anticlockwise, to the left when it
    // aims up); slides a sliding cannon by `units` along x, within its limit.
    void TurnBy(float degrees);
    void SlideBy(float units);
    // Turns the cannon towards a world point (a sliding cannon slides under it), as a shot
    // there would, without firing; returns the direction a shot would leave in.
    glm::vec3 AimAt(glm::vec3 point);

    // The line a shot at `touchPoint` flies along, for a cannon of `type` whose pivot stands
    // at `pivot` and last aimed along `lastDirection`: where the pivot stands when it fires
    // (a sliding cannon moves under the point, within its limit), the unit direction of the
    // flight (a turning cannon keeps its aim for a touch on its pivot) and the muzzle the
    // marble leaves from. AimAt and so Shoot follow it; the bot plans with it.
    struct LineOfFire {
        glm::vec3 pivot{0.0f};
        glm::vec3 direction{0.0f, 1.0f, 0.0f};
        glm::vec3 from{0.0f};
    };
    static LineOfFire LineOfFireFor(Type type, glm::vec3 pivot, glm::vec3 lastDirection,
                                    glm::vec3 touchPoint);

    // The node the cannon turns and slides with (its parent; itself without one).
    Node* pivot() const;

  private:
    // The special-marble requests: `self` is the request itself, kept in applyUpdate.
    void RequestSpecial(ApplyUpdate self, Sphere::Type kind, std::optional<int> number);
    void RunPendingUpdate();
    // Swaps the marbles and completes the swap tip when it shows.
    void SwitchBalls();
    void MoveToSlot(Sphere& s, int slot, std::function<void()> onDone = {});
    // Left/Right held aim; Up/Return fire; Down, Space, the right button or a wheel notch
    // swap. Run by Update while the level plays and nothing covers the board.
    void KeyboardPlay(bool mayFire);

    // Seconds Left or Right has been held (the one held, -1 for Left, 1 for Right, 0: none).
    float keyAimHeld_ = 0.0f;
    int keyAimSide_ = 0;
    float wheelNotches_ = 0.0f;  // turned since the last swap it made, towards one notch

    // Colours told gone from the board and not back, not yet refreshed for; bits by kind.
    unsigned lostColours_ = 0;
};

namespace cannon_scene {
// The cannon's picture spans PICTURE_SIZE world units around its parent node, aiming up.
// The two marbles sit in its muzzle ring (the current one) and in the socket at its back
// (the next one), relative to the parent node; they are more than one marble apart.
inline constexpr float PICTURE_SIZE = 1.6f;
inline constexpr glm::vec3 CURRENT_ANCHOR{0.0f, 0.34f, 0.0f};
inline constexpr glm::vec3 NEXT_ANCHOR{0.0f, -0.34f, 0.0f};
// The cannon's own touch area, centred on its parent node.
inline constexpr float TOUCH_WIDTH = 1.4f, TOUCH_HEIGHT = 1.6f;
// The farthest a sliding cannon's centre goes from the middle, world units: its picture
// stays inside the 9-unit-wide play area.
inline constexpr float SLIDE_LIMIT = 4.5f - PICTURE_SIZE * 0.5f;
}  // namespace cannon_scene

// Builds the cannon: its parent node at `position`, the two slot anchors, the cannon node
// with its picture, touch area and BallShooter. Returns the cannon.
BallShooter* BuildCannon(glm::vec3 position);

}  // namespace orbrail
