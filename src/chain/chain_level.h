#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chain/attacks.h"
#include "chain/chain_listener.h"
#include "chain/game_state.h"
#include "chain/sphere_kind.h"
#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

class SphereController;

// What the chain controllers of one level scene share: the level definition, the colour
// census and the colour generator's state, the pause effect's times, the play-state stack,
// the marbles' serial counter, the chain controllers and the level's listener. One per
// level scene (the scene builder makes it before the level driver; chain code outside a
// level scene makes one on first use), reached through `instance`, which reads null once
// the scene is gone. Two engines each have their own, so two levels run side by side.
class ChainLevel : public Behaviour {
  public:
    // The scene's object while it exists; set by Awake.
    static inline Instance<ChainLevel> instance;

    // The level definition; set by the scene builder (or the level driver, which loads the
    // current level's file when none was given).
    std::shared_ptr<const Attacks> attacks;
    // The colour census: how many marbles of each normal colour are on the board (hidden
    // ones by the colour behind them); kept by CountIn, CountOut and ClearCensus, which
    // tell the listener when its set of colours changes.
    std::vector<SphereType> currentTypes;
    // The colour generator's state: the last colour drawn and how many times in a row it
    // came; written by SphereController::GetNormalRandom and each random wave.
    int lastSphere = 0;
    int sameSpheres = 0;
    // Game-clock seconds at which the wave now waiting began its delay; spawn routines.
    float beginDelayTime = 0.0f;
    // The pause effect is on, and the game-clock second it ends; SphereController::Pause.
    bool isPausing = false;
    float endPausedTime = 0.0f;
    // The play-state stack of the level (GameState's static calls act on it).
    GameState gameState;
    // The chain controllers by path index; each registers itself in its Awake.
    std::vector<Handle<SphereController>> paths;

    void Awake() override { instance = this; }

    // The scene's object, or null when the scene has none.
    static ChainLevel* Find() { return instance.get(); }
    // The scene's object, made in the current scene when it has none yet.
    static ChainLevel& Current();

    // Clears the census, the colour memory and the pause effect for a new level.
    void ResetShared();

    // The census's colours, bits by marble kind (1 << Sphere1 ...).
    unsigned BoardColours() const;
    // Counts a marble of normal colour `t` into the census, or out of it; a change of the
    // set of colours is told to the listener at once (outside a match).
    void CountIn(SphereKind t);
    void CountOut(SphereKind t);
    // Empties the census (a new path set), telling the listener when it had colours.
    void ClearCensus();
    // A match's marbles leave the census between BeginMatch and EndMatch; EndMatch tells
    // the listener once what the match changed, with afterMatch set, even when no colour
    // left. Matches do not nest.
    void BeginMatch();
    void EndMatch();

    // The next marble serial of this level, from 1.
    std::uint64_t NextSerial() { return ++lastSerial_; }

    // The listener the chain reports to, registered by its owner (the level driver), which
    // must outlive the registration or clear it; null when none is.
    void SetListener(Behaviour* owner, ChainListener* listener);
    ChainListener* listener() const;

    // The scene's cannon, registered by the cannon itself, which must outlive the
    // registration or clear it; null when none is.
    void SetCannon(Behaviour* owner, const CannonAim* cannon);
    const CannonAim* cannon() const { return cannonOwner_ ? cannon_ : nullptr; }

    // Tells the current level scene's listener that `sound` is due; nothing hears it when
    // the scene has no level or no listener.
    static void PlaySound(ChainSound sound, float volume);

  private:
    // Tells the listener of the census's colours when they differ from `before`; during
    // a match only keeps what left.
    void TellColours(unsigned before);

    std::uint64_t lastSerial_ = 0;
    bool inMatch_ = false;
    unsigned matchGone_ = 0;  // the colours the match under way took off the board
    // The listener and the object that registered it: the listener counts only while its
    // owner lives.
    Handle<Behaviour> listenerOwner_;
    ChainListener* listener_ = nullptr;
    // The cannon and the object that registered it, counted the same way.
    Handle<Behaviour> cannonOwner_;
    const CannonAim* cannon_ = nullptr;
};

}  // namespace orbrail
