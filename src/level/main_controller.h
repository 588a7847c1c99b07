#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "chain/chain_listener.h"
#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "level/compliment.h"
#include "ui/base_controller.h"

namespace orbrail {

class CProgress;
class Node;
class Sphere;
class SphereController;

// The driver of one level from its start to its win or loss: sets up the chain controllers
// from the level definition, collects the events that end the level (emptied paths, marbles
// in the holes), decides the outcome, stores stars and unlocks on a win, and keeps the
// combo counter with its compliments and bonuses.
class MainController : public BaseController, public ChainListener {
  public:
    enum class Status { Playing = 0, Completed = 1 };

    // Marbles in the holes that lose the level.
    static constexpr int MAX_FALLEN = 5;
    // Spacing of the bonus points of the walk along an emptied path, world units along the
    // path; and the bonus of each point.
    static constexpr float BONUS_WALK_STEP = 2.0f;
    static constexpr int BONUS_WALK_SCORE = 1000;
    // Seconds between two bonus points of the walk; and the pause after the last before a
    // win is announced.
    static constexpr float BONUS_WALK_INTERVAL = 0.2f;
    static constexpr float WIN_DELAY = 1.0f;
    // Speed of a bonus trail towards the score, world units per second.
    static constexpr float BONUS_TRAIL_SPEED = 7.0f;
    // Seconds a win waits after the last bonus of the walk has reached the score.
    static constexpr float ARRIVAL_MARGIN = 0.1f;

    // The scene's level driver while it exists (null once it is gone); set by Awake.
    static inline Instance<MainController> instance;
    // The level scene's name (its entry counter); its music is picked 1 s after the start.
    static constexpr const char* SCENE_NAME = "Level";

    MainController() { sceneName = SCENE_NAME; }

    // The node that holds one child per path with its chain controller; made by Awake
    // unless the scene builder gave one.
    Handle<Node> sphereControllersObject;
    // The score bar and the compliment banner of the scene; set by the scene builder.
    Handle<CProgress> progress;
    Handle<Compliment> compliment;
    // The chain controllers, by path index; made by Awake.
    std::vector<Handle<SphereController>> sphereControllers;
    // Paths of the level (1 or 2), from the level definition; Awake.
    int numPaths = 1;
    // The outcome once decided: true for a win; written by ScheduleWin and
    // IncreaseFallingHole.
    bool isWin = false;
    // Game-clock seconds of the last shot, and of the last shot that made a group explode;
    // OnCannonShoot and GiveCompliment write them, and the combo breaks when a shot passes
    // without an explosion.
    float lastShootTime = -1.0f;
    float lastSuccessShootTime = -2.0f;
    // Playing until OnComplete ends the level.
    Status status = Status::Playing;
    // The level definition, shared with the chain controllers; Awake.
    std::shared_ptr<const Attacks> attacks;
    // Paths emptied so far; a win when it reaches numPaths. OnCompletePath.
    int numCompletePaths = 0;
    // Marbles that reached a hole; MAX_FALLEN lose the level. IncreaseFallingHole.
    int numBallFallHoles = 0;
    // Explosions in a row, shot after shot (the combo); GiveCompliment counts, a shot
    // without an explosion and BreakContinuousExplode reset it.
    int numContinuousExplode = 0;
    // Items dropped so far, and the game-clock second of the last drop; SpawnRandomItem.
    int numItems = 0;
    float lastItemTime = 0.0f;
    // The level number being played (1..50); Awake, from the progress.
    int level = 1;
    // Stars reached at a win; OnComplete.
    int numStars = 0;
    float completeTime = 0.0f;  // game-clock seconds; a win is announced no earlier
    // The revive offer, hidden until the first loss of the attempt shows it; set by the
    // scene builder.
    Handle<Node> ReviveDialog;
    // 1: the revive offer of this attempt has not been shown yet; 2: it has (OnComplete).
    int revive_tag = 1;
    // Bonuses granted so far (each one a trail and a "+N" text), for dumps and tests;
    // GiveCompliment.
    int numBonuses = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Losing the focus or minimising (paused true) opens the pause dialog while the level
    // plays and no dialog shows, so the game never goes on by itself when the player comes
    // back.
    void OnApplicationPause(bool paused) override;

    // A chain controller that spawned all its waves lost its last marble at `from`, which
    // stood between waypoints `pathIndex` and `pathIndex` + 1: the bonus walk, then the
    // path counts as complete.
    void OnPathEmptied(SphereController& path, glm::vec3 from, int pathIndex) override;
    void OnCompletePath(int pathIndex);
    // Every path is emptied: the win is announced at completeTime.
    void ScheduleWin();
    void SetCompleteTime(float t);
    // A marble other than a pusher or tracer reached the end of its path.
    void IncreaseFallingHole();

    // What the chain reports (ChainListener); the level driver registers itself in Awake.
    // The cannon takes the level's aiming.
    void OnPathStarted(const Attacks& definition) override;
    // The aim of the scene's cannon.
    // The cannon drops colours that left the board, the score takes the points, then the
    // compliment and the item drop.
    void OnGroupExploded(const std::vector<Sphere*>& group, int points) override;
    void OnBoardColoursChanged(const ColourChange& change) override;
    void OnPusherRemoved(int points) override;
    // Counts towards the loss (IncreaseFallingHole).
    void OnMarbleFell(Sphere& marble) override;
    // The item's effect: it uses the shot up (Item::Collect).
    void OnShotTouchedItem(Sphere& shot, Node& item) override;
    void OnSound(ChainSound sound, float volume) override;
    void ShowDg();
    void OnComplete();
    // Every path has spawned all its waves and holds no marble to shoot at (none, or only
    // pushers, which roll out without counting): nothing is left to play. A lost level with
    // such a board cannot be revived, or the level would be won without play; only a new
    // attempt goes on.
    bool NothingLeftToPlay() const;

    // Combo bookkeeping of every shot of the cannon.
    void OnCannonShoot();
    // After every group explosion, with the exploded marbles in chain order.
    void GiveCompliment(const std::vector<Sphere*>& explodedBalls);
    // A bonus of `bonusScore` points that flies from `beginPosition` to the score.
    void GiveCompliment(glm::vec3 beginPosition, int bonusScore);
    void BreakContinuousExplode() { numContinuousExplode = 0; }

    // The player's pause, the same headless and in the window: while the level plays, the
    // pause dialog opens and the game's pause state (GameState::pauseGame()) holds the chains;
    // Resume closes the dialog and lets them roll on. The back key toggles between them.
    void Pause();
    void Resume();
    bool IsPaused() const;
    // The power-up drop after a group explosion: a large enough group may
    // drop an item where it exploded, within the level's chance, count and gap.
    void SpawnRandomItem(const std::vector<Sphere*>& explodedBalls);
};

// The points of the end-of-level walk along `waypoints` from `from` (on the segment that
// starts at waypoint `pathIndex`): the start itself, then every point `step` units further
// along the path, measured from the waypoint at the start of the segment that holds the
// previous point, until the path ends. Each step moves at least one waypoint on, so a
// segment of `step` or more cannot make the walk repeat itself.
std::vector<glm::vec3> BonusWalkPoints(std::span<const glm::vec3> waypoints, glm::vec3 from,
                                       int pathIndex, float step);

// The compliment for a group of `exploded` marbles that is the `combo`-th explosion in a
// row: the banner and its bonus points (0: none); none when neither earns one.
struct ComplimentAward {
    Compliment::Type type;
    int bonus;
};
std::optional<ComplimentAward> ComplimentFor(int exploded, int combo);

}  // namespace orbrail

// Declared here too for the callers that build the level scene through this header.
#include "level/level_scene.h"
