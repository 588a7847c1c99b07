#pragma once

#include <cstdint>
#include <vector>

namespace orbrail {

// The game-wide record of the transient actions under way in a level. A bag with Normal at
// the bottom: an end removes the earliest entry of its own value wherever it stands.
// One instance for the process; the level driver calls Init() before a level's first frame.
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
    static std::vector<State> states;
    // True while a covering dialog (pause, shop, revive) is open; stops the chains.
    static bool pauseGame;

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
};

}  // namespace orbrail
