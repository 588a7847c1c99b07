#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/analytics.h"
#include "platform/game_run.h"
#include "platform/log.h"
#include "platform/wall_clock.h"

namespace orbrail {
namespace {

// The services a run binds on one thread are not seen by a run on another, nor by the process.
TEST(RunServices, RunsOnTwoThreadsBindServicesApart) {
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

// A run opened inside another logs into that run's sink until it sets its own, so a log a
// test captures in its run sees what a run nested in it logs; a run keeps the opener it first
// had, and what it sets is its own.
TEST(RunServices, ARunOpenedInsideAnotherLogsIntoItsSink) {
    Debug::Capture processLog;
    GameRun outer;
    GameRun inner;
    {
        GameRun::Scope inOuter(outer);
        Debug::Capture outerLog;
        {
            GameRun::Scope inInner(inner);
            EXPECT_EQ(inner.opener(), &outer);
            Debug::Warning("from the inner run");
            Debug::Capture innerLog;
            Debug::Warning("kept by the inner run");
            EXPECT_TRUE(innerLog.Contains("kept by the inner run"));
        }
        EXPECT_TRUE(outerLog.Contains("from the inner run"));
        EXPECT_FALSE(outerLog.Contains("kept by the inner run"));
    }
    EXPECT_TRUE(processLog.Lines().empty()) << "the outer run had a sink of its own";
    GameRun::Scope again(inner);
    EXPECT_EQ(inner.opener(), &outer) << "the opener is the first scope's";
}

// A run logs into the sink the process had when the run began, from any thread.
TEST(RunServices, RunsLogIntoTheProcessSink) {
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
