#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "chain/const.h"
#include "chain/game_state.h"
#include "support/chain_scene.h"

namespace orbrail::testing_chain {
namespace {

constexpr float kLevelSpeed = 0.5f;

// One wave rolling at the level speed on a long straight path, past its entry slow-down.
class ChainEffectsTest : public ChainTest {
  protected:
    void StartRolling(std::vector<Attack> waves = {Listed("1 2 3")}) {
        Play(Level(std::move(waves), kLevelSpeed, {Straight(-4, 40)}));
        ASSERT_TRUE(RunUntil([&] { return path().spheres.size() == 4; }, 10.0f));
        ASSERT_TRUE(RunUntil([&] { return !Marbles()[0]->tweeningTo; }, 10.0f));
        ASSERT_FLOAT_EQ(Marbles()[0]->speed, kLevelSpeed);
    }
    Sphere& head() { return *Marbles()[0]; }
};

// Heads and followers turn about the axis across the path, 160 degrees per unit they
// travel; with the roll hidden they keep their rotation and travel just the same.
TEST_F(ChainEffectsTest, MarblesRollAcrossThePathByTheDistanceTheyTravel) {
    const auto roll = [&](bool shown) {
        StartRolling();
        Sphere::ShowRolls(session_->engine(), shown);
        std::vector<glm::quat> before;
        std::vector<glm::vec3> from;
        for (Sphere* m : Marbles()) {
            before.push_back(m->node()->rotation());
            from.push_back(m->position());
        }
        Frames(45);
        std::vector<glm::vec3> positions;
        const auto marbles = Marbles();
        for (std::size_t i = 0; i < marbles.size(); ++i) {
            const Sphere& m = *marbles[i];
            positions.push_back(m.position());
            const glm::quat now = m.node()->rotation();
            if (!shown) {
                EXPECT_EQ(now, before[i]) << "marble " << i;
            } else if (m.type != Sphere::Type::Pusher) {
                const float travelled = m.position().x - from[i].x;  // the path runs along +x
                EXPECT_GT(travelled, 0.3f);
                const glm::quat expected =
                    glm::angleAxis(glm::radians(-160.0f * travelled), glm::vec3(0, 1, 0));
                EXPECT_NEAR(std::abs(glm::dot(now * glm::inverse(before[i]), expected)), 1.0f,
                            1e-5f)
                    << "marble " << i;
            }
        }
        return positions;
    };
    const auto shown = roll(true);
    EXPECT_EQ(shown, roll(false));
}

TEST_F(ChainEffectsTest, PauseHoldsTheChainFiveSecondsFromTheFirstPause) {
    StartRolling();
    const float start = Time::time();
    SphereController::Pause();
    EXPECT_TRUE(ChainLevel::Current().isPausing);
    EXPECT_FLOAT_EQ(ChainLevel::Current().endPausedTime, start + Const::PAUSE_TIME);
    Frames(1);
    const glm::vec3 held = head().position();
    Frames(120);
    EXPECT_EQ(head().position(), held);

    // A second pause moves the end on, but the first one's task still clears the flag.
    SphereController::Pause();
    EXPECT_FLOAT_EQ(ChainLevel::Current().endPausedTime, Time::time() + Const::PAUSE_TIME);
    while (Time::time() < start + Const::PAUSE_TIME - 0.05f)
        Frames(1);
    EXPECT_TRUE(ChainLevel::Current().isPausing);
    EXPECT_EQ(head().position(), held);
    Frames(6);
    EXPECT_FALSE(ChainLevel::Current().isPausing);
    Frames(30);
    EXPECT_GT(glm::length(head().position() - held), 0.2f);
    // The second pause's own task clears the flag again; nothing is left on afterwards.
    Frames(3 * 60);
    EXPECT_FALSE(ChainLevel::Current().isPausing);
}

TEST_F(ChainEffectsTest, PauseSparesAnEnteringWaveAndHoldsTheNextOne) {
    Play(Level({Listed("1 2"), Listed("3 4", 2.0f)}, kLevelSpeed, {Straight(-4, 40)}));
    ASSERT_TRUE(RunUntil([&] { return !path().spheres.empty(); }, 10.0f));
    Frames(30);
    ASSERT_GT(head().speed, kLevelSpeed + 0.5f);  // still slowing down from 4.0
    SphereController::Pause();
    const float end = ChainLevel::Current().endPausedTime;
    const glm::vec3 before = head().position();
    Frames(30);
    EXPECT_GT(glm::length(head().position() - before), 0.5f);
    // The second wave, due 2 s after the first, waits for the end of the pause.
    const std::size_t firstWave = 3;  // two marbles and a pusher
    ASSERT_TRUE(RunUntil([&] { return path().spheres.size() > firstWave; }, 10.0f));
    EXPECT_GE(Time::time(), end);
}

TEST_F(ChainEffectsTest, BackwardRollsHeadsBackAndReturnsThemToTheirMotion) {
    StartRolling();
    const glm::vec3 before = head().position();
    SphereController::Backward(Const::BACKWARD_TIME);
    EXPECT_TRUE(GameState::IsBackwarding());
    Frames(1);
    EXPECT_TRUE(head().isBackwarding());
    EXPECT_FLOAT_EQ(head().speed, Sphere::BACKWARD_SPEED);
    EXPECT_EQ(head().direction(), -1);
    EXPECT_EQ(Marbles()[1]->direction(), -1);
    RunUntil([] { return !GameState::IsBackwarding(); }, 2.0f);
    EXPECT_FALSE(GameState::IsBackwarding());
    EXPECT_FALSE(head().isBackwarding());
    EXPECT_FLOAT_EQ(head().speed, kLevelSpeed);
    EXPECT_EQ(head().direction(), 1);
    // It went back about 1.3 s × 2.5, less the level-speed frame before it began.
    EXPECT_NEAR(before.x - head().position().x, Const::BACKWARD_TIME * Sphere::BACKWARD_SPEED,
                0.1f);
    Frames(1);
    EXPECT_EQ(Marbles()[1]->direction(), 1);

    // A stopped segment rolls back as well, and stands still again afterwards.
    path().Stop(*Marbles().back());
    ASSERT_FLOAT_EQ(head().speed, 0.0f);
    SphereController::Backward(1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(head().speed, Sphere::BACKWARD_SPEED);
    EXPECT_EQ(head().direction(), -1);
    RunUntil([] { return !GameState::IsBackwarding(); }, 2.0f);
    EXPECT_FLOAT_EQ(head().speed, 0.0f);
    EXPECT_EQ(head().direction(), 1);
    const glm::vec3 stopped = head().position();
    Frames(30);
    EXPECT_EQ(head().position(), stopped);
}

TEST_F(ChainEffectsTest, APartSplitOffWhileRollingBackGoesOnWithTheBackwardMotion) {
    // Marbles 0..2 and the pusher roll back; `count` marbles from `from` explode as one group
    // (each is marked Exploding before the first goes), or with none a shot's push cuts the
    // chain behind marble `from`. The part behind has a head of its own, which must return
    // to the level speed when the effect ends (the cut-off part, touching the part ahead
    // with no push to part them here, joins it again and goes on with it).
    const struct {
        const char* name;
        std::size_t from, count;
    } cases[] = {{"the head goes", 0, 1},
                 {"a group with the head goes", 0, 2},
                 {"a marble behind the head goes", 1, 1},
                 {"a push cuts the chain", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRolling();
        SphereController::Backward(Const::BACKWARD_TIME);
        Frames(10);
        const std::vector<Sphere*> marbles = Marbles();
        Sphere* next = marbles[c.from + std::max<std::size_t>(c.count, 1)];
        for (std::size_t i = c.from; i < c.from + c.count; ++i)
            marbles[i]->status = Sphere::Status::Exploding;
        for (std::size_t i = c.from; i < c.from + c.count; ++i)
            marbles[i]->Explode();
        if (c.count == 0) marbles[c.from]->OnCut();
        ASSERT_TRUE(next->isHeader());
        Frames(1);
        EXPECT_EQ(next->direction(), -1);
        EXPECT_TRUE(next->isBackwarding());
        RunUntil([] { return !GameState::IsBackwarding(); }, 2.0f);
        Frames(1);  // a part that caught up with the one ahead copies it on the next frame
        EXPECT_EQ(next->direction(), 1);
        EXPECT_FLOAT_EQ(next->speed, kLevelSpeed);
    }
}

TEST_F(ChainEffectsTest, SmokeShowsWhileTheFrontMarbleIsNearTheHole) {
    // Long enough for the entry slow-down to end before the front marble nears the hole.
    Play(Level({Listed("1 2 3 4 5 1 2")}, 1.0f, {Straight(-4, 14)}));
    const auto smoke = [&] { return static_cast<bool>(path().smokeHole); };
    const auto near = [&] {
        return !path().spheres.empty() && Marbles()[0]->GetDistanceToEnd() < 2.5f;
    };
    bool early = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            early = early || smoke();
            return near();
        },
        20.0f));
    EXPECT_FALSE(early);
    // Checked every 0.3 s: it comes at the first check after the front marble got near.
    const float nearSince = Time::time();
    ASSERT_TRUE(RunUntil(smoke, 1.0f));
    EXPECT_LE(Time::time() - nearSince, 0.3f + 1e-3f);
    const glm::vec3 at = path().smokeHole->position();
    EXPECT_EQ(at, path().waypoints().back() - glm::vec3(0.0f, 0.0f, 0.4f));
    // Rolled back out of reach, the smoke goes.
    SphereController::Backward(2.0f);
    ASSERT_TRUE(RunUntil([&] { return !smoke(); }, 2.5f));
    EXPECT_GE(Marbles()[0]->GetDistanceToEnd(), 2.5f);
}

}  // namespace
}  // namespace orbrail::testing_chain
