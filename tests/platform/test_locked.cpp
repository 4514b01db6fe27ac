/*
 * Checks the locked value and list wrappers from one thread first, where results are exact, then
 * under real contention. The simple cases pin first-in, first-out order and the answers when
 * empty. The later ones check that clearing a list destroys its elements outside the lock, and
 * that four producers and one consumer lose, repeat or reorder nothing.
 */
#include "platform/uLocked.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kep {
namespace {

TEST(LockedValue, GetSetExchange) {
    TLockedString text;
    EXPECT_EQ(text.Get(), "");
    text.Set("Connection reset by peer");
    EXPECT_EQ(text.Exchange(std::string()), "Connection reset by peer");
    EXPECT_EQ(text.Get(), "");
    TLockedDateTime stamp(1.5);
    EXPECT_EQ(stamp.Get(), 1.5);
}

TEST(LockedList, FirstInFirstOut) {
    TLockedList<int> list;
    EXPECT_FALSE(list.PullFirst().has_value());
    for (int i = 1; i <= 3; ++i) list.Add(i);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_TRUE(list.Any([](const int& v) { return v == 2; }));
    EXPECT_FALSE(list.Any([](const int& v) { return v == 4; }));
    EXPECT_EQ(list.Snapshot(), std::vector<int>({1, 2, 3}));
    // PullFirst returns an optional, and an empty one never equals a number, so this also proves
    // an element was there.
    EXPECT_EQ(list.PullFirst(), 1);
    EXPECT_EQ(list.PullFirst(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

// An element whose destructor looks at the list it was in, as a command's owner might.
struct TWatcher {
    // A constructor of its own: clang 14 cannot make an aggregate from parentheses
    // (as std::make_unique does).
    TWatcher(TLockedList<std::unique_ptr<TWatcher>>* watched, int* count)
        : list(watched), released(count) {}
    TLockedList<std::unique_ptr<TWatcher>>* list;
    int* released;
    ~TWatcher() {
        (void)list->Count();  // would deadlock if released under the list's lock
        ++*released;
    }
};

TEST(LockedList, ClearReleasesElementsOutsideTheLock) {
    TLockedList<std::unique_ptr<TWatcher>> list;
    int released = 0;
    for (int i = 0; i < 3; ++i) list.Add(std::make_unique<TWatcher>(&list, &released));
    // The list must be emptied here: released is declared after list, so it is gone before the
    // list's own destructor runs.
    list.Clear();
    EXPECT_EQ(released, 3);
}

TEST(LockedList, ProducersAndAConsumerLoseNothingAndKeepOrder) {
    TLockedList<std::pair<int, int>> list;
    constexpr int kProducers = 4, kEach = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) list.Add({p, i});
        });
    std::vector<int> next(kProducers, 0);
    int taken = 0;
    while (taken < kProducers * kEach) {
        if (auto item = list.PullFirst()) {
            // Producers interleave freely, so order is checked per producer: after (2, 0) and (2,
            // 1), next[2] is 2 and only (2, 2) may follow from producer 2.
            ASSERT_EQ(item->second, next[item->first]++);
            ++taken;
        } else {
            std::this_thread::yield();
        }
    }
    for (auto& t : producers) t.join();
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace kep
