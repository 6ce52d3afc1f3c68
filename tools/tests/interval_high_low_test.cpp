// Tests of the weekly and monthly high-low table and its CSV form.
#include "tools/interval_high_low.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

namespace {

// Checks how daily bars are gathered into weekly and monthly rows and how such a table is written
// as CSV. The first test runs a list of cases through BuildIntervalHighLow and compares the
// resulting rows field by field, dates as well as prices. The second covers the two header
// variants and the quoting of cells.
double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }

TBar Bar(double date, float open, float high, float low, float close) {
    TBar b;
    b.Date = date;
    b.Open = open;
    b.High = high;
    b.Low = low;
    b.Close = close;
    return b;
}

// Each expected row is written as four pairs of date and price: first, high, low and last. With
// use_closes all four come from the closes, so opens, highs and lows must not show up.
struct Case {
    const char* name;
    std::vector<TBar> bars;
    TIntervalKind kind;
    bool use_closes;
    std::vector<TIntervalHighLowRow> rows;
};

TEST(IntervalHighLow, TableOfCases) {
    // 2024-01-04 is a Thursday, 2024-01-12 the next week's Friday.
    const double thu = Day(2024, 1, 4), fri = Day(2024, 1, 5), next_fri = Day(2024, 1, 12), mon = Day(2024, 1, 8);
    // Several cases guard a boundary that a simpler test would miss. From Thursday to the next
    // Friday the weekday goes up although the week has changed, and March 2023 and March 2024
    // share a month number. In the closes case the row runs from 11 to 13, ignoring the open of
    // 10, the high of 15 and the low of 5. The negative prices would expose a high that starts
    // from 0 or -1 instead of from the first bar.
    const Case cases[] = {
        {"one bar", {Bar(thu, 10, 12, 9, 11)}, TIntervalKind::kWeekly, false,
         {{thu, 10, thu, 12, thu, 9, thu, 11}}},
        {"equal highs keep the first date", {Bar(thu, 10, 12, 9, 11), Bar(fri, 11, 12, 10, 10)},
         TIntervalKind::kWeekly, false, {{thu, 10, thu, 12, thu, 9, fri, 10}}},
        {"closes", {Bar(thu, 10, 15, 5, 11), Bar(fri, 11, 14, 6, 13)}, TIntervalKind::kWeekly, true,
         {{thu, 11, fri, 13, thu, 11, fri, 13}}},
        {"Thursday to next Friday is two weeks", {Bar(thu, 1, 2, 0.5f, 1), Bar(next_fri, 3, 4, 2, 3)},
         TIntervalKind::kWeekly, false, {{thu, 1, thu, 2, thu, 0.5f, thu, 1}, {next_fri, 3, next_fri, 4, next_fri, 2, next_fri, 3}}},
        {"Friday then Monday", {Bar(fri, 1, 2, 1, 1), Bar(mon, 1, 3, 0, 2)}, TIntervalKind::kWeekly, false,
         {{fri, 1, fri, 2, fri, 1, fri, 1}, {mon, 1, mon, 3, mon, 0, mon, 2}}},
        {"monthly breaks", {Bar(Day(2024, 1, 30), 1, 5, 1, 2), Bar(Day(2024, 1, 31), 2, 6, 0, 3),
                            Bar(Day(2024, 2, 1), 3, 4, 2, 4)},
         TIntervalKind::kMonthly, false,
         {{Day(2024, 1, 30), 1, Day(2024, 1, 31), 6, Day(2024, 1, 31), 0, Day(2024, 1, 31), 3},
          {Day(2024, 2, 1), 3, Day(2024, 2, 1), 4, Day(2024, 2, 1), 2, Day(2024, 2, 1), 4}}},
        {"a year apart in the same month", {Bar(Day(2023, 3, 1), 1, 1, 1, 1), Bar(Day(2024, 3, 1), 2, 2, 2, 2)},
         TIntervalKind::kMonthly, false,
         {{Day(2023, 3, 1), 1, Day(2023, 3, 1), 1, Day(2023, 3, 1), 1, Day(2023, 3, 1), 1},
          {Day(2024, 3, 1), 2, Day(2024, 3, 1), 2, Day(2024, 3, 1), 2, Day(2024, 3, 1), 2}}},
        {"prices all below -1", {Bar(thu, -5, -3, -7, -4), Bar(fri, -4, -2, -6, -3)}, TIntervalKind::kWeekly, false,
         {{thu, -5, fri, -2, thu, -7, fri, -3}}},
        {"no bars", {}, TIntervalKind::kMonthly, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TIntervalHighLowRow> rows = BuildIntervalHighLow(c.bars, c.kind, c.use_closes);
        // A wrong row count has to stop the test here, since the loop below indexes both lists
        // with the same i.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const TIntervalHighLowRow &a = rows[i], &e = c.rows[i];
            EXPECT_EQ(a.first_date, e.first_date);
            // Prices are taken over from the bars and not calculated, so they are compared
            // exactly.
            EXPECT_EQ(a.first, e.first);
            EXPECT_EQ(a.high_date, e.high_date);
            EXPECT_EQ(a.high, e.high);
            EXPECT_EQ(a.low_date, e.low_date);
            EXPECT_EQ(a.low, e.low);
            EXPECT_EQ(a.last_date, e.last_date);
            EXPECT_EQ(a.last, e.last);
        }
    }
}

TEST(IntervalHighLow, HeaderAndCsv) {
    EXPECT_EQ(IntervalHighLowHeader(true)[0], "First Date");
    EXPECT_EQ(IntervalHighLowHeader(false)[7], "Close");
    // A cell holding a comma or a quote is put in quotes and its inner quotes are doubled, while
    // the plain x stays bare. Lines end in CR LF, the last one too.
    EXPECT_EQ(FormatCsv({IntervalHighLowHeader(false), {"Thursday, January 4, 2024", "1,234.5", "say \"hi\"", "x"}}),
              "Open Date,Open,High Date,High,Low Date,Low,Close Date,Close\r\n"
              "\"Thursday, January 4, 2024\",\"1,234.5\",\"say \"\"hi\"\"\",x\r\n");
}

}  // namespace
