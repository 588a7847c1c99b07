#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/run_local.h"
#include "platform/wall_clock.h"

namespace orbrail {
namespace {

RunLocal<int> gCount([] { return 7; });
RunLocal<std::string> gFolder(RunLocal<std::string>::INHERIT,
                              [] { return std::string("built-in"); });

// A run starts from the make function (or, inheriting, from the process's value as it is when
// the run first reads it), keeps what it sets to itself, and leaves the process's value alone.
TEST(RunLocal, EachRunHasItsOwnValue) {
    gCount = 1;
    gFolder = std::string("set by the process");
    {
        GameRun run;
        GameRun::Scope scope(run);
        EXPECT_EQ(*gCount, 7);
        EXPECT_EQ(*gFolder, "set by the process");
        gCount = 2;
        gFolder = std::string("the run's");
        {
            GameRun inner;
            GameRun::Scope nested(inner);
            EXPECT_EQ(*gCount, 7) << "a run inside a run starts fresh too";
        }
        EXPECT_EQ(*gCount, 2);
        EXPECT_EQ(*gFolder, "the run's");
    }
    EXPECT_EQ(*gCount, 1);
    EXPECT_EQ(*gFolder, "set by the process");
    {
        GameRun again;
        GameRun::Scope scope(again);
        EXPECT_EQ(*gCount, 7) << "a new run sees nothing of an old one";
    }
}

// The services a run binds on one thread are not seen by a run on another, nor by the process.
TEST(RunLocal, RunsOnTwoThreadsBindServicesApart) {
    const auto play = [](double clock, std::string label, std::vector<Analytics::Event>& seen,
                         double& read) {
        GameRun run;
        GameRun::Scope scope(run);
        auto analytics = std::make_shared<MemoryAnalytics>();
        Analytics::Set(analytics);
        WallClock::Set(clock);
        for (int i = 0; i < 200; ++i) {
            Analytics::Get().LogEvent("Run", "Step", label, i);
            WallClock::Advance(1.0);
        }
        seen = analytics->events;
        read = WallClock::Now();
    };
    std::vector<Analytics::Event> first, second;
    double firstClock = 0, secondClock = 0;
    std::thread a([&] { play(1000.0, "a", first, firstClock); });
    std::thread b([&] { play(5000.0, "b", second, secondClock); });
    a.join();
    b.join();
    ASSERT_EQ(first.size(), 200u);
    ASSERT_EQ(second.size(), 200u);
    EXPECT_EQ(first.back().label, "a");
    EXPECT_EQ(second.front().label, "b");
    EXPECT_DOUBLE_EQ(firstClock, 1200.0);
    EXPECT_DOUBLE_EQ(secondClock, 5200.0);
    EXPECT_FALSE(WallClock::IsSet()) << "the process's clock is the machine's still";
}

// A run opened inside another starts an inherited value from that run's (its opener's), so a
// log a test captures in its run sees what a run nested in it logs; a run opened again later
// keeps the opener it first had.
TEST(RunLocal, ARunOpenedInsideAnotherInheritsFromIt) {
    gFolder = std::string("the process's");
    GameRun outer;
    GameRun inner;
    {
        GameRun::Scope inOuter(outer);
        gFolder = std::string("the outer run's");
        {
            GameRun::Scope inInner(inner);
            EXPECT_EQ(inner.opener(), &outer);
            EXPECT_EQ(*gFolder, "the outer run's");
            gFolder = std::string("the inner run's");
        }
        EXPECT_EQ(*gFolder, "the outer run's");
        Debug::Capture log;
        {
            GameRun nested;
            GameRun::Scope inNested(nested);
            Debug::Warning("from the nested run");
        }
        EXPECT_TRUE(log.Contains("from the nested run"));
    }
    EXPECT_EQ(*gFolder, "the process's");
    GameRun::Scope again(inner);
    EXPECT_EQ(inner.opener(), &outer) << "the opener is the first scope's";
    EXPECT_EQ(*gFolder, "the inner run's");
}

// A run logs into the sink the process had when the run began, from any thread.
TEST(RunLocal, RunsLogIntoTheProcessSink) {
    Debug::Capture log;
    std::thread other([] {
        GameRun run;
        GameRun::Scope scope(run);
        Debug::Warning("from a run");
    });
    other.join();
    EXPECT_TRUE(log.Contains("from a run"));
}

}  // namespace
}  // namespace orbrail
