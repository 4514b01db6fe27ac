// The schedule of the tries after a lost connection, on a clock the test moves.
#include "engine/uKepReconnect.h"

#include <gtest/gtest.h>

#include <vector>

namespace kep::test {
namespace {

TEST(ReconnectSchedule, TriesAfterOneTwoFourEightSixteenThenEveryThirtySecondsForFiveMinutes) {
    TManualClock clock;
    TKepReconnect schedule(clock);
    schedule.Begin();
    std::vector<int> waits;
    double elapsed = 0;
    while (schedule.Active()) {
        const int wait = schedule.SecondsLeft();
        clock.Advance(wait * 1000.0 - 1);
        EXPECT_FALSE(schedule.Due()) << "a millisecond early";
        clock.Advance(1);
        EXPECT_TRUE(schedule.Due());
        elapsed += wait;
        waits.push_back(wait);
        schedule.ScheduleNext();  // this try failed
    }
    std::vector<int> expected{1, 2, 4, 8, 16};
    for (int at = 31; at + 30 <= TKepReconnect::kGiveUpSeconds; at += 30) expected.push_back(30);
    EXPECT_EQ(waits, expected);
    EXPECT_LE(elapsed, TKepReconnect::kGiveUpSeconds);
    EXPECT_GT(elapsed + 30, TKepReconnect::kGiveUpSeconds);
}

}  // namespace
}  // namespace kep::test
