#include "uDateTime.h"

#include "uException.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <locale.h>

namespace kep {

namespace {

constexpr int64_t kMsPerDayInt = 86400000;
// 0001-01-01 and 9999-12-31 as day numbers; values outside are clamped before decoding
// so that arithmetic on garbage from the wire stays defined.
constexpr double kMinDate = -693593.0;
constexpr double kMaxDate = 2958466.0;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

TDateParts CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

// The value rounded to whole milliseconds, split into day number (toward zero) and time of
// day; the sign belongs to the day only, so -1.25 is the day before the epoch at 06:00.
struct TStamp {
    int64_t day;
    int64_t msOfDay;
};

TStamp ToStamp(TDateTime value) {
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, kMinDate - 1, kMaxDate);
    const int64_t ms = std::llround(value * kMsPerDay);
    return {ms / kMsPerDayInt, (ms < 0 ? -ms : ms) % kMsPerDayInt};
}

}  // namespace

TDateTime Now() {
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(since / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t localMs = since + static_cast<int64_t>(local.tm_gmtoff) * 1000;
    return kUnixEpochDays + static_cast<double>(localMs) / kMsPerDay;
}

TDateTime EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        throw Exception("Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(year, month, day)) + kUnixEpochDays;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        throw Exception("Invalid argument to time encode");
    const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / kMsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, millisecond);
    // Before the epoch the time of day counts away from zero, as the day number does.
    return date >= 0 ? date + time : date - time;
}

TDateParts DecodeDate(TDateTime value) {
    return CivilFromDays(ToStamp(value).day - static_cast<int64_t>(kUnixEpochDays));
}

TTimeParts DecodeTime(TDateTime value) {
    const int64_t ms = ToStamp(value).msOfDay;
    TTimeParts t;
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

int HourOf(TDateTime value) { return DecodeTime(value).hour; }
int MinuteOf(TDateTime value) { return DecodeTime(value).minute; }
int SecondOf(TDateTime value) { return DecodeTime(value).second; }

int64_t DaysOf(TDateTime span) {
    if (!std::isfinite(span)) return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(span, -kMaxDate * 2, kMaxDate * 2)));
}

std::string DateTimeToText(TDateTime value) {
    // The locale the environment names, made once; strftime_l keeps it thread-safe and
    // independent of whatever setlocale the program did.
    static const locale_t kLocale = [] {
        locale_t loc = newlocale(LC_TIME_MASK, "", locale_t(nullptr));
        return loc ? loc : newlocale(LC_TIME_MASK, "C", locale_t(nullptr));
    }();
    const TDateParts d = DecodeDate(value);
    const TTimeParts t = DecodeTime(value);
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    // Day of week, for locales whose short date names it; 1899-12-30 was a Saturday.
    const int64_t dayNumber = ToStamp(value).day;
    tm.tm_wday = static_cast<int>(((dayNumber + 6) % 7 + 7) % 7);
    tm.tm_yday =
        static_cast<int>(DaysFromCivil(d.year, d.month, d.day) - DaysFromCivil(d.year, 1, 1));
    char buffer[128];
    // The locale's own short date is wanted here, two-digit year and all.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    const std::size_t n = kLocale ? strftime_l(buffer, sizeof buffer, "%x %X", &tm, kLocale)
                                  : std::strftime(buffer, sizeof buffer, "%x %X", &tm);
#pragma GCC diagnostic pop
    return std::string(buffer, n);
}

int LocalTimeBias() {
    static const int kBias = ComputeTimeBias();
    return kBias;
}

int ComputeTimeBias() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(-local.tm_gmtoff / 60);
}

}  // namespace kep
