#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "chain/path_geometry.h"
#include "chain/sphere_kind.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"

namespace orbrail {

class Collider;
class Engine;
class Node;
class SphereController;

// One marble: a marble of a chain on a path, a marble in or fired from the cannon, or the
// tracer. Chain marbles are tied into segments by leader/follower links; a segment's head
// (no leader) moves by its own speed and direction, every other marble is placed 0.52
// behind its leader each frame by the chain controller's loop (MyUpdate).
//
// Invariants: a.follower() == b exactly when b.leader() == a; no segment has a cycle; the
// chain marbles of a path are in their controller's list in path order (index 0 nearest the
// hole), and linked marbles are neighbours there.
class Sphere : public Behaviour {
  public:
    using Type = SphereKind;
    using Status = SphereStatus;

    static constexpr float RADIUS = 0.26f;           // world units; chain spacing is 2×
    static constexpr float SPACING = 2.0f * RADIUS;  // 0.52
    static constexpr float FLYING_SPEED = 12.0f;     // world units per second
    static constexpr float REVERSE_SPEED = 5.0f;
    static constexpr float BACKWARD_SPEED = 2.5f;
    static constexpr float PUSH_SPEED = 3.5f;
    static constexpr float REPLACE_SPEED = 3.4f;
    static constexpr float JOIN_TIME = 0.06f;           // seconds
    static constexpr float SLOWDOWN_TIME_LONG = 5.0f;   // seconds
    static constexpr float SLOWDOWN_TIME_SHORT = 3.0f;  // seconds
    static constexpr float ENTRY_SPEED = 4.0f;          // a new wave's head enters at this
    // Marbles on each side of the hit marble that a bomb marks and a colour shot repaints.
    static constexpr int SHOT_REACH = 2;

    // The state of a fired marble joining the chain: written only by ShotJoin, but for the
    // pusher it passes through, which its own trigger keeps; read through join().
    struct Join {
        // The neighbours the shot slides in between: ahead of it (towards the hole) and
        // behind it; either may be null at a segment's end.
        Handle<Sphere> leader;
        Handle<Sphere> follower;
        // Game-clock seconds at which the shot began joining.
        float beganAt = 0.0f;
        // Velocity of the slide's smoothing, world units per second.
        glm::vec3 velocity{0.0f};
        // The pushed head's speed before the push, world units per second, read when the
        // slide ends; and whether that head was boosted to replace its pusher as the push
        // began (its saved speed then holds the boost, which the slide's end takes off).
        float headSpeedBeforePushing = 0.0f;
        bool headBoostedBeforePushing = false;
        // The pusher the flying shot is passing through (shots do not join pushers); set by
        // the marble's Hit, cleared by its OnTriggerExit.
        Handle<Sphere> touchedPusher;
    };

    // The speed boosts of a segment's head and their hand-overs: written by the marble
    // (CatchUp, OnRemove, the replacement's begin and end) and by ShotJoin, and copied to a
    // group's marbles by CarryReplacementOf; read through boosts().
    struct Boosts {
        // Running PUSH_SPEED faster to open the gap for a joining marble; set by the push,
        // cleared when the join ends and handed on by CatchUp and OnRemove.
        bool pushing = false;
        // Running REPLACE_SPEED faster to close up on the wave ahead after its pusher was
        // removed; set by BoostToReplacePusher, cleared when it catches up or stops.
        bool replacingPusher = false;
        // The replacement boost comes off when the join under way ends; set by CatchUp and
        // OnRemove, spent by ShotJoin's slide end or EndReplacingPusher.
        bool pendingEndReplacingPusher = false;
    };

    Sphere();
    // The marble's shadow node (a child of the controller's node), or null; made by Start
    // (a picture's own roller sets one), destroyed with the marble.
    Handle<Node> shadow;
    // Where the marble is in its life; written by the marble, ShotJoin, the controller's
    // group check (Exploding) and the cannon (Preparing, then Flying through Fly()).
    Status status = Status::Moving;
    // What the marble is; set by its template, changed by a repaint (ChangeSphereType) or
    // a reveal (RevealHiddenSphere).
    Type type = Type::Sphere1;
    float speed = 0.0f;  // world units per second along the path; only a head's counts
    int pathIndex = 0;   // the marble lies on segment waypoints[pathIndex] → [pathIndex + 1]
    // Unit direction of a fired marble's flight; set by the cannon when it fires.
    glm::vec3 flyingDirection{0.0f, 1.0f, 0.0f};
    // A joining shot without a leader touched a pusher: the replacement starts when its
    // slide ends; set by ShotJoin, copied to exploding marbles by CarryReplacementOf.
    bool pendingReplacingPusher = false;
    // Marked by a bomb's blast: matches any marked neighbour in the next group check; set
    // by SphereController::OnBombTouchSphere.
    bool willExplode = false;
    // The colour 0..4 a colour shot paints with; set by its template.
    int colorIndex = 0;
    // The colour behind a hidden marble; drawn by the controller when it spawns one.
    Type hiddenType = Type::Sphere1;
    // Ice layers left, 0..Const::MAX_ICE_LAYERS; set at spawn from the wave's list, taken
    // one by one by BreakIce.
    int iceLayer = 0;
    std::optional<float> tweeningTo;  // target of the speed ramp under way, if any
    // Raised once by MyDestroy, before the marble's node goes; its controller listens.
    Event<Sphere&> onDestroyed;

    // Creation-order number of the marble within its level scene, from 1 (dumps and
    // replays use it).
    std::uint64_t serial() const { return serial_; }

    // The joining state (see Join); meaningful while the marble is Joining.
    const Join& join() const { return join_; }
    const Boosts& boosts() const { return boosts_; }
    // An exploding marble of a group takes the replacement flags of the group's head, so
    // that removing it does not hand a replacement boost on to the marbles behind.
    void CarryReplacementOf(const Sphere& head);
    // The chain controller of the path the marble runs on; set by Init, or by Hit for a
    // shot; null for the cannon's marbles.
    SphereController* controller() const;
    // The ice cover node, or null; made by Start, removed by BreakIce, destroyed with the
    // marble.
    Node* iceCover() const { return iceCover_.get(); }
    // A head rolling towards the entrance under the backward effect; set by
    // BeginBackwarding, cleared by EndBackwarding, handed on by OnRemove.
    bool isBackwarding() const { return isBackwarding_; }

    // Links.
    Sphere* leader() const { return leader_.get(); }
    Sphere* follower() const { return follower_.get(); }
    // Sets this link and the matching link of m; the old partner's link is left as it was.
    void SetLeader(Sphere* m);
    void SetFollower(Sphere* m);
    Sphere* newLeader() const;
    Sphere* newFollower() const;
    bool isHeader() const { return leader() == nullptr; }
    Sphere* GetHead();
    static Sphere* GetHead(Sphere* from);
    Sphere* GetTail();
    static Sphere* GetTail(Sphere* from);
    Sphere* GetNext() const;
    Sphere* GetNext(int index) const;
    Sphere* GetPrevious() const;
    Sphere* GetPrevious(int index) const;
    void OnCut();
    std::vector<Sphere*> GetAroundSpheres(int radius);

    // Path queries.
    std::span<const glm::vec3> waypoints() const;
    glm::vec3 destination() const;
    float DistanceToIndex() const;
    static float GetDistance(const Sphere& a, const Sphere& b);
    float GetDistanceToEnd() const;
    float GetRemainingTime() const;
    std::optional<glm::vec3> GetPosition(const Sphere& marker, int side, float distance,
                                         int& outPathIndex) const;

    // World position of the marble's node.
    glm::vec3 position() const;
    void SetPosition(glm::vec3 p);

    // Motion and state.
    void Init(SphereController* c);
    void Move() { status = Status::Moving; }
    void Fly();
    int direction() const { return direction_; }
    void SetDirection(int d);
    void SetSpeed(float v);
    void SetSpeedAtOnce(float v);
    void ChangeSpeedValue(float from, float to, float time);
    void CopyArgs(const Sphere& from);
    bool UpdateLeaderPosition(float stepSpeed, const PathSpan& path);
    // The marble's chain step on `path`, its controller's (MyUpdate() looks it up).
    void MyUpdate(const PathSpan& path);
    void MyUpdate();
    // The roll of a frame: about the axis across the path segment the marble is on (or
    // across the cannon's direction v), by rollSpeed × 160 degrees a second along the path
    // (or rollSpeed degrees a second).
    virtual void UpdateRotation(float rollSpeed, const PathSpan& path);
    void UpdateRotation(glm::vec3 v, float rollSpeed);
    // Whether the marbles of the current engine turn as they roll (on by default). Only a
    // drawing shows the roll: no rule, snapshot, trigger volume or child node reads a
    // rolling marble's rotation (a pusher turns its wheels all the same), so a run that
    // never draws its scene turns the roll off and plays exactly as with it.
    static bool RollsShown();
    static void ShowRolls(Engine& engine, bool shown);
    void UpdateShadow();
    void UpdateIceCover();
    void MyDestroy();
    void OnRemove();
    void Explode();
    // Starts the backward motion of a head: rolls its segment towards the entrance.
    void BeginBackwarding();
    // Ends it: the head returns to its former speed (or ramp) and rolls forward again.
    void EndBackwarding();

    // Matching.
    // The run of equal marbles around this one (or of bomb-marked neighbours), in path order
    // from the hole; never empty, contains this marble.
    std::vector<Sphere*> GetTheSames();
    // The group a joker makes with its counted neighbours; empty when it has none.
    std::vector<Sphere*> GetTheSamesOfMultiColor();

    // Special marbles.
    // Removes one ice layer: the cover shows the layers left (or goes) and the ice breaks.
    void BreakIce();
    // Removes the pusher this head has reached and, unless the head is first on its path
    // or another replacement is under way, runs its wave REPLACE_SPEED faster until it
    // reaches the wave ahead.
    void BeginReplacingPusher(Sphere& pusher);
    // Runs this head REPLACE_SPEED faster and begins the replacement's play state.
    void BoostToReplacePusher();
    // Ends the replacement boost's play state (the speed is the caller's).
    void EndReplacingPusher();

    void OnTriggerEnter(const Collider& other) override;
    void OnTriggerExit(const Collider& other) override;

    // The new-marble step (entry ramp, shadow, ice cover) and the marble's own per-frame step.
    void Start() override;
    void Update() override;

  protected:
    // Called when direction changes (the pusher turns its wheels).
    virtual void OnDirectionChanged() {}
    // The marble stands still this frame (see isPausing_).
    bool isPausing() const { return isPausing_; }

  private:
    // The join and the boosts of a joining shot's neighbours are ShotJoin's to write.
    friend class ShotJoin;

    // Takes on the backward motion of `head` (or its absence): the marble becomes the head
    // of a part split off head's segment.
    void TakeBackwardingOf(const Sphere& head);
    // Turns the node by Euler angles in degrees about the world axes, as Node::Rotate does.
    void Roll(const glm::vec3& degrees);
    void Hit(Sphere& o);
    void CatchUp(Sphere& o);
    // A bomb shot landing on o: its blast marks o and two marbles on each side.
    void LandBomb(Sphere& o);
    // A colour shot landing on o: o and two marbles on each side take its colour.
    void LandColor(Sphere& o);

    // The marble ahead (towards the hole) and behind in its segment; see the invariants.
    Handle<Sphere> leader_;
    Handle<Sphere> follower_;
    // +1: moving towards the hole; -1: towards the entrance. Written by SetDirection.
    int direction_ = 1;
    Join join_;
    Boosts boosts_;
    Handle<SphereController> controller_;
    Handle<Node> iceCover_;
    // The marble's own step of the frame: it stands still (pause effect at the level speed,
    // or a covering dialog; written by a head's MyUpdate and copied to its followers by
    // CopyArgs); the backward effect takes this head (MyUpdate); it went into the hole, so
    // its removal counts as fallen (UpdateLeaderPosition).
    bool isPausing_ = false;
    bool needBackwarding_ = false;
    bool isFallingHole_ = false;
    // The backward effect of a head: under way, and the speed before it, restored at its
    // end (world units per second); BeginBackwarding writes them, OnRemove hands them on.
    bool isBackwarding_ = false;
    float speedBeforeBackwarding_ = 0.0f;
    // Unit axis (world) the marble rolls about; written by UpdateRotation.
    glm::vec3 rotateAxis_{0.0f};
    // Creation-order number, from the level's counter (ChainLevel); fixed at construction.
    std::uint64_t serial_ = 0;
    // The last roll's angles (their bits) and their rotation, once there was a roll: a
    // marble rolls by the same angles frame after frame while its speed and segment stay,
    // and each new rotation costs sines.
    bool rollKept_ = false;
    std::array<std::uint32_t, 3> rollDegrees_{};
    glm::quat rollTurn_{1.0f, 0.0f, 0.0f, 0.0f};
};

namespace Corvane::Utils {
// True for the special shots and hidden marbles, which the cannon keeps when their colour
// leaves the board.
inline bool IsSpecialBall(const Sphere& s) {
    return s.type == SphereKind::MultiColor || s.type == SphereKind::Bomb ||
           s.type == SphereKind::Color || s.type == SphereKind::Hidden;
}
}  // namespace Corvane::Utils

}  // namespace orbrail
