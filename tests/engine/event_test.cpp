/*
 * Exercises an event that keeps its listeners in the order they were added and calls them in that
 * order on a raise. A listener is dropped either through the token its Add returned or through an
 * owner pointer given when adding, and the token route is also tried from inside a running raise.
 */
#include "engine/event.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbrail {
namespace {

TEST(EventTest, RaisesListenersInOrderAndToleratesRemovingMissingOnes) {
    Event<int> event;
    std::vector<std::pair<char, int>> calls;
    auto a = event.Add([&](int v) { calls.push_back({'a', v}); });
    auto b = event.Add([&](int v) { calls.push_back({'b', v}); });
    event.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 7}, {'b', 7}}));

    EXPECT_TRUE(event.Remove(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_FALSE(event.Remove(a));  // already removed
    Event<int>::Token never;
    EXPECT_FALSE(event.Remove(never));
    int owner = 0;
    // Removal by owner returns how many listeners went, so an unknown owner gives 0 rather than
    // false.
    EXPECT_EQ(event.Remove(&owner), 0u);

    calls.clear();
    event.Raise(8);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'b', 8}}));
    (void)b;
}

TEST(EventTest, OwnerKeyRemovesAllItsListeners) {
    Event<> event;
    int count = 0;
    int owner = 0;
    event.Add(&owner, [&] { ++count; });
    event.Add(&owner, [&] { ++count; });
    event.Add([&] { count += 10; });
    EXPECT_EQ(event.Remove(&owner), 2u);
    event.Raise();
    EXPECT_EQ(count, 10);
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaise) {
    Event<> event;
    std::vector<char> calls;
    Event<>::Token second, added;
    event.Add([&] {
        calls.push_back('a');
        event.Remove(second);                              // not yet called: skipped
        added = event.Add([&] { calls.push_back('n'); });  // first called next raise
    });
    second = event.Add([&] { calls.push_back('b'); });
    Event<>::Token self;
    self = event.Add([&] {
        calls.push_back('s');
        event.Remove(self);  // removing itself while running is safe
    });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'a', 's'}));
    calls.clear();
    event.Raise();
    // 'a' runs again and adds another 'n', but that one waits for a third raise, so a single 'n'
    // shows up here, the one added in the first raise.
    EXPECT_EQ(calls, (std::vector<char>{'a', 'n'}));
}

}  // namespace
}  // namespace orbrail
