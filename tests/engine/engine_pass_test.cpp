// A behaviour pass (FixedUpdate, Update) that loads a scene at once from inside: the
// behaviours it destroys are skipped for the rest of the pass, and their memory outlives
// the pass (the run under ASan reads freed memory otherwise).
#include <gtest/gtest.h>

#include "support/engine_test.h"

namespace orbrail {
namespace {

struct Loader : Behaviour {
    bool load = false;
    void Update() override {
        if (load) Engine::Current().LoadSceneNow(1);
    }
};

struct Counter : Behaviour {
    int* updates = nullptr;
    void Update() override { ++*updates; }
};

using EnginePassTest = EngineTest;

TEST_F(EnginePassTest, ASceneLoadedInsideUpdateSkipsTheDestroyedRestOfThePass) {
    int oldUpdates = 0, newUpdates = 0;
    engine.RegisterScene(0, [&] {
        Node::Create("loader")->AddComponent<Loader>();
        Node::Create("old")->AddComponent<Counter>()->updates = &oldUpdates;
    });
    engine.RegisterScene(
        1, [&] { Node::Create("new")->AddComponent<Counter>()->updates = &newUpdates; });
    engine.LoadSceneNow(0);
    Frames(1);
    ASSERT_EQ(oldUpdates, 1);

    engine.FindObjectsOfType<Loader>().front()->load = true;
    Frames(1);
    EXPECT_EQ(oldUpdates, 1);                     // destroyed by the load before its turn
    EXPECT_EQ(newUpdates, 0);                     // made during the pass: first called next frame
    EXPECT_EQ(engine.pendingReleaseCount(), 0u);  // released at the frame's own flush
    Frames(1);
    EXPECT_EQ(newUpdates, 1);
    EXPECT_EQ(oldUpdates, 1);
}

}  // namespace
}  // namespace orbrail
