// The chain on its own, without the level driver: a recording listener stands where the
// level would, and the tests check what the chain told it and in what order.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "chain/attacks.h"
#include "chain/chain_level.h"
#include "chain/chain_listener.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/random.h"
#include "support/chain_scene.h"

namespace orbrail::testing_chain {
namespace {

using T = Sphere::Type;

// Writes down every call of the chain, one line each ("sound Hit", "group 3 156" ...).
class RecordingListener : public Behaviour, public ChainListener {
  public:
    std::vector<std::string> told;

    void Awake() override {
        ChainLevel& chain = ChainLevel::Current();
        chain.SetListener(this, this);
        chain.ResetShared();
        GameState::Init();
    }

    void OnPathStarted(const Attacks& /*level*/) override { told.push_back("started"); }
    void OnGroupExploded(const std::vector<Sphere*>& group, int points) override {
        told.push_back("group " + std::to_string(group.size()) + " " + std::to_string(points));
    }
    void OnPusherRemoved(int points) override { told.push_back("pusher " + std::to_string(points)); }
    void OnMarbleFell(Sphere& /*marble*/) override { told.push_back("fell"); }
    void OnPathEmptied(SphereController& path, glm::vec3 /*from*/, int /*pathIndex*/) override {
        told.push_back("emptied " + std::to_string(path.index));
    }
    void OnShotTouchedItem(Sphere& /*shot*/, Node& /*item*/) override { told.push_back("item"); }
    void OnSound(ChainSound sound, float /*volume*/) override {
        static const char* const kNames[] = {"Hit",         "Match",    "Explosion", "ChangeColor",
                                             "FireBall",    "Pause",    "MoveBack"};
        told.push_back(std::string("sound ") + kNames[static_cast<int>(sound)]);
    }

    int Count(const std::string& line) const {
        return static_cast<int>(std::count(told.begin(), told.end(), line));
    }
};

// A scene of the chain alone on its own engine: the shared chain state, the marble registry,
// the recording listener and one chain controller.
class ChainAloneTest : public ::testing::Test {
  protected:
    void Play(const Attacks& level, bool spawn = true) {
        Random::Seed(1);
        RegisterMarbleTemplates();
        RegisterPathSetTemplate(level.pathSet);
        auto shared = std::make_shared<const Attacks>(level);
        engine_.RegisterScene(7, [shared] {
            Node::Create("ChainLevel")->AddComponent<ChainLevel>()->attacks = shared;
            Node::Create("MonoUtils")->AddComponent<MonoUtils>();
            Node::Create("Listener")->AddComponent<RecordingListener>();
            Node::Create("Path0")->AddComponent<SphereController>()->index = 0;
        });
        engine_.LoadSceneNow(7);
        engine_.Run(1);
        listener_ = engine_.FindObjectsOfType<RecordingListener>().front();
        if (!spawn) path().StopAllRoutines();
    }

    SphereController& path() { return *ChainLevel::Current().paths.front().get(); }
    const std::vector<std::string>& told() const { return listener_->told; }

    Engine engine_;
    RecordingListener* listener_ = nullptr;
};

TEST_F(ChainAloneTest, AWaveNobodyShootsAtFallsIntoTheHoleAndEmptiesThePath) {
    Play(Level({Listed("1 2 3 4")}, 4.0f));
    engine_.Run(60 * 20);
    EXPECT_EQ(told().front(), "started");
    EXPECT_EQ(listener_->Count("fell"), 4) << "the pusher and the tracer are not counted";
    EXPECT_EQ(listener_->Count("emptied 0"), 1);
    EXPECT_EQ(told().back(), "emptied 0") << "the path empties after its last marble fell";
    EXPECT_EQ(listener_->Count("group 3 156"), 0);
}

TEST_F(ChainAloneTest, AShotThatMakesThreeIsHeardAndExplodesForItsScore) {
    Play(Level({}), false);
    std::vector<Sphere*> seg;
    for (T kind : {T::Sphere2, T::Sphere1, T::Sphere1, T::Sphere3}) {
        Sphere* s = path().Spawn(seg.empty(), kind);
        s->pathIndex = 0;
        s->SetPosition({1.0f - Sphere::SPACING * static_cast<float>(seg.size()), 0.0f, 0.0f});
        seg.push_back(s);
    }
    engine_.Run(1);
    seg.front()->tweeningTo.reset();
    seg.front()->SetSpeedAtOnce(0.0f);
    const glm::vec3 at = seg[1]->position();
    Sphere* shot = SphereController::Spawn(T::Sphere1);
    shot->SetPosition({at.x, at.y + 1.5f, 0.0f});
    shot->flyingDirection = {0.0f, -1.0f, 0.0f};
    shot->Fly();
    engine_.Run(120);

    const auto hit = std::find(told().begin(), told().end(), "sound Hit");
    const auto group = std::find(told().begin(), told().end(), "group 3 156");
    const auto match = std::find(told().begin(), told().end(), "sound Match");
    ASSERT_NE(hit, told().end());
    ASSERT_NE(group, told().end());
    ASSERT_NE(match, told().end());
    EXPECT_LT(hit, group) << "the shot joins before the group explodes";
    EXPECT_LT(group, match) << "the match sound follows the explosion it belongs to";
    EXPECT_EQ(listener_->Count("fell"), 0);
}

TEST_F(ChainAloneTest, WithoutAListenerTheChainPlaysOnAndNothingHears) {
    Play(Level({Listed("1 2")}, 4.0f));
    ChainLevel::Current().SetListener(nullptr, nullptr);
    engine_.Run(60 * 10);
    EXPECT_EQ(told(), std::vector<std::string>{"started"});
    EXPECT_TRUE(path().spheres.empty());
}

}  // namespace
}  // namespace orbrail::testing_chain
