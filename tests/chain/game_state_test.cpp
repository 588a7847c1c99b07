#include <gtest/gtest.h>

#include "chain/game_state.h"
#include "platform/log.h"

namespace orbrail {
namespace {

using S = GameState::State;

TEST(GameState, BeginAndEndKeepTheBag) {
    GameState::Init();
    EXPECT_TRUE(GameState::IsNormal());
    GameState::BeginFlying();
    EXPECT_FALSE(GameState::IsNormal());
    GameState::EndFlying();
    EXPECT_TRUE(GameState::IsNormal());

    GameState::BeginJoining();
    GameState::BeginJoining();
    GameState::EndJoining();
    EXPECT_TRUE(GameState::IsJoining());
    EXPECT_FALSE(GameState::IsNormal());

    GameState::Init();
    GameState::EndReversing();  // not present: nothing changes
    EXPECT_EQ(GameState::states, std::vector<S>{S::Normal});

    GameState::BeginFlying();
    GameState::BeginJoining();
    GameState::EndFlying();  // removed from the middle
    EXPECT_EQ(GameState::states, (std::vector<S>{S::Normal, S::Joining}));
    EXPECT_FALSE(GameState::IsReversing());
    GameState::BeginBackwarding();
    GameState::BeginReplacingPusher();
    EXPECT_TRUE(GameState::IsBackwarding());
    EXPECT_TRUE(GameState::IsReplacingPusher());
}

TEST(GameState, LogsEachTransitionAndTheNormalCheck) {
    GameState::Init();
    Debug::Capture log;
    GameState::BeginReversing();
    GameState::EndReversing();
    GameState::EndBackwarding();
    GameState::IsNormal();
    GameState::BeginReplacingPusher();
    GameState::IsNormal();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "BeginReversing", "EndReversing", "EndBackwarding",
                               "statesCountOne: True, stateZeroNormal: True, states.Count= 1",
                               "BeginReplacingPusher",
                               "statesCountOne: False, stateZeroNormal: True, states.Count= 2"}));
}

}  // namespace
}  // namespace orbrail
