#include <gtest/gtest.h>

#include "chain/game_state.h"
#include "play/play_check.h"
#include "support/chain_scene.h"

namespace orbrail {
namespace {

using testing_chain::Level;
using testing_chain::Listed;
using testing_chain::Straight;

class PlayCheckTest : public testing_chain::ChainTest {
  protected:
    // A chain of eight on a straight path, held still once it is in (so the level lasts),
    // with the watch after each frame.
    void SetUp() override {
        Play(Level({Listed("1 2 3 4 5 1 2 3")}, 0.05f, {Straight(-4, 4)}));
        ASSERT_TRUE(RunUntil([this] { return Marbles().size() == 9; }, 20.0f));
        Seconds(1.0f);
        for (Sphere* s : Marbles()) {
            s->tweeningTo.reset();
            s->SetSpeedAtOnce(0.0f);
        }
        Seconds(2.0f);
        ASSERT_TRUE(check.faults().empty());
    }
    void Seconds(float s) {
        for (int f = 0; f < static_cast<int>(s * 60.0f); ++f) {
            Frames(1);
            check.AfterFrame();
        }
    }
    PlayCheck check;
};

TEST_F(PlayCheckTest, AHealthyChainShowsNothing) {
    Seconds(5.0f);
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

TEST_F(PlayCheckTest, AStateHeldOverTenSecondsIsReportedOnce) {
    GameState::BeginReversing();
    Seconds(9.5f);

    EXPECT_TRUE(check.faults().empty());
    Seconds(1.0f);
    ASSERT_EQ(check.faults().size(), 1u);
    EXPECT_NE(check.faults()[0].find("Reversing held"), std::string::npos) << check.faults()[0];
}

TEST_F(PlayCheckTest, ABackwardSpeedAndATornChainAreReported) {
    Sphere* head = Marbles().front();
    head->speed = -3.4f;
    Frames(1);
    check.AfterFrame();
    ASSERT_EQ(check.faults().size(), 1u);
    EXPECT_NE(check.faults()[0].find("negative speed"), std::string::npos) << check.faults()[0];
    head->speed = 0.0f;

    // A follower 0.3 off its place: a single frame passes, a second is a fault.
    Sphere* follower = Marbles()[1];
    const auto tear = [&] {
        Frames(1);
        follower->SetPosition(follower->position() + glm::vec3(0.3f, 0.0f, 0.0f));
        check.AfterFrame();
    };
    tear();
    EXPECT_EQ(check.faults().size(), 1u) << "one frame off is allowed";
    tear();  // both links of the moved marble are off now
    ASSERT_EQ(check.faults().size(), 3u);
    EXPECT_NE(check.faults()[1].find("linked"), std::string::npos) << check.faults()[1];
}

TEST_F(PlayCheckTest, ARollTowardsTheEntranceWithoutARollBackOrBackwardEffectIsReported) {
    Sphere* head = Marbles().front();
    head->SetDirection(-1);
    head->SetSpeedAtOnce(0.2f);
    // A roll-back or the backward effect explains it however long it lasts.
    GameState::BeginReversing();
    Seconds(1.5f);
    GameState::EndReversing();
    GameState::BeginBackwarding();
    Seconds(1.5f);
    GameState::EndBackwarding();
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
    // Without either it is reported once, after a second.
    Seconds(0.9f);
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
    Seconds(2.0f);
    ASSERT_EQ(check.faults().size(), 1u);
    EXPECT_NE(check.faults()[0].find("rolls towards the entrance"), std::string::npos)
        << check.faults()[0];
}

}  // namespace
}  // namespace orbrail
