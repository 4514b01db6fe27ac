#pragma once
// Date-time values as the protocol carries them: days since 1899-12-30, the fraction
// being the time of day. Values the client makes are in local time.
#include <cstdint>
#include <string>

namespace kep {

using TDateTime = double;

constexpr double kMsPerDay = 86400000.0;
constexpr double kSecondsPerDay = 86400.0;

// Days between 1899-12-30 and 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

TDateTime Now();  // local time, from the system clock

// Throws Exception on a date or time out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);

struct TDateParts {
    int year = 0, month = 0, day = 0;
};
struct TTimeParts {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);

int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);

// Whole days of a span, truncated toward zero.
int64_t DaysOf(TDateTime span);

// Seconds and milliseconds as a span of days.
constexpr TDateTime SecondsSpan(double seconds) { return seconds / kSecondsPerDay; }
constexpr TDateTime MillisecondsSpan(double ms) { return ms / kMsPerDay; }
constexpr double SpanToMilliseconds(TDateTime span) { return span * kMsPerDay; }

// The date and time in the system locale's short form.
std::string DateTimeToText(TDateTime value);

// This machine's time-zone bias in minutes (UTC minus local time), read once at start-up.
int LocalTimeBias();

// Bias computed afresh for the given moment (tests and start-up use it).
int ComputeTimeBias();

}  // namespace kep
