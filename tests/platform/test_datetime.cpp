/*
 * Checks the conversion between calendar fields and a day number held in a double, where day 0 is
 * 1899-12-30 and the fraction is the time of day. Most tests encode, decode and compare, so a
 * fault in either direction shows, and a table of known dates ties the numbers to the calendar.
 * Special care goes to negative values, rounding close to midnight and input that is no date at
 * all. The last tests cover the clock and the time zone bias, where TTimeZone changes the TZ
 * variable of the process for the length of a scope.
 */
#include "platform/uDateTime.h"
#include "platform/uException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kep {
namespace {

struct TKnownDate {
    int year, month, day;
    double value;
};

TEST(DateTime, KnownDatesEncodeAndDecode) {
    // Some rows pin down the leap rule for centuries: 1900-01-01 is 2, and adding 31 days of
    // January and 28 of February gives 61 for 1900-03-01, with no 29 February in between. The
    // first and last rows of the calendar, year 1 and year 9999, bound the accepted range.
    const TKnownDate cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},   {1900, 1, 1, 2},         {1899, 12, 29, -1},
        {1900, 3, 1, 61},     {1970, 1, 1, 25569}, {2000, 1, 1, 36526},     {2000, 2, 29, 36585},
        {2024, 2, 29, 45351}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        // Exact comparison is fine because whole day numbers of this size are held exactly in a
        // double.
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value);
        const TDateParts d = DecodeDate(c.value);
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
    }
}

TEST(DateTime, EveryDayRoundTrips) {
    // Sampled across the whole range, then every day around the epoch and leap years.
    for (int64_t day = -693593; day <= 2958465; day += 37) {
        const TDateParts d = DecodeDate(static_cast<double>(day));
        ASSERT_EQ(EncodeDate(d.year, d.month, d.day), static_cast<double>(day)) << day;
    }
    // These days run from 1894 into 2064, which takes in 1900, not a leap year, and 2000, which is
    // one.
    for (int64_t day = -2000; day <= 60000; ++day) {
        const TDateParts d = DecodeDate(static_cast<double>(day));
        ASSERT_EQ(EncodeDate(d.year, d.month, d.day), static_cast<double>(day)) << day;
    }
}

TEST(DateTime, EveryTimeOfDayRoundTrips) {
    const double days[] = {0, 36526, 45351, -1, -36526};
    for (double day : days) {
        // A step of 997 ms shares no factor with 1000, so the millisecond part keeps changing as
        // the hours, minutes and seconds move on.
        for (int ms = 0; ms < 86400000; ms += 997) {
            // For example, 3665969 ms splits into 1 h, 61 % 60 = 1 min, 3665 % 60 = 5 s and 969
            // ms.
            const int h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
            // Before day 0 the time is subtracted, as it counts away from zero: day -1 at 06:00 is
            // -1.25, not -0.75.
            const TDateTime value =
                day >= 0 ? day + EncodeTime(h, m, s, z) : day - EncodeTime(h, m, s, z);
            const TTimeParts t = DecodeTime(value);
            ASSERT_EQ(t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.millisecond, ms)
                << day << " " << ms;
            // Adding a time must not push the value into a neighbouring day, not even close to
            // midnight.
            ASSERT_EQ(DecodeDate(value).day, DecodeDate(day).day) << day << " " << ms;
        }
    }
}

TEST(DateTime, EncodeDateTimeMatchesDecode) {
    // The last millisecond of a day is the value most easily carried into the next day by a
    // rounding error.
    const TDateTime v = EncodeDateTime(2000, 1, 1, 23, 59, 59, 999);
    EXPECT_DOUBLE_EQ(v, 36526 + EncodeTime(23, 59, 59, 999));
    const TDateParts d = DecodeDate(v);
    const TTimeParts t = DecodeTime(v);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.millisecond, 999);
    EXPECT_EQ(HourOf(v), 23);
    EXPECT_EQ(MinuteOf(v), 59);
    EXPECT_EQ(SecondOf(v), 59);
}

TEST(DateTime, BeforeTheEpochTheTimeCountsAwayFromZero) {
    // 1899-12-29 12:00 is -1.5: the day number is truncated, the time is the fraction's size.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 12, 0, 0, 0), -1.5);
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
    // Rounding down instead of truncating would turn -1.5 into -2 and give 28 December.
    const TDateParts d = DecodeDate(-1.5);
    EXPECT_EQ(d.year, 1899);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(HourOf(-1.5), 12);
    // -0.25 is still 1899-12-30, at 06:00.
    EXPECT_EQ(DecodeDate(-0.25).day, 30);
    EXPECT_EQ(HourOf(-0.25), 6);
    // All the time fields differ from zero here. A decoder that measured the time from the lower
    // whole number would read 18:30:15.250 as 05:29:44.750.
    const TDateTime v = EncodeDateTime(1800, 7, 4, 18, 30, 15, 250);
    const TTimeParts t = DecodeTime(v);
    EXPECT_EQ(DecodeDate(v).year, 1800);
    EXPECT_EQ(DecodeDate(v).month, 7);
    EXPECT_EQ(DecodeDate(v).day, 4);
    EXPECT_EQ(t.hour, 18);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 15);
    EXPECT_EQ(t.millisecond, 250);
}

TEST(DateTime, RoundingNearMidnightCarriesIntoTheNextDay) {
    // A hair before midnight rounds to the next day at 00:00:00.000, never to 60 s or 1000 ms.
    const TDateTime almost = 36526 + (kMsPerDay - 0.3) / kMsPerDay;
    // The time is 86399999.7 ms, which rounds to 86400000, a full day. DecodeTime wraps to zero,
    // so DecodeDate has to round the same way and move on to the 2nd, or the two together would be
    // a day off.
    const TTimeParts t = DecodeTime(almost);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.millisecond, 0);
    EXPECT_EQ(DecodeDate(almost).day, 2);

    // A hair before a whole second rounds up to it with the minute carried.
    const TDateTime beforeMinute = 36526 + (12 * 3600000.0 + 59999.7) / kMsPerDay;
    const TTimeParts u = DecodeTime(beforeMinute);
    EXPECT_EQ(u.hour, 12);
    EXPECT_EQ(u.minute, 1);
    EXPECT_EQ(u.second, 0);
    EXPECT_EQ(u.millisecond, 0);

    // Just under half a millisecond short stays on the last millisecond of the day.
    const TDateTime last = 36526 + (kMsPerDay - 0.6) / kMsPerDay;
    EXPECT_EQ(DecodeTime(last).millisecond, 999);
    EXPECT_EQ(DecodeTime(last).second, 59);
    EXPECT_EQ(DecodeDate(last).day, 1);
}

TEST(DateTime, EncodeRejectsOutOfRange) {
    struct TDate {
        int y, m, d;
    };
    // Besides months and days out of range, the list has 29 February in years without one,
    // including 1900, and the years just outside 1 to 9999.
    const TDate badDates[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},  {2024, 4, 31},
                              {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {1900, 2, 29}};
    for (const auto& d : badDates)
        EXPECT_THROW(EncodeDate(d.y, d.m, d.d), Exception) << d.y << "-" << d.m << "-" << d.d;
    struct TTime {
        int h, m, s, ms;
    };
    // Each row breaks a single field, either one past its maximum or below zero, so no other field
    // can be the cause of the exception.
    const TTime badTimes[] = {{24, 0, 0, 0},   {0, 60, 0, 0}, {0, 0, 60, 0},
                              {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
    for (const auto& t : badTimes)
        EXPECT_THROW(EncodeTime(t.h, t.m, t.s, t.ms), Exception) << t.h << ":" << t.m;
    // The combined function must check both halves: first a bad date with a good time, then a good
    // date with 1000 ms.
    EXPECT_THROW(EncodeDateTime(2023, 2, 29, 0, 0, 0, 0), Exception);
    EXPECT_THROW(EncodeDateTime(2023, 2, 28, 0, 0, 0, 1000), Exception);
}

TEST(DateTime, DecodeOfGarbageStaysDefined) {
    // Values from the wire may be anything; decoding must not overflow.
    const double garbage[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 5e15};
    for (double g : garbage) {
        const TDateParts d = DecodeDate(g);
        const TTimeParts t = DecodeTime(g);
        // The limits are a little wider than the years that can be encoded. The test asks for
        // bounded fields, not for a particular date.
        EXPECT_GE(d.year, 0);
        EXPECT_LE(d.year, 10000);
        EXPECT_LT(t.hour, 24);
        (void)DaysOf(g);
    }
}

TEST(DateTime, DaysOfTruncatesTowardZero) {
    EXPECT_EQ(DaysOf(0.999), 0);
    EXPECT_EQ(DaysOf(1.0), 1);
    EXPECT_EQ(DaysOf(2.75), 2);
    EXPECT_EQ(DaysOf(-1.5), -1);
    // Rounding down would give -1 here. Truncation makes a span of less than a day count as no
    // days in either direction.
    EXPECT_EQ(DaysOf(-0.5), 0);
    EXPECT_EQ(DaysOf(EncodeDate(2000, 1, 1) - EncodeDate(1999, 1, 1)), 365);
}

TEST(DateTime, SpansConvert) {
    EXPECT_DOUBLE_EQ(SecondsSpan(86400), 1.0);
    EXPECT_DOUBLE_EQ(SpanToMilliseconds(MillisecondsSpan(7000)), 7000);
    // A span and a time of day share one unit, the fraction of a day, so seven seconds must give
    // the same number through either function.
    EXPECT_DOUBLE_EQ(SecondsSpan(7), EncodeTime(0, 0, 7, 0));
}

TEST(DateTime, NowIsLocalTime) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is the number of seconds east of UTC. Adding it to the Unix time gives local
    // wall-clock seconds, which become days and are then moved to the 1899 epoch.
    const double expected =
        kUnixEpochDays + static_cast<double>(t + local.tm_gmtoff) / kSecondsPerDay;
    // time() drops the fraction of a second and Now() is called a little later, so a few seconds
    // of difference are allowed.
    EXPECT_NEAR(Now(), expected, SecondsSpan(5));
}

// Sets TZ for one test and puts the old value back.
class TTimeZone {
public:
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // tzset makes the C library take up the new zone.
    explicit TTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) FOld = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TTimeZone() {
        if (FOld)
            ::setenv("TZ", FOld->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, so the destructor can remove the variable rather than set
    // it to an empty text.
    std::optional<std::string> FOld;
};

TEST(DateTime, BiasIsUtcMinusLocal) {
    // Must be read before the first TTimeZone, since the value is kept from its first reading and
    // later checks compare with the zone the process started in.
    const int atStart = LocalTimeBias();
    {
        // POSIX zone text: "XXX-2" is two hours east of UTC, so UTC minus local is -120.
        TTimeZone east("XXX-2");
        EXPECT_EQ(ComputeTimeBias(), -120);
        // Read once: a later change of zone does not move it.
        EXPECT_EQ(LocalTimeBias(), atStart);
    }
    {
        TTimeZone west("EST5");
        EXPECT_EQ(ComputeTimeBias(), 300);
    }
    {
        // Five and a half hours east is -(5 * 60 + 30) = -330, so the minutes in the zone text
        // must count with the same sign as the hours.
        TTimeZone india("IST-5:30");
        EXPECT_EQ(ComputeTimeBias(), -330);
    }
    // All three TTimeZone scopes have ended, so this also shows that the old zone was put back.
    EXPECT_EQ(ComputeTimeBias(), atStart);
}

// Checks only that the day, minutes and seconds appear and that a change of day changes the text.
// The order of the fields and the separators are left open.
TEST(DateTime, TextShowsDateAndTime) {
    const std::string a = DateTimeToText(EncodeDateTime(2021, 11, 23, 17, 45, 31, 0));
    const std::string b = DateTimeToText(EncodeDateTime(2021, 11, 24, 17, 45, 31, 0));
    EXPECT_NE(a.find("45"), std::string::npos) << a;
    EXPECT_NE(a.find("31"), std::string::npos) << a;
    EXPECT_NE(a.find("23"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kep
