// Tests of the time converter and the time-of-day helpers.
#include "core/time_converter.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// Date gives whole days and At a fraction of a day, so their sum is a full date and time.
double Date(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
double At(int h, int m, int s = 0, int ms = 0) { return civil::SerialTime(h, m, s, ms); }
// One millisecond as a part of a day, the tolerance for times that went through additions of
// doubles and are seldom equal to the last bit.
constexpr double kMs = 1.0 / 86400000.0;

TEST(TimeConverter, OffsetsFromHoursAndMinutes) {
    struct Case { int hours, minutes; double offset; int32_t seconds; };
    // The sign of the hours carries over to the minutes: -5 and 30 make -(300 + 30) minutes, or
    // -19800 seconds, not -4:30. With zero hours the minutes are ignored and the offset is 0.
    const Case kCases[] = {
        {-5, 30, -(5 * 60 + 30) / 1440.0, -19800},
        {5, 30, (5 * 60 + 30) / 1440.0, 19800},
        {0, 30, 0, 0},
        {-8, 0, -8 / 24.0, -28800},
    };
    for (const auto& c : kCases) {
        TTimeConverter t = TTimeConverter::CreateWithOffset(c.hours, c.minutes);
        EXPECT_NEAR(t.GetOffset(), c.offset, 1e-12) << c.hours << ":" << c.minutes;
        EXPECT_EQ(t.GetOffsetSeconds(), c.seconds) << c.hours << ":" << c.minutes;
    }
    // The default offset is shared by the whole process: Create and ZonedNow both take it up. It
    // goes back to 0 at the end so that later tests start from no offset.
    SetDefaultOffsetHours(3);
    EXPECT_EQ(TTimeConverter::Create().GetOffsetSeconds(), 3 * 3600);
    // The clock is read twice, so the two readings may differ by a little; five seconds are
    // allowed.
    EXPECT_NEAR(ZonedNow() - NowSerial(), 3 / 24.0, 5.0 / 86400);
    SetDefaultOffsetHours(0);
}

TEST(TimeConverter, UnixSecondsBothWays) {
    TTimeConverter t = TTimeConverter::CreateWithOffset(0, 0);
    // SetTime returns the Unix seconds of what it was given: noon on the first day is 12 * 3600 =
    // 43200.
    EXPECT_EQ(t.SetTime(Date(1970, 1, 1) + At(12, 0)), 43200);
    t.SetUnixTime(86400);
    EXPECT_DOUBLE_EQ(t.GetBaseTime(), Date(1970, 1, 2));
    // Seconds after January 2038 do not wrap.
    EXPECT_EQ(TTimeConverter::ToUnixSeconds(Date(2040, 1, 1)), 2208988800);
    EXPECT_EQ(TTimeConverter::ToUnixSeconds(Date(1970, 1, 1) + 0.4 / 86400), 0);  // rounded
    // Converting a NaN to an integer is undefined in C++, so it must be refused before the cast.
    EXPECT_THROW(TTimeConverter::ToUnixSeconds(NAN), std::range_error);
}

TEST(TimeConverter, ZonedTimesWrapBeforeTheOffset) {
    TTimeConverter t = TTimeConverter::CreateWithOffset(2, 0);
    // 01:00 less two hours would fall below zero, so a bare time wraps round to 23:00 of the same
    // dateless day. With a date, as in the next call, the result moves to the day before instead.
    t.SetFromZonedTime(At(1, 0));  // a time of day without a date
    EXPECT_NEAR(t.GetBaseTime(), At(23, 0), kMs);
    t.SetFromZonedTime(Date(2024, 5, 10) + At(1, 0));
    EXPECT_NEAR(t.GetBaseTime(), Date(2024, 5, 9) + At(23, 0), kMs);
    EXPECT_NEAR(t.GetZonedTime(), Date(2024, 5, 10) + At(1, 0), kMs);

    const int64_t zoned = 1700000000;
    // The return value is the base time, the zoned seconds less 2 * 3600; the zoned value is then
    // rebuilt from it.
    const int64_t base = t.SetFromZonedUnixTime(zoned);
    EXPECT_EQ(base, zoned - 7200);
    EXPECT_EQ(t.GetZonedUnixTime(), zoned);
}

TEST(TimeHelpers, CompareWithinATenthOfASecond) {
    struct Case { bool whole; double a, b; int want; };
    // The first field tells whether the dates count. Without them 50 ms apart on different days is
    // equal; with them the later day wins. On one day 50 ms is still equal but 150 ms is not.
    const Case kCases[] = {
        {false, Date(2024, 1, 2) + At(10, 0, 0, 50), Date(2024, 1, 1) + At(10, 0), 0},
        {true, Date(2024, 1, 2) + At(10, 0, 0, 50), Date(2024, 1, 1) + At(10, 0), 1},
        {true, Date(2024, 1, 1) + At(10, 0, 0, 50), Date(2024, 1, 1) + At(10, 0), 0},
        {true, Date(2024, 1, 1) + At(10, 0, 0, 150), Date(2024, 1, 1) + At(10, 0), 1},
        {false, At(9, 59, 59, 800), At(10, 0), -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(CompareTimes(c.whole, c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(TimeHelpers, SessionsAlsoAcrossMidnight) {
    struct Case { double t, start, end; bool in; };
    // The start belongs to the session and the end does not. A start later than the end means the
    // session runs over midnight, so 18:00 to 06:00 holds 23:30 and 05:00 but not noon. The
    // tolerance works at both ends: 15:59:59.950 counts as 16:00 and is already outside. A date in
    // the time is ignored.
    const Case kCases[] = {
        {At(23, 30), At(18, 0), At(6, 0), true},
        {At(5, 0), At(18, 0), At(6, 0), true},
        {At(12, 0), At(18, 0), At(6, 0), false},
        {At(18, 0), At(18, 0), At(6, 0), true},
        {At(6, 0), At(18, 0), At(6, 0), false},
        {At(16, 0), At(9, 30), At(16, 0), false},
        {At(9, 30), At(9, 30), At(16, 0), true},
        {At(9, 29, 59, 950), At(9, 30), At(16, 0), true},  // a tenth of a second early still counts
        {At(15, 59, 59, 950), At(9, 30), At(16, 0), false},
        {Date(2024, 3, 1) + At(12, 0), At(9, 30), At(16, 0), true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(TimeInSession(c.t, c.start, c.end), c.in) << c.t << " in " << c.start << ".." << c.end;
}

TEST(TimeHelpers, BarGridAndMinutes) {
    const double day = Date(2024, 6, 3);
    struct Case { int minutes; double t, anchor, want; };
    // Bars start at the anchor's time of day plus whole bar lengths. 10:13 is 43 minutes after
    // 09:30, which holds eight bars of five, so its bar starts at 10:10. Before the anchor the
    // step still goes down: 09:00 belongs to the hour from 08:30, where cutting towards zero would
    // give 09:30.
    const Case kCases[] = {
        {5, day + At(10, 13), At(9, 30), day + At(10, 10)},
        {5, day + At(10, 15), At(9, 30), day + At(10, 15)},  // on the grid stays
        {60, day + At(9, 0), At(9, 30), day + At(8, 30)},     // before the anchor
        {0, day + At(10, 13), At(9, 30), At(9, 30)},          // no bar length: the anchor
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(AlignToBarGrid(c.minutes, c.t, c.anchor), c.want, kMs) << c.minutes << " " << c.t;

    // The last millisecond must not round up to 10:14, and an exact minute must not slip to 10:12
    // because its double lies a hair low.
    EXPECT_NEAR(TruncateToMinute(day + At(10, 13, 59, 999)), day + At(10, 13), kMs);
    EXPECT_NEAR(TruncateToMinute(day + At(10, 13)), day + At(10, 13), kMs);
}

TEST(TimeHelpers, DaylightShiftInsideThePeriods) {
    TSessionBlock b;
    b.DaylightMinutes = -60;
    b.PreviousStart = Date(2023, 3, 12);
    b.PreviousEnd = Date(2023, 11, 5);
    b.CurrentStart = Date(2024, 3, 10);
    b.CurrentEnd = Date(2024, 11, 3);
    struct Case { double t; bool shifted; };
    // The start day of a period is in it and the end day is not, and both years' periods count.
    const Case kCases[] = {
        {Date(2023, 1, 1), false}, {Date(2023, 6, 1), true},  {Date(2023, 12, 1), false},
        {Date(2024, 3, 10), true}, {Date(2024, 11, 3), false}, {Date(2024, 7, 4), true},
    };
    for (const auto& c : kCases) {
        // With false the block's minutes are added, here -60, so the time goes back an hour; with
        // true they are taken off again, which moves it forward.
        const double shift = c.shifted ? 60 * kOneMinute : 0;
        EXPECT_NEAR(ApplyDaylightSaving(false, b, c.t), c.t - shift, kMs) << c.t;
        EXPECT_NEAR(ApplyDaylightSaving(true, b, c.t), c.t + shift, kMs) << c.t;
    }
    // InDaylightPeriod looks at the current period alone, so July 2023 is outside it although
    // ApplyDaylightSaving shifts that summer as well.
    EXPECT_TRUE(InDaylightPeriod(b, Date(2024, 7, 4)));
    EXPECT_FALSE(InDaylightPeriod(b, Date(2023, 7, 4)));
    // Zero minutes leave the time as it is, even inside a period.
    b.DaylightMinutes = 0;
    EXPECT_DOUBLE_EQ(ApplyDaylightSaving(false, b, Date(2024, 7, 4)), Date(2024, 7, 4));
}

TEST(TimeHelpers, DatesFromYyyymmdd) {
    EXPECT_DOUBLE_EQ(DateFromYyyymmdd(20240229), Date(2024, 2, 29));
    EXPECT_DOUBLE_EQ(DateFromYyyymmdd(19700101), kUnixEpoch);
    // A day that year lacks, month 13, day 0, day 32, zero and a negative number are all refused
    // rather than carried into a neighbouring month.
    for (int32_t bad : {20230229, 20241301, 20240100, 20240432, 0, -20240101})
        EXPECT_THROW(DateFromYyyymmdd(bad), std::invalid_argument) << bad;
}

}  // namespace
