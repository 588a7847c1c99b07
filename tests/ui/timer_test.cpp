/*
 * Checks when delayed tasks run and when they are lost. Each task records its name and the frame
 * it ran on, so one list shows order and timing together.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/time.h"
#include "support/engine_test.h"
#include "ui/timer.h"

namespace orbrail {
namespace {

// An empty component, needed because a task belongs to a behaviour and is lost with it.
struct Owner : Behaviour {};

class TimerTest : public EngineTest {
  protected:
    Node* node = Node::Create("owner");
    Owner* owner = node->AddComponent<Owner>();
    std::vector<std::string> ran;

    Timer::Task Record(std::string name) {
        // The frame is read when the task runs, not when it is scheduled.
        return [this, name] { ran.push_back(name + "@" + std::to_string(Time::frameCount())); };
    }
};

TEST_F(TimerTest, DelayZeroRunsOnTheNextFrameNotAtOnce) {
    Timer::Schedule(owner, 0.0f, Record("a"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Timer::behaviour.get(), owner);
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@1"}));
    Frames(3);
    EXPECT_EQ(ran.size(), 1u);  // once only
}

TEST_F(TimerTest, TasksRunInTheOrderTheirWaitsEnd) {
    Timer::Schedule(owner, 0.5f, Record("half"));
    Timer::Schedule(owner, 0.2f, Record("fifth"));
    Frames(40);
    // At 60 frames a second, 0.2 s is 12 frames and 0.5 s is 30.
    EXPECT_EQ(ran, (std::vector<std::string>{"fifth@12", "half@30"}));
}

TEST_F(TimerTest, AnOwnerDestroyedOrDeactivatedFirstLosesItsTask) {
    Node* other = Node::Create("other");
    Owner* second = other->AddComponent<Owner>();
    Timer::Schedule(owner, 0.3f, Record("destroyed"));
    Timer::Schedule(second, 0.3f, Record("deactivated"));
    // Stops at frame 10, before the tasks fall due at frame 18.
    Frames(10);
    Destroy(node);
    other->SetActive(false);
    other->SetActive(true);  // back again: the task stays lost
    Frames(30);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Timer::behaviour.get(), second);  // the owner of the last task scheduled
}

}  // namespace
}  // namespace orbrail
