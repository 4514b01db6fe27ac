#include "engine/uKepReconnect.h"

#include <algorithm>
#include <cmath>

namespace kep {

int TKepReconnect::DelayBefore(int attempt) {
    if (attempt < 0) attempt = 0;
    if (attempt >= 5) return kLongestDelay;
    return 1 << attempt;  // 1, 2, 4, 8, 16
}

void TKepReconnect::Begin() {
    FActive = true;
    FAttempt = 0;
    FLostAt = FClock.Now();
    FNextAt = FLostAt + SecondsSpan(DelayBefore(0));
}

namespace {
// Day fractions carry about a microsecond of rounding: half a millisecond is "now".
constexpr double kSlackMs = 0.5;
}  // namespace

bool TKepReconnect::Due() const {
    return FActive && SpanToMilliseconds(FNextAt - FClock.Now()) <= kSlackMs;
}

bool TKepReconnect::ScheduleNext() {
    ++FAttempt;
    const TDateTime now = FClock.Now();
    const TDateTime next = now + SecondsSpan(DelayBefore(FAttempt));
    // No try starts after the five minutes are over.
    if (SpanToMilliseconds(next - FLostAt) > kGiveUpSeconds * 1000.0 + kSlackMs) {
        FActive = false;
        return false;
    }
    FNextAt = next;
    return true;
}

int TKepReconnect::SecondsLeft() const {
    const double ms = SpanToMilliseconds(FNextAt - FClock.Now());
    return ms <= kSlackMs ? 0 : static_cast<int>(std::ceil((ms - kSlackMs) / 1000.0));
}

}  // namespace kep
