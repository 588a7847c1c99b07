/*
 * Checks the list of running game states and the pause flag, both kept in a record that belongs to
 * the scene. Begin calls append a state, End calls take one out, and the game counts as normal
 * only while Normal stands alone. The tests follow the list through such calls, compare the log
 * lines they write, and then follow the record from its creation by the first change to its
 * removal with its node.
 */
#include <gtest/gtest.h>

#include "chain/chain_level.h"
#include "chain/game_state.h"
#include "engine/engine.h"
#include "platform/log.h"

namespace orbrail {
namespace {

using S = GameState::State;

// The record belongs to the scene; each test has an engine of its own.
class GameStateTest : public ::testing::Test {
  protected:
    Engine engine_;
};

TEST_F(GameStateTest, BeginAndEndKeepTheBag) {
    GameState::Init();
    EXPECT_TRUE(GameState::IsNormal());
    GameState::BeginFlying();
    EXPECT_FALSE(GameState::IsNormal());
    GameState::EndFlying();
    EXPECT_TRUE(GameState::IsNormal());

    // Duplicates are kept: two begins add two entries and one end removes one, so joining still
    // holds.
    GameState::BeginJoining();
    GameState::BeginJoining();
    GameState::EndJoining();
    EXPECT_TRUE(GameState::IsJoining());
    EXPECT_FALSE(GameState::IsNormal());

    // Init also drops the Joining entry left over from above, returning the list to Normal alone.
    GameState::Init();
    GameState::EndReversing();  // not present: nothing changes
    EXPECT_EQ(GameState::states(), std::vector<S>{S::Normal});

    GameState::BeginFlying();
    GameState::BeginJoining();
    GameState::EndFlying();  // removed from the middle
    // Removing Flying leaves the others in the order they were added.
    EXPECT_EQ(GameState::states(), (std::vector<S>{S::Normal, S::Joining}));
    EXPECT_FALSE(GameState::IsReversing());
    GameState::BeginBackwarding();
    GameState::BeginReplacingPusher();
    EXPECT_TRUE(GameState::IsBackwarding());
    EXPECT_TRUE(GameState::IsReplacingPusher());
}

TEST_F(GameStateTest, LogsEachTransitionAndTheNormalCheck) {
    GameState::Init();
    // Capturing starts after Init, so the expected lines begin with BeginReversing.
    Debug::Capture log;
    GameState::BeginReversing();
    GameState::EndReversing();
    GameState::EndBackwarding();
    GameState::IsNormal();
    GameState::BeginReplacingPusher();
    GameState::IsNormal();
    // EndBackwarding is logged although that state was not present. In the last line Normal is
    // still first, but the count of 2 makes the check fail.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "BeginReversing", "EndReversing", "EndBackwarding",
                               "statesCountOne: True, stateZeroNormal: True, states.Count= 1",
                               "BeginReplacingPusher",
                               "statesCountOne: False, stateZeroNormal: True, states.Count= 2"}));
}

TEST_F(GameStateTest, BelongsToTheSceneAndReadsIdleWithoutOne) {
    // No level scene: an idle record is read, and reading makes nothing.
    EXPECT_EQ(GameState::states(), std::vector<S>{S::Normal});
    EXPECT_FALSE(GameState::pauseGame());
    // This must come before the first Begin or Set call, since any change creates the record.
    EXPECT_EQ(ChainLevel::Find(), nullptr);

    GameState::BeginFlying();
    GameState::SetPauseGame(true);
    ChainLevel* first = ChainLevel::Find();
    ASSERT_NE(first, nullptr) << "a change makes the scene's record";
    EXPECT_EQ(GameState::states(), (std::vector<S>{S::Normal, S::Flying}));
    EXPECT_TRUE(GameState::pauseGame());

    // Once the scene's object is gone its record goes with it.
    Destroy(first->node());
    // A frame has to run after Destroy before the record is looked up again; the pointer in first
    // is not used past this point.
    engine_.Run(1);
    EXPECT_EQ(ChainLevel::Find(), nullptr);
    EXPECT_EQ(GameState::states(), std::vector<S>{S::Normal});
    EXPECT_FALSE(GameState::pauseGame());
}

}  // namespace
}  // namespace orbrail
