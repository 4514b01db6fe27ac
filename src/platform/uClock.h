#pragma once
// Time source for everything that waits or measures: the system clock in the program,
// a manual clock in tests so time-outs and resend schedules run without waiting.
#include "uDateTime.h"

#include <atomic>
#include <mutex>

namespace kep {

class TWakeup;

class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() = 0;  // local date-time
    virtual void Sleep(int milliseconds) = 0;
    // Waits up to the given time for the wake-up; as Sleep unless the clock is the real one
    // (a manual clock moves on instead, so time-outs still come).
    virtual void SleepUnless(TWakeup& /*wakeup*/, int milliseconds) { Sleep(milliseconds); }
    // The later of now and this clock's previous distinct reading plus stepMs: two readings
    // never share a value, even within one tick of the clock, and no one waits for it.
    TDateTime NowDistinct(double stepMs);

private:
    std::mutex FDistinctLock;
    TDateTime FLastDistinct = 0;
};

class TSystemClock final : public TClock {
public:
    TDateTime Now() override;
    void Sleep(int milliseconds) override;
    void SleepUnless(TWakeup& wakeup, int milliseconds) override;
};

// The process-wide system clock.
TClock& SystemClock();

// Time moves only when told to, or by the amount a Sleep asks for. Thread-safe.
class TManualClock final : public TClock {
public:
    explicit TManualClock(TDateTime start = 46000.5) : FNow(start) {}
    TDateTime Now() override;
    void Sleep(int milliseconds) override;
    void Advance(double milliseconds);
    void Set(TDateTime value);

private:
    std::mutex FLock;
    TDateTime FNow;
};

}  // namespace kep
