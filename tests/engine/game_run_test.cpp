// Which run an engine is attached to, which run a thread reaches, and that a run's parts are
// its own and go with it.
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/node.h"
#include "engine/text_renderer.h"
#include "platform/game_run.h"

namespace orbrail {
namespace {

// A part type used only here. The int shows whether a part starts out zeroed and whether two runs
// share it; the shared_ptr lets a test see from outside when the part is destroyed.
struct PartProbe {
    int value = 0;
    std::shared_ptr<int> held;
};

TEST(GameRun, AnEngineAttachesToTheOpenScopeElseTheCurrentEnginesRunElseItsOwn) {
    EXPECT_EQ(GameRun::CurrentOrNull(), nullptr);
    EXPECT_THROW(GameRun::Current(), std::logic_error);
    // Constructing a run does not make it current: `lone` below gets another run although this one
    // already exists. Only an open GameRun::Scope brings it into play.
    GameRun scoped;
    {
        Engine lone;
        Engine beside;  // made while `lone` is current: the same run
        EXPECT_EQ(&beside.gameRun(), &lone.gameRun());
        EXPECT_EQ(&GameRun::Current(), &lone.gameRun());
        {
            GameRun::Scope inRun(scoped);
            EXPECT_EQ(&GameRun::Current(), &scoped) << "an open scope wins over the engine";
            Engine inScope;
            EXPECT_EQ(&inScope.gameRun(), &scoped);
            {
                // Opening an engine scope inside the run scope does not change the answer, so the
                // order in which the two were opened does not matter.
                Engine::Scope back(lone);
                EXPECT_EQ(&GameRun::Current(), &scoped);
            }
        }
        EXPECT_EQ(&GameRun::Current(), &lone.gameRun()) << "the scope closed: the engine's";
        EXPECT_NE(&lone.gameRun(), &scoped);
    }
    EXPECT_EQ(GameRun::CurrentOrNull(), nullptr);
    Engine later;
    EXPECT_NE(&later.gameRun(), &scoped);
}

TEST(GameRun, APartIsTheRunsOwnAndGoesWithIt) {
    std::weak_ptr<int> held;
    {
        Engine first;
        PartProbe& probe = first.gameRun().part<PartProbe>();
        EXPECT_EQ(probe.value, 0) << "value-initialised";
        probe.value = 3;
        probe.held = std::make_shared<int>(1);
        // A weak_ptr adds no owner, so the part holds the only owning reference, and expiry after
        // the block proves that the part itself was destroyed.
        held = probe.held;
        EXPECT_EQ(GameRun::Current().part<PartProbe>().value, 3);
        first.gameRun().part<EngineHooks>().measureText = [](std::string_view, float) {
            return 42.0f;
        };
        auto* text = Node::Create("Text")->AddComponent<TextRenderer>("words", 0.5f);
        EXPECT_FLOAT_EQ(text->PreferredWidth(), 42.0f) << "the run's measure";
    }
    EXPECT_TRUE(held.expired()) << "the part went with its run";
    Engine second;
    EXPECT_EQ(second.gameRun().part<PartProbe>().value, 0) << "a new run sees nothing of the old";
    // With no measure set in this run, PreferredWidth falls back to the estimate compared below.
    EXPECT_FALSE(second.gameRun().part<EngineHooks>().measureText);
    auto* text = Node::Create("Text")->AddComponent<TextRenderer>("words", 0.5f);
    EXPECT_FLOAT_EQ(text->PreferredWidth(), TextRenderer::EstimateWidth("words", 0.5f));
}

TEST(GameRun, RunsOnTwoThreadsKeepTheirPartsApart) {
    // `read` is written only after all 1000 rounds saw this thread's own number. An early return
    // leaves it at 0, which fails the checks after the joins.
    const auto play = [](int mine, int& read) {
        GameRun run;
        // Opened before the engine is made, so that the engine attaches to this run and both ways
        // of reaching the part agree.
        GameRun::Scope inRun(run);
        Engine engine;
        for (int i = 0; i < 1000; ++i) {
            GameRun::Current().part<PartProbe>().value = mine;
            // Gives the other thread a chance to write between this thread's write and its read.
            std::this_thread::yield();
            if (GameRun::Current().part<PartProbe>().value != mine) return;
        }
        read = engine.gameRun().part<PartProbe>().value;
    };
    int a = 0, b = 0;
    // std::thread copies its arguments, so the int& parameter needs std::ref. The results may be
    // read only after both joins.
    std::thread first(play, 1, std::ref(a));
    std::thread second(play, 2, std::ref(b));
    first.join();
    second.join();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

}  // namespace
}  // namespace orbrail
