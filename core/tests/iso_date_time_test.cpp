// The stored date-time form: written and read back, and what it refuses.
#include "core/iso_date_time.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

TEST(IsoDateTime, WritesAndReadsBack) {
    const double t = static_cast<double>(civil::SerialFromYmd(2026, 12, 14)) + civil::SerialTime(10, 15, 30);
    EXPECT_EQ(FormatIsoDateTime(t), "2026-12-14 10:15:30");
    double back = 0;
    ASSERT_TRUE(ParseIsoDateTime("2026-12-14 10:15:30", back));
    EXPECT_NEAR(back, t, 1e-9);
    // Just before midnight rounds into the next day whole.
    EXPECT_EQ(FormatIsoDateTime(static_cast<double>(civil::SerialFromYmd(2026, 12, 14)) + 0.9999999),
              "2026-12-15 00:00:00");
    for (const char* ok : {"2024-02-29", "2026-01-02 03:04"}) EXPECT_TRUE(ParseIsoDateTime(ok, back)) << ok;
    for (const char* bad : {"", "2026-02-29", "2026-13-01 00:00:00", "2026-12-14 24:00:00", "14/12/2026 10:15:30",
                            "2026-12-14 10:15:30x", "2026-12-14T10:15:30"})
        EXPECT_FALSE(ParseIsoDateTime(bad, back)) << bad;
}

// Dates before 30 December 1899 are negative serials whose time of day runs
// backwards; read, written and read again they stay the same day and time.
TEST(IsoDateTime, EarlyDatesRoundTrip) {
    const char* texts[] = {"1013-12-14 10:15:30", "0001-01-01 00:00:01", "1899-12-29 23:59:59", "1899-12-29 06:00:00",
                           "1899-12-30 06:00:00", "1800-01-01 12:00:00", "1600-02-29 00:00:00", "1899-12-31 18:30:00"};
    for (const char* text : texts) {
        double first = 0;
        ASSERT_TRUE(ParseIsoDateTime(text, first)) << text;
        EXPECT_EQ(FormatIsoDateTime(first), text);
        double second = 0;
        ASSERT_TRUE(ParseIsoDateTime(FormatIsoDateTime(first), second)) << text;
        EXPECT_EQ(FormatIsoDateTime(second), text);
    }
    // Day -1 at 06:00 is -1.25; just before its midnight rounds into day 0.
    double t = 0;
    ASSERT_TRUE(ParseIsoDateTime("1899-12-29 06:00:00", t));
    EXPECT_DOUBLE_EQ(t, -1.25);
    EXPECT_EQ(FormatIsoDateTime(-1.9999999), "1899-12-30 00:00:00");
}
