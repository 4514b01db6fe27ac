/*
 * Checks that the manual clock moves only through Sleep, Advance and Set, also when several
 * threads sleep at once, and that the system clock follows the local time. Sleep and Advance take
 * milliseconds, while Now returns a floating-point time.
 */
#include "platform/uClock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kep {
namespace {

TEST(ManualClock, MovesOnlyWhenTold) {
    TManualClock clock(36526.5);
    EXPECT_EQ(clock.Now(), 36526.5);
    EXPECT_EQ(clock.Now(), 36526.5);
    clock.Sleep(7000);
    EXPECT_DOUBLE_EQ(clock.Now(), 36526.5 + SecondsSpan(7));
    clock.Advance(500);
    EXPECT_NEAR(SpanToMilliseconds(clock.Now() - 36526.5), 7500, 0.01);
    clock.Sleep(0);
    clock.Sleep(-5);  // never backwards
    EXPECT_NEAR(SpanToMilliseconds(clock.Now() - 36526.5), 7500, 0.01);
    clock.Set(40000);
    EXPECT_EQ(clock.Now(), 40000);
}

TEST(ManualClock, SleepsFromManyThreadsAllCount) {
    TManualClock clock(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 2000; ++n) {
                clock.Sleep(1);
                (void)clock.Now();
            }
        });
    for (auto& t : threads) t.join();
    // Four threads times 2000 sleeps of 1 ms make 8000; a single lost update would miss by far
    // more than the tolerance.
    EXPECT_NEAR(SpanToMilliseconds(clock.Now()), 8000, 1e-3);
}

TEST(SystemClock, IsTheLocalTime) {
    EXPECT_NEAR(SystemClock().Now(), Now(), SecondsSpan(2));
    EXPECT_EQ(&SystemClock(), &SystemClock());
}

}  // namespace
}  // namespace kep
