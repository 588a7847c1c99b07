#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "chain/chain_level.h"
#include "chain/path_geometry.h"
#include "chain/sphere.h"
#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

// The chain controller of one path: places the background and path set, spawns the level's
// waves behind their pushers, keeps the path's marbles in path order (index 0 nearest the
// hole) and drives them every frame, draws the colours of new marbles and keeps the colour
// census shared by all paths.
class SphereController : public Behaviour {
  public:
    static constexpr float SPAWN_GAP = 2.0f * Sphere::SPACING;  // 1.04: room for a new wave
    // Seconds a segment halts after an explosion before it rolls back to close the gap.
    static constexpr float REVERSE_DELAY = 0.3f;
    // Points of a pusher removed because it has nothing left to push.
    static constexpr int PUSHER_BONUS = 10000;
    // Points of an exploding group of n marbles: 156 for 3, 260 for 4, 390 for 5.
    static constexpr int GroupScore(int n) { return n * (n + 1) * 13; }

    // The chain marbles of this path in path order, index 0 nearest the hole (pushers
    // included, the tracer not); written by Spawn, Insert and OnSphereDestroyed.
    std::vector<Handle<Sphere>> spheres;
    // Which path of the path set this controller drives (0 or 1); set by the level driver.
    int index = 0;
    // Game-clock seconds at which the entry ramp of the wave being spawned ends; set when a
    // wave's first marble spawns.
    float endSlowDownTime = 0.0f;
    // The warning smoke at the hole while it shows, else null; IUpdateSmokeHole.
    Handle<Node> smokeHole;
    // The pushers and the jokers on the path, in the order they came; kept by Spawn, Insert,
    // LandColor (a repainted joker) and OnSphereDestroyed.
    std::vector<Handle<Sphere>> listPushers;
    std::vector<Handle<Sphere>> listMultiColors;
    // The level speed, world units per second (the level definition's speed); set by Start.
    float defaultSpeed = 0.0f;
    // Every wave of the level has been spawned; set by the spawn routine.
    bool completeSpawning = false;
    // Marbles that finished their joining slide this frame, waiting for their settle step
    // after every marble has moved; appended by ShotJoin, drained by Update.
    std::vector<Handle<Sphere>> lateUpdateSpheres;

    // What the paths of the level share (the level definition, the census, the colour
    // generator, the pause effect) is in the scene's ChainLevel.
    // The level definition of the scene, or null.
    static const Attacks* attacks();

    std::span<const glm::vec3> waypoints() const;
    // The waypoints with their segment table; empty when the scene has no path set.
    PathSpan path() const;

    void Awake() override;
    void Start() override;
    void Update() override;

    Sphere* Spawn(bool isLeader, std::optional<Sphere::Type> type);
    static Sphere* Spawn(std::optional<Sphere::Type> type);
    static Sphere* SpawnRandom();
    static int GetNormalRandom();
    static void Add2ListTypes(Sphere::Type t);
    static void RemoveFromListTypes(Sphere::Type t);
    static void ChangeSphereType(Sphere& s, Sphere::Type t);
    // Puts a joining shot into the list at `at`: a normal one is counted in the census, a
    // joker listed, and its destruction watched.
    void Insert(Sphere& s, int at);

    // Matching.
    // The group check around s: a run of at least minForExploding explodes; then the pusher
    // rule and the gap rule.
    void OnListSpheresChanged(Sphere& s, int minForExploding);
    // The gap rule at every gap of the path: the segment in front stops, or rolls back when
    // the marbles facing each other across the gap match (one roll-back at a time).
    void ArrangeSpheres(bool isExploding);
    // Act on the segment whose rear marble is s.
    void Reverse(Sphere& s, bool isExploding);
    void DoReverse(Sphere& s);
    void Stop(Sphere& s);

    // Special marbles.
    // s loses an ice layer when it exists and has one.
    void BreakIceSphere(Sphere* s);
    // A hidden s shows its colour and matches as that colour from now on.
    void RevealHiddenSphere(Sphere* s);
    // The bomb's blast around s, for a fired bomb and a falling one alike: s and up to two
    // marbles on each side (not past a pusher behind) are marked, and on the next frame the
    // flight ends and the group around s is checked with a minimum of one marble.
    void OnBombTouchSphere(Sphere& s);
    void OnSphereDestroyed(Sphere& s);
    float DistanceToLast() const;
    float GetSlowDownTime() const;
    std::optional<glm::vec3> GetPosition(glm::vec3 marker, int pathMarker, int side, float distance,
                                         int& outPathIndex) const;

    // List access for the marbles' neighbour queries.
    int IndexOf(const Sphere* s) const;
    Sphere* At(int i) const;
    // The tracer while it runs, for dumps.
    Sphere* tracer() const { return tracer_.get(); }

    // Chain-wide effects.
    // The pause effect: for PAUSE_TIME seconds heads at the level speed stand still.
    static void Pause();
    // The backward effect: for `time` seconds heads at the level speed or standing still
    // roll towards the entrance at Sphere::BACKWARD_SPEED.
    static void Backward(float time);
    // Ends the backward motion of this path's heads.
    void EndBackwarding();
    // The warning smoke at the hole while the front marble is near it; run every 0.3 s from
    // 2 s after set-up.
    void IUpdateSmokeHole();

    // The segment behind has caught the rolled-back segment at `joint` (the catch-up): on
    // the next frame the roll-back ends and the joint is checked.
    void OnRolledBackSegmentCaught(Sphere& joint);
    // Ends this path's roll-back: the Reversing play state goes.
    void EndReversal();
    // Ends a roll-back that nothing can end any more: its segment is gone, or the segments
    // behind it are (a bomb can take either). Run every frame after the marbles moved.
    void CheckReversal();

  private:
    // Where the roll-back that this path started stands; it holds the Reversing play state
    // from Reverse until EndReversal.
    enum class Reversal { None, Halting, Rolling, Caught };
    Reversal reversal_ = Reversal::None;

    // Removes s from the lists when it is destroyed.
    void Watch(Sphere& s);
    Routine SpawnRoutine();
    Routine ListedWave(const Attack& a);
    Routine RandomWave(const Attack& a);

    // Reports the path emptied (the bonus walk starts from where its last marble went).
    void CompletePath();

    // The tracer while it runs (made by the spawn routine), else null.
    Handle<Sphere> tracer_;
    // Where the last marble of the list was removed, and its waypoint index: the start of
    // the bonus walk when the path turns out empty only at the end of spawning.
    glm::vec3 lastRemovedAt_{0.0f};
    int lastRemovedPathIndex_ = 0;
};

}  // namespace orbrail
