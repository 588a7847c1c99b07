#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "chain/sphere_kind.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"

namespace orbrail {

class Collider;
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

    Sphere();

    glm::vec3 rotateAxis{0.0f};
    glm::vec3 velocity{0.0f};
    float beginJointTime = 0.0f;
    bool pushing = false;
    bool pendingEndReplacingPusher = false;
    bool isPausing = false;
    bool needBackwarding = false;
    bool isFallingHole = false;
    Handle<Sphere> touchedPusher;
    float speedBeforeBackwarding = 0.0f;
    float speedBeforePushing = 0.0f;
    Handle<Node> shadow;
    Handle<Node> iceCover;
    Status status = Status::Moving;
    Type type = Type::Sphere1;
    float speed = 0.0f;  // world units per second along the path; only a head's counts
    int pathIndex = 0;   // the marble lies on segment waypoints[pathIndex] → [pathIndex + 1]
    glm::vec3 flyingDirection{0.0f, 1.0f, 0.0f};
    Handle<Sphere> jointLeader;
    Handle<Sphere> jointFollower;
    Handle<SphereController> controller;
    bool isBackwarding = false;
    bool replacingPusher = false;
    bool pendingReplacingPusher = false;
    bool willExplode = false;
    int colorIndex = 0;
    Type hiddenType = Type::Sphere1;
    int iceLayer = 0;
    std::optional<float> tweeningTo;  // target of the speed ramp under way, if any
    Event<Sphere&> onDestroyed;

    // Creation-order number of the marble within a run, from 1 (dumps and replays use it).
    std::uint64_t serial() const { return serial_; }
    static void ResetSerials();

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
    bool UpdateLeaderPosition(float stepSpeed);
    void MyUpdate();
    // The settle step of a marble that finished joining this frame: it becomes a Moving
    // member of its segment and the group around it is checked. Run by the controller after
    // every marble of the path has moved.
    void MyLateUpdate();
    virtual void UpdateRotation(float rollSpeed);
    void UpdateRotation(glm::vec3 v, float rollSpeed);
    void UpdateShadow();
    void UpdateIceCover();
    void MyDestroy();
    void OnRemove();
    void Explode();
    // Starts the backward motion of a head: rolls its segment towards the entrance.
    void BeginBackwarding();
    // Ends it: the head returns to its former speed (or ramp) and rolls forward again
    // (chain_effects.cpp).
    void EndBackwarding();

    // Shot insertion and matching (sphere_matching.cpp).
    // Makes room for a joining marble: the part from the head to jointLeader becomes a
    // segment of its own running PUSH_SPEED faster.
    void PushHeadToJoin();
    // The run of equal marbles around this one (or of bomb-marked neighbours), in path order
    // from the hole; never empty, contains this marble.
    std::vector<Sphere*> GetTheSames();
    // The group a joker makes with its counted neighbours; empty when it has none.
    std::vector<Sphere*> GetTheSamesOfMultiColor();

    // Special marbles (marble_rules.cpp).
    // Removes one ice layer: the cover shows the layers left (or goes) and the ice breaks.
    void BreakIce();
    // Removes the pusher this head has reached and, unless the head is first on its path
    // or another replacement is under way, runs its wave REPLACE_SPEED faster until it
    // reaches the wave ahead.
    void BeginReplacingPusher(Sphere& pusher);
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

  private:
    void Hit(Sphere& o);
    void CatchUp(Sphere& o);
    void TouchWhileJoining(Sphere& o);
    void JoiningSlide();
    void EndJoiningSlide(glm::vec3 target);
    // A bomb shot landing on o: its blast marks o and two marbles on each side.
    void LandBomb(Sphere& o);
    // A colour shot landing on o: o and two marbles on each side take its colour.
    void LandColor(Sphere& o);

    Handle<Sphere> leader_;
    Handle<Sphere> follower_;
    int direction_ = 1;
    std::uint64_t serial_ = 0;
    static inline std::uint64_t nextSerial_ = 0;
};

// Shows the marble in a colour (0..4): its picture becomes that colour's marble.
void ShowColour(Sphere& s, int colour);

namespace Corvane::Utils {
// True for the special shots and hidden marbles, which the cannon keeps when their colour
// leaves the board.
inline bool IsSpecialBall(const Sphere& s) {
    return s.type == SphereKind::MultiColor || s.type == SphereKind::Bomb ||
           s.type == SphereKind::Color || s.type == SphereKind::Hidden;
}
}  // namespace Corvane::Utils

}  // namespace orbrail
