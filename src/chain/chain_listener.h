#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

namespace orbrail {

struct Attacks;
class Node;
class Sphere;
class SphereController;

// The sound effects of the chain's own events. The chain plays no sound itself: it tells its
// listener, which plays them on the game's effects player.
enum class ChainSound {
    Hit,          // a shot joined the chain
    Match,        // a group of equal colours exploded
    Explosion,    // a bomb went off (a fired one, or one of the rain)
    ChangeColor,  // a colour shot turned the marbles around it
    FireBall,     // a bomb of the rain was dropped
    Pause,        // the pause effect began
    MoveBack,     // the roll-back effect began
};

// A change of the normal colours on the board: the colour census, hidden marbles counted by
// the colour behind them. Colours are bits by marble kind (1 << Sphere1 ... 1 << Sphere5).
struct ColourChange {
    unsigned gone = 0;     // the colours that left the board since the last change told
    unsigned onBoard = 0;  // the colours on the board now (none between waves)
    // Told once after a group exploded, when its marbles have left the census: `gone` are
    // the colours the match took off the board, often none (the set stayed the same).
    bool afterMatch = false;
};

// The cannon as the chain's marbles see it: the unit direction it aims in, which the marbles
// waiting in it and flying from it roll with. The level's cannon implements it and registers
// itself on the scene's ChainLevel.
class CannonAim {
  public:
    virtual ~CannonAim() = default;
    virtual glm::vec3 AimDirection() const = 0;
};

// What the chain tells the level it plays in. The level driver implements it and registers
// it on the scene's ChainLevel; without one the chain plays on its own and nothing hears.
// Every call is made synchronously, in the middle of the chain's own step, in the order
// the chain's rules reach it.
class ChainListener {
  public:
    virtual ~ChainListener() = default;

    // A path's controller starts playing the level definition `level`.
    virtual void OnPathStarted(const Attacks& level) = 0;
    // A group of marbles (in chain order) exploded, worth `points`; the marbles are still
    // readable, marked Exploding. What the match did to the board's colours was told just
    // before, by OnBoardColoursChanged.
    virtual void OnGroupExploded(const std::vector<Sphere*>& group, int points) = 0;
    // A pusher with nothing left to push was removed, worth `points`.
    virtual void OnPusherRemoved(int points) = 0;
    // A marble other than a pusher or the tracer fell into the hole.
    virtual void OnMarbleFell(Sphere& marble) = 0;
    // `path`, with all its waves spawned, lost its last marble at `from`, which stood
    // between waypoints `pathIndex` and `pathIndex` + 1.
    virtual void OnPathEmptied(SphereController& path, glm::vec3 from, int pathIndex) = 0;
    // A flying shot touched the node `item` (tagged "Item"); the item may use the shot up,
    // which then is no longer flying.
    virtual void OnShotTouchedItem(Sphere& shot, Node& item) = 0;
    // A sound effect of the chain, at `volume` in [0, 1].
    virtual void OnSound(ChainSound sound, float volume) = 0;
    // The board's colours changed (see ColourChange); told as the marble that changes the
    // set joins or leaves the census, and once after each match, before OnGroupExploded.
    virtual void OnBoardColoursChanged(const ColourChange& change) = 0;
};

}  // namespace orbrail
