#include "chain/game_state.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace orbrail {

std::vector<GameState::State> GameState::states = {GameState::State::Normal};
bool GameState::pauseGame = false;

namespace {

void Begin(const char* line, GameState::State s) {
    Debug::Log(line);
    GameState::states.push_back(s);
}

void End(const char* line, GameState::State s) {
    Debug::Log(line);
    auto& v = GameState::states;
    const auto it = std::find(v.begin(), v.end(), s);
    if (it != v.end()) v.erase(it);
}

bool Has(GameState::State s) {
    return std::find(GameState::states.begin(), GameState::states.end(), s) !=
           GameState::states.end();
}

}  // namespace

void GameState::Init() {
    states = {State::Normal};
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
    const std::size_t count = states.size();
    const bool countOne = count == 1;
    const bool zeroNormal = count > 0 && states.front() == State::Normal;
    Debug::Log(std::string("statesCountOne: ") + (countOne ? "True" : "False") +
               ", stateZeroNormal: " + (zeroNormal ? "True" : "False") +
               ", states.Count= " + std::to_string(count));
    return countOne && zeroNormal;
}

bool GameState::IsJoining() {
    return Has(State::Joining);
}
bool GameState::IsReversing() {
    return Has(State::Reversing);
}
bool GameState::IsReplacingPusher() {
    return Has(State::ReplacingPusher);
}
bool GameState::IsBackwarding() {
    return Has(State::Backwarding);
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
    return "?";
}

}  // namespace orbrail
