#pragma once
// TKepReconnect, when a lost connection is tried again, for every front end: 1, 2, 4, 8 and
// 16 seconds after the loss and the failures that follow, then every 30 seconds, until 5
// minutes have passed since the loss. Time comes from the clock given, so a test moves it on.
#include "platform/uClock.h"
#include "platform/uDateTime.h"

namespace kep {

class TKepReconnect {
public:
    static constexpr int kGiveUpSeconds = 300;
    static constexpr int kLongestDelay = 30;

    explicit TKepReconnect(TClock& clock) : FClock(clock) {}

    // The wait before try number attempt (counting from 0).
    static int DelayBefore(int attempt);

    // The connection was lost now: the first try is due after DelayBefore(0).
    void Begin();
    void End() { FActive = false; }
    bool Active() const { return FActive; }
    // A try is due now.
    bool Due() const;
    // The try that just failed is followed by the next one; false when the time is up.
    bool ScheduleNext();
    int Attempt() const { return FAttempt; }
    int Delay() const { return DelayBefore(FAttempt); }
    // Whole seconds until the next try (rounded up), 0 when it is due.
    int SecondsLeft() const;

private:
    TClock& FClock;
    bool FActive = false;
    int FAttempt = 0;
    TDateTime FLostAt = 0;
    TDateTime FNextAt = 0;
};

}  // namespace kep
