#include "uClock.h"

#include "uWakeup.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kep {

TDateTime TClock::NowDistinct(double stepMs) {
    const TDateTime now = Now();
    std::lock_guard<std::mutex> g(FDistinctLock);
    FLastDistinct = std::max(now, FLastDistinct + MillisecondsSpan(stepMs));
    return FLastDistinct;
}

TDateTime TSystemClock::Now() { return kep::Now(); }

void TSystemClock::Sleep(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TSystemClock::SleepUnless(TWakeup& wakeup, int milliseconds) {
    if (milliseconds > 0) wakeup.Wait(milliseconds);
}

TClock& SystemClock() {
    static TSystemClock clock;
    return clock;
}

TDateTime TManualClock::Now() {
    std::lock_guard<std::mutex> g(FLock);
    return FNow;
}

void TManualClock::Sleep(int milliseconds) {
    // FLock is not held here, since Advance locks it and std::mutex is not recursive.
    if (milliseconds > 0) Advance(milliseconds);
}

void TManualClock::Advance(double milliseconds) {
    std::lock_guard<std::mutex> g(FLock);
    // FNow counts days, so 43200000 ms adds 0.5.
    FNow += MillisecondsSpan(milliseconds);
}

void TManualClock::Set(TDateTime value) {
    std::lock_guard<std::mutex> g(FLock);
    FNow = value;
}

}  // namespace kep
