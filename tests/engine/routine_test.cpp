/*
 * Runs coroutines and delayed calls that belong to a component and compares the order and the
 * frame in which they wake. Steps is the usual probe: it logs once when started and again, with
 * the frame number, after its wait. Frames advances the engine by 1/60 s at a time, so a 0.1 s
 * wait started at frame 0 ends on frame 6. Routines stop when their owner's node is deactivated or
 * destroyed, while delayed calls carry on through deactivation.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/time.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

struct Owner : Behaviour {};

class RoutineTest : public EngineTest {
  protected:
    Node* node = Node::Create("owner");
    Owner* owner = node->AddComponent<Owner>();
    std::vector<std::string> log;

    // The name is taken by value because the coroutine reads it again after the wait, when a
    // caller's temporary string is gone. The body does not run on the call itself but when
    // StartRoutine gets the routine.
    Routine Steps(std::string name, float seconds) {
        log.push_back(name + ":begin");
        co_await Wait(seconds);
        log.push_back(name + ":" + std::to_string(Time::frameCount()));
    }
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenWakesOnTime) {
    owner->StartRoutine(Steps("a", 0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"a:begin"}));
    Frames(29);
    EXPECT_EQ(log.size(), 1u);
    Frames(1);  // 30/60 s = 0.5 s exactly
    EXPECT_EQ(log.back(), "a:30");
}

TEST_F(RoutineTest, WaitsEndInTheOrderTheyEndThenByStartOrder) {
    owner->StartRoutine(Steps("late", 0.5f));
    owner->StartRoutine(Steps("early", 0.2f));
    owner->StartRoutine(Steps("tie", 0.2f));
    // One long frame covers all three waits.
    engine.Frame(0.3);
    engine.Frame(0.3);
    // Time is 0.3 s after the first frame, past both 0.2 s waits but short of 0.5 s; the second
    // frame brings it to 0.6 s and wakes "late".
    EXPECT_EQ(log, (std::vector<std::string>{"late:begin", "early:begin", "tie:begin", "early:1",
                                             "tie:1", "late:2"}));
}

TEST_F(RoutineTest, NextFrameUntilAndZeroWaitResumeFromTheNextFrameOn) {
    bool flag = false;
    std::vector<std::int64_t> frames;
    // A named lambda: a coroutine keeps a reference to it, not its captures.
    const auto body = [&]() -> Routine {
        co_await NextFrame();
        frames.push_back(Time::frameCount());
        // Even a zero wait gives up the rest of the frame, so this resumes in frame 2, not in
        // frame 1.
        co_await Wait(0.0f);
        frames.push_back(Time::frameCount());
        co_await Until([&] { return flag; });
        frames.push_back(Time::frameCount());
    };
    owner->StartRoutine(body());
    Frames(1);
    Frames(1);
    Frames(3);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
    // Five frames have run with the condition false; it is looked at again in frame 6, which is
    // when the routine goes on.
    flag = true;
    Frames(1);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2, 6}));
}

TEST_F(RoutineTest, AwaitsNestedRoutinesAndHandles) {
    auto child = [&]() -> Routine {
        co_await Wait(0.1f);
        log.push_back("child done");
    };
    RoutineHandle other = owner->StartRoutine(Steps("other", 0.5f));
    // A named lambda: a coroutine keeps a reference to it, not its captures.
    const auto body = [&]() -> Routine {
        // Awaiting a routine runs it as part of this one and continues in the frame it ends, here
        // frame 6; awaiting a handle waits for a routine that was started on its own.
        co_await child();
        log.push_back("after child " + std::to_string(Time::frameCount()));
        co_await other;
        log.push_back("after other " + std::to_string(Time::frameCount()));
    };
    owner->StartRoutine(body());
    Frames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"other:begin", "child done", "after child 6",
                                             "other:30", "after other 30"}));
    EXPECT_FALSE(other.Running());
}

TEST_F(RoutineTest, DiesWithItsOwnerAndWithDeactivation) {
    struct Probe {
        bool* destroyed;
        ~Probe() { *destroyed = true; }
    };
    bool frameDestroyed = false;
    // A named lambda: a coroutine keeps a reference to it, not its captures.
    const auto body = [&]() -> Routine {
        Probe probe{&frameDestroyed};
        co_await Wait(0.1f);
        log.push_back("ran");
    };
    RoutineHandle r = owner->StartRoutine(body());
    node->SetActive(false);
    EXPECT_FALSE(r.Running());
    EXPECT_TRUE(frameDestroyed);  // its locals are gone at once
    // Activating the node again does not bring the stopped routine back: 20 frames are well past
    // its 0.1 s wait, yet nothing is logged.
    node->SetActive(true);
    Frames(20);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(owner->StartRoutine(Steps("x", 0.1f)).Running());  // active again: it starts

    Node* other = Node::Create("other");
    RoutineHandle r2 = other->AddComponent<Owner>()->StartRoutine(Steps("y", 0.1f));
    Destroy(other);
    EXPECT_FALSE(r2.Running());
    Frames(20);
    // "x" started after frame 20, so its 6 frames end at 26; "y" was stopped by Destroy before it
    // could wake.
    EXPECT_EQ(log, (std::vector<std::string>{"x:begin", "y:begin", "x:26"}));
}

TEST_F(RoutineTest, StartOnAnInactiveNodeDoesNothing) {
    node->SetActive(false);
    EXPECT_FALSE(owner->StartRoutine(Steps("a", 0.1f)).Running());
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, StopRoutineAndStopAll) {
    RoutineHandle a = owner->StartRoutine(Steps("a", 0.1f));
    owner->StartRoutine(Steps("b", 0.1f));
    owner->StopRoutine(a);
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"a:begin", "b:begin", "b:6"}));
    owner->StartRoutine(Steps("c", 0.1f));
    owner->StopAllRoutines();
    Frames(10);
    EXPECT_EQ(log.back(), "c:begin");
}

TEST_F(RoutineTest, DelayedCallsOnceAndRepeatingByName) {
    std::vector<std::string> calls;
    owner->Invoke("once", 0.25f,
                  [&] { calls.push_back("once " + std::to_string(Time::frameCount())); });
    owner->InvokeRepeating("tick", 0.1f, 0.2f,
                           [&] { calls.push_back("tick " + std::to_string(Time::frameCount())); });
    EXPECT_TRUE(owner->IsInvoking("once"));
    EXPECT_TRUE(owner->IsInvoking());
    Frames(30);  // ticks at 0.1, 0.3, 0.5 s = frames 6, 18, 30; once at 0.25 s = frame 15
    EXPECT_EQ(calls, (std::vector<std::string>{"tick 6", "once 15", "tick 18", "tick 30"}));
    EXPECT_FALSE(owner->IsInvoking("once"));
    owner->CancelInvoke("tick");
    EXPECT_FALSE(owner->IsInvoking());
    Frames(30);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(RoutineTest, DelayedCallsGoOnWhileInactiveAndDieWithTheOwner) {
    int calls = 0;
    owner->InvokeRepeating("tick", 0.0f, 0.1f, [&] { ++calls; });
    node->SetActive(false);
    Frames(12);
    // Repeats are counted from the time the call was due, 0 s, and not from frame 1 where it ran;
    // otherwise the second would come on frame 7.
    EXPECT_EQ(calls, 3);  // frames 1 (delay 0: the next frame), 6 and 12 (0.1 s, 0.2 s)
    Destroy(node);
    Frames(12);
    EXPECT_EQ(calls, 3);
}

TEST_F(RoutineTest, ACallThatCancelsItselfOrItsOwnerIsSafe) {
    int calls = 0;
    owner->InvokeRepeating("self", 0.1f, 0.1f, [&] {
        ++calls;
        owner->CancelInvoke("self");
    });
    // A named lambda: a coroutine keeps a reference to it, not its captures.
    const auto body = [&]() -> Routine {
        co_await Wait(0.5f);
        // Destroying the owner from inside its own routine does not cut the body short: it runs on
        // to the next co_await and is never resumed from there.
        Destroy(node);
        log.push_back("after destroy");
        co_await NextFrame();
        log.push_back("never");
    };
    owner->StartRoutine(body());
    Frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"after destroy"}));
}

}  // namespace
}  // namespace orbrail
