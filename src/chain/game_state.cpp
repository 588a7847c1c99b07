/*
 * Records which transient actions are under way as a list in which the same state may stand
 * several times. Begin appends an entry and End takes one equal entry out, so each begin needs its
 * own end before IsNormal can hold again. Changes go through Current, which creates a level object
 * if the scene has none, while queries go through Read, which creates nothing and falls back to a
 * constant idle record.
 */
#include "chain/game_state.h"

#include <algorithm>
#include <string>

#include "chain/chain_level.h"
#include "platform/log.h"

namespace orbrail {

namespace {

// The record read outside a level scene; never written.
const GameState kIdleGameState;

// One entry at any position is enough, so with two Joining entries the answer stays true until
// both have ended.
bool StatesHave(GameState::State s) {
    const auto& v = GameState::states();
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

GameState& GameState::Current() {
    return ChainLevel::Current().gameState;
}

const GameState& GameState::Read() {
    const ChainLevel* level = ChainLevel::Find();
    // Both branches are const lvalues, so this returns a reference without a copy; the idle record
    // has static storage and outlives the call.
    return level != nullptr ? level->gameState : kIdleGameState;
}

// The reference is to the live list: a Begin or End during iteration can invalidate the caller's
// iterators.
const std::vector<GameState::State>& GameState::states() {
    return Read().states_;
}

bool GameState::pauseGame() {
    return Read().pauseGame_;
}

void GameState::SetPauseGame(bool paused) {
    Current().pauseGame_ = paused;
}

void GameState::Begin(const char* line, State s) {
    Debug::Trace(line);
    // Duplicates are kept, because two overlapping flights must each be ended.
    Current().states_.push_back(s);
}

void GameState::End(const char* line, State s) {
    Debug::Trace(line);
    auto& v = Current().states_;
    const auto it = std::find(v.begin(), v.end(), s);
    // An end without a matching entry changes nothing; ending Flying in {Normal, Flying, Joining,
    // Flying} leaves {Normal, Joining, Flying}.
    if (it != v.end()) v.erase(it);
}

void GameState::Init() {
    // Drops whatever entries were left over but does not touch the pause flag.
    Current().states_ = {State::Normal};
}

void GameState::BeginFlying() {
    Begin("BeginFlying", State::Flying);
}
void GameState::BeginJoining() {
    Begin("BeginJoining", State::Joining);
}
void GameState::BeginReversing() {
    Begin("BeginReversing", State::Reversing);
}
void GameState::BeginReplacingPusher() {
    Begin("BeginReplacingPusher", State::ReplacingPusher);
}
void GameState::BeginBackwarding() {
    Begin("BeginBackwarding", State::Backwarding);
}
void GameState::EndFlying() {
    End("EndFlying", State::Flying);
}
void GameState::EndJoining() {
    End("EndJoining", State::Joining);
}
void GameState::EndReversing() {
    End("EndReversing", State::Reversing);
}
void GameState::EndReplacingPusher() {
    End("EndReplacingPusher", State::ReplacingPusher);
}
void GameState::EndBackwarding() {
    End("EndBackwarding", State::Backwarding);
}

bool GameState::IsNormal() {
    const auto& v = states();
    const std::size_t count = v.size();
    const bool countOne = count == 1;
    // The count is tested first because front() on an empty list is undefined.
    const bool zeroNormal = count > 0 && v.front() == State::Normal;
    Debug::Trace(std::string("statesCountOne: ") + (countOne ? "True" : "False") +
                 ", stateZeroNormal: " + (zeroNormal ? "True" : "False") +
                 ", states.Count= " + std::to_string(count));
    return countOne && zeroNormal;
}

bool GameState::IsJoining() {
    return StatesHave(State::Joining);
}
bool GameState::IsReversing() {
    return StatesHave(State::Reversing);
}
bool GameState::IsReplacingPusher() {
    return StatesHave(State::ReplacingPusher);
}
bool GameState::IsBackwarding() {
    return StatesHave(State::Backwarding);
}

const char* GameState::Name(State s) {
    switch (s) {
        case State::Normal:
            return "Normal";
        case State::Flying:
            return "Flying";
        case State::Joining:
            return "Joining";
        case State::Reversing:
            return "Reversing";
        case State::ReplacingPusher:
            return "ReplacingPusher";
        case State::Backwarding:
            return "Backwarding";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

}  // namespace orbrail
