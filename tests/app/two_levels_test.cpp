#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string>
#include <thread>

#include "app/headless_runner.h"
#include "bot/autoplay.h"
#include "chain/attacks.h"
#include "chain/chain_level.h"
#include "engine/engine.h"
#include "level/level_session.h"
#include "platform/game_run.h"
#include "platform/prefs_store.h"
#include "play/snapshot.h"
#include "progress/c_player_prefs.h"

namespace orbrail {
namespace {

constexpr int kTwoLevelsFrames = 60 * 25;

// One bot play of a level on its own engine.
class BotPlay {
  public:
    BotPlay(const Attacks& level, std::uint64_t seed) : session_(level, seed), bot_(seed) {}
    void Frame() {
        {
            Engine::Scope scope(session_.engine());
            bot_.BeforeFrame();
        }
        session_.Run(1);
    }
    std::string Hash() {
        Engine::Scope scope(session_.engine());
        return StateHash(StateText(Snapshot(kTwoLevelsFrames)));
    }
    int shots() const { return bot_.shots(); }

  private:
    LevelSession session_;
    Autoplay bot_;
};

// Each level plays on its engine's own saved game, in memory. Returns the hash of the
// last frame and the shots the bot fired.
std::pair<std::string, int> Play(const Attacks& level, std::uint64_t seed) {
    BotPlay play(level, seed);
    for (int f = 0; f < kTwoLevelsFrames; ++f)
        play.Frame();
    return {play.Hash(), play.shots()};
}

std::string PlayAlone(const Attacks& level, std::uint64_t seed) {
    const auto [hash, shots] = Play(level, seed);
    EXPECT_GT(shots, 5) << "the bot plays";
    return hash;
}

// Each level scene holds what its chains share (ChainLevel) and each engine its clock,
// objects and draws, so two levels stepped in turn in one process end exactly where each
// ends when it runs alone.
TEST(TwoLevels, SteppedInTurnRunToTheHashesOfEachAlone) {
    const std::array<Attacks, 2> levels = {LoadLevel(12), LoadLevel(21)};
    const std::array<std::uint64_t, 2> seeds = {1, 2};
    const std::string alone0 = PlayAlone(levels[0], seeds[0]);
    const std::string alone1 = PlayAlone(levels[1], seeds[1]);
    ASSERT_NE(alone0, alone1);

    auto first = std::make_unique<BotPlay>(levels[0], seeds[0]);
    auto second = std::make_unique<BotPlay>(levels[1], seeds[1]);
    for (int f = 0; f < kTwoLevelsFrames; ++f) {
        first->Frame();
        second->Frame();
    }
    EXPECT_EQ(first->Hash(), alone0);
    EXPECT_EQ(second->Hash(), alone1);
    second.reset();
    first.reset();
}

// The same two plays at once on two threads, each engine current on its own and each thread a
// run of its own (the services the snapshot reads, such as the URL opener, are the run's).
TEST(TwoLevels, OnTwoThreadsRunToTheHashesOfEachAlone) {
    const std::array<Attacks, 2> levels = {LoadLevel(12), LoadLevel(21)};
    const std::array<std::uint64_t, 2> seeds = {1, 2};
    const std::array<std::string, 2> alone = {PlayAlone(levels[0], seeds[0]),
                                              PlayAlone(levels[1], seeds[1])};
    std::array<std::string, 2> together;
    const auto playInRun = [&](std::size_t i) {
        GameRun run;
        GameRun::Scope scope(run);
        together[i] = Play(levels[i], seeds[i]).first;
    };
    std::thread first(playInRun, 0);
    std::thread second(playInRun, 1);
    first.join();
    second.join();
    EXPECT_EQ(together, alone);
}

}  // namespace
}  // namespace orbrail
