#pragma once

#include <cstdint>
#include <vector>

namespace orbrail {

// The record of the transient actions under way in a level. A bag with Normal at the
// bottom: an end removes the earliest entry of its own value wherever it stands.
// Each level scene holds one (in its ChainLevel); the static calls act on the current
// scene's, making it on a change when the scene has none, and read as an idle record
// (Normal only, no pause) where there is none. The level driver calls Init() before a
// level's first frame.
class GameState {
  public:
    enum class State : std::int32_t {
        Normal = 0,
        Flying = 1,
        Joining = 2,
        Reversing = 3,
        ReplacingPusher = 4,
        Backwarding = 5,
    };

    // The entries under way in the order they were entered; Normal first after Init().
    static const std::vector<State>& states();
    // True while a covering dialog (pause, shop, revive) is open; stops the chains.
    static bool pauseGame();
    static void SetPauseGame(bool paused);

    static void Init();

    static void BeginFlying();
    static void BeginJoining();
    static void BeginReversing();
    static void BeginReplacingPusher();
    static void BeginBackwarding();
    static void EndFlying();
    static void EndJoining();
    static void EndReversing();
    static void EndReplacingPusher();
    static void EndBackwarding();

    // Only Normal is present. Logs the count and the first entry; needs Init() first.
    static bool IsNormal();
    static bool IsJoining();
    static bool IsReversing();
    static bool IsReplacingPusher();
    static bool IsBackwarding();

    static const char* Name(State s);

  private:
    // The current scene's record, made on first use; the one read where there is none.
    static GameState& Current();
    static const GameState& Read();
    static void Begin(const char* line, State s);
    static void End(const char* line, State s);

    std::vector<State> states_ = {State::Normal};
    bool pauseGame_ = false;
};

}  // namespace orbrail
