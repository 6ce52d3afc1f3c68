// Tests of the report's target rows: ratio and count projections on daily
// charts in calendar days and on weekly charts in bars, the range test, the
// rounding of bar offsets, missing pivots and the row texts.
#include "tools/report_rows.h"

#include "tools/tests/report_fixture.h"

#include <gtest/gtest.h>

using namespace report_fixture;

namespace {

// Pivots at bars 100..140 every 10 bars; the marker on the last one.
const std::vector<int> kPivots = {100, 110, 120, 130, 140};

// Runs `add` on a builder that covers pivots counted back from `marker` and the inclusive dates
// `begin` to `end`. The builder fills `rows`, so the result holds what passed the builder's tests,
// in the order of the calls. Despite the name, `add` may make several calls, and an empty result
// means that every target was rejected.
std::vector<TReportRow> AddOne(const TReportChart& chart, int marker, double begin, double end,
                               const std::function<void(TReportRowBuilder&)>& add) {
    std::vector<TReportRow> rows;
    TReportRowBuilder b(chart, marker, begin, end, rows);
    add(b);
    return rows;
}

TEST(ReportRows, PivotsCountBackFromTheMarker) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);
    int bar = 0;
    ASSERT_TRUE(chart.PivotBarFromMarker(140, 1, bar));
    EXPECT_EQ(bar, 140);  // the marker's own pivot
    ASSERT_TRUE(chart.PivotBarFromMarker(135, 1, bar));
    EXPECT_EQ(bar, 140);  // the first pivot at or after the marker
    ASSERT_TRUE(chart.PivotBarFromMarker(135, 2, bar));
    EXPECT_EQ(bar, 130);
    // The chart has five pivots, so pivot 5 is bar 100 and a sixth cannot be found. The lookup
    // reports this by returning false.
    EXPECT_FALSE(chart.PivotBarFromMarker(140, 6, bar));
    EXPECT_EQ(chart.NearestPivotType(104), 'H');  // bar 100
    EXPECT_EQ(chart.NearestPivotType(106), 'L');  // bar 110
}

// The arguments after the kind are weight, distribution, the origin pivot, the from and to pivots
// of the span, and the ratio. Bars 130 and 140 are both Fridays, 14 calendar days apart, so ratio
// 1 lands two weeks on, on the Friday of bar 150.
TEST(ReportRows, TrOneOnADailyChartInCalendarDays) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);
    auto rows = AddOne(chart, 140, chart.BarDate(140), chart.BarDate(300),
                       [](TReportRowBuilder& b) { b.AddRatioRowFromPivots("TR.1", 1, 1, 1, 2, 1, 1.0); });
    ASSERT_EQ(rows.size(), 1u);
    // Pivot 1's date plus the calendar days from pivot 2 to pivot 1.
    EXPECT_DOUBLE_EQ(rows[0].TargetDate, chart.BarDate(140) + (chart.BarDate(140) - chart.BarDate(130)));
    EXPECT_EQ(rows[0].TargetBar, 150);
    EXPECT_EQ(rows[0].OriginBar, 140);
    EXPECT_EQ(rows[0].FromBar, 130);
    EXPECT_EQ(rows[0].ToBar, 140);
}

// In bars the span is 140 - 130 = 10, so the target is bar 150 and its date is read from the
// chart. That needs the bar to exist, which the second chart, ending at bar 145, does not offer.
TEST(ReportRows, TrOneOnAWeeklyChartTakesTheTargetBar) {
    const TReportChart chart = MakeChart('W', false, 160, kPivots);
    auto rows = AddOne(chart, 140, chart.BarDate(140), chart.BarDate(160),
                       [](TReportRowBuilder& b) { b.AddRatioRowFromPivots("TR.1", 1, 1, 1, 2, 1, 1.0); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].TargetDate, chart.BarDate(150));
    // Past the last future bar: no row.
    const TReportChart short_chart = MakeChart('W', false, 145, kPivots);
    // The date range 0 to 1e6 admits every date here, so only the missing bar can reject the row.
    EXPECT_TRUE(AddOne(short_chart, 140, 0, 1e6, [](TReportRowBuilder& b) {
                    b.AddRatioRowFromPivots("TR.1", 1, 1, 1, 2, 1, 1.0);
                }).empty());
}

// Both rows use the same span and ratio but round in different units. Three bars from Friday's bar
// 140 reach Wednesday, five calendar days on, while 0.3 x 14 = 4.2 rounds to four days, a Tuesday.
TEST(ReportRows, CustomRatiosTakeTheBarDateAndRatioKindsTheRoundedDate) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);
    auto rows = AddOne(chart, 140, chart.BarDate(140), chart.BarDate(300), [](TReportRowBuilder& b) {
        b.AddRatioRowFromBars("CT2", 1, 1, 140, 130, 140, 0.3);
        b.AddRatioRowFromPivots("TCR", 1, 1, 1, 2, 1, 0.3);
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].TargetDate, chart.BarDate(143));       // 140 + Round(0.3 x 10)
    EXPECT_DOUBLE_EQ(rows[1].TargetDate, chart.BarDate(140) + 4);   // Round(0.3 x 14 days)
    EXPECT_NE(rows[0].TargetDate, rows[1].TargetDate);
}

TEST(ReportRows, BothRangeEndsAreIncluded) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);
    const double t = chart.BarDate(150);
    struct Case { double begin, end; size_t rows; };
    // The target falls exactly on `t`. The pairs put each end first on the target, then one day
    // past it on the excluding side.
    const Case cases[] = {{t, t + 10, 1}, {t + 1, t + 10, 0}, {t - 10, t, 1}, {t - 10, t - 1, 0}};
    for (const Case& c : cases) {
        auto rows = AddOne(chart, 140, c.begin, c.end,
                           [](TReportRowBuilder& b) { b.AddRatioRowFromPivots("TR.1", 1, 1, 1, 2, 1, 1.0); });
        EXPECT_EQ(rows.size(), c.rows) << "begin " << c.begin - t << " end " << c.end - t;
    }
}

TEST(ReportRows, BarOffsetsRoundHalvesToEven) {
    EXPECT_EQ(RoundEven(1.5), 2);
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(RoundEven(-0.5), 0);
    const TReportChart chart = MakeChart('W', false, 200, kPivots);
    // The two spans tell the rounding modes apart: truncating would give bar 104 for the first,
    // and rounding halves up would give bar 106 for the second.
    auto rows = AddOne(chart, 140, 0, 1e6, [](TReportRowBuilder& b) {
        b.AddRatioRowFromBars("TR.1", 1, 1, 103, 100, 103, 0.5);  // span 3: Round(1.5)
        b.AddRatioRowFromBars("TR.1", 1, 1, 103, 98, 103, 0.5);   // span 5: Round(2.5)
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].TargetBar, 105);
    EXPECT_EQ(rows[1].TargetBar, 105);
}

// Both counts start from pivot 1 at bar 140, a Friday. Five bars on is the next Friday, seven
// calendar days later, whereas five calendar days on is Wednesday.
TEST(ReportRows, CountRowsHaveNoSpanColumns) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);
    auto rows = AddOne(chart, 140, chart.BarDate(140), chart.BarDate(300), [](TReportRowBuilder& b) {
        b.AddCountRowFromPivot(5, "TD", 2, 3, 1);
        b.AddCountRowFromPivot(5, "CD", 2, 3, 1);
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].TargetDate, chart.BarDate(145));     // five bars on
    EXPECT_DOUBLE_EQ(rows[1].TargetDate, chart.BarDate(140) + 5);  // five calendar days on
    const TReportDateFormats formats{"M/d/yyyy", "h:nn"};
    const auto cells = ReportRowCells(rows[0], chart, formats);
    // The score text is ten times the weight: 2 gives 20. The distribution, 3, appears separately
    // in column 10.
    EXPECT_EQ(cells[1], "20");
    EXPECT_EQ(cells[2], "5");
    EXPECT_EQ(cells[3], "TD");
    EXPECT_EQ(cells[4], "7/12/2024");  // bar 140
    EXPECT_EQ(cells[5], "H");
    for (size_t c = 6; c <= 9; ++c) EXPECT_EQ(cells[c], "") << "column " << c;
    EXPECT_EQ(cells[10], "3");
    EXPECT_EQ(cells[11], "145");
}

TEST(ReportRows, RatioRowTexts) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);
    auto rows = AddOne(chart, 140, 0, 1e6,
                       [](TReportRowBuilder& b) { b.AddRatioRowFromPivots("TR.1", 3, 2, 1, 2, 1, 1.618); });
    ASSERT_EQ(rows.size(), 1u);
    const auto cells = ReportRowCells(rows[0], chart, TReportDateFormats{"M/d/yyyy", "h:nn"});
    EXPECT_EQ(cells[0], FormatDatePattern("M/d/yyyy", rows[0].TargetDate));
    EXPECT_EQ(cells[1], "30");
    EXPECT_EQ(cells[2], "1.618");
    EXPECT_EQ(cells[6], "6/28/2024");  // bar 130
    EXPECT_EQ(cells[7], "L");
    EXPECT_EQ(cells[9], "H");
    // A time of day shows after the date; midnight does not.
    EXPECT_EQ(FormatReportDateTime(kMonday + 0.5, {"d/M/yyyy", "h:nn"}), "1/1/2024 12:00");
    // The expected texts fit rounding to five significant digits, then printing three decimals:
    // 123.456 becomes 123.46 and shows as 123.460.
    struct Ratio { double r; const char* text; };
    for (const Ratio& c : {Ratio{0.618, "0.618"}, Ratio{12.3456, "12.346"}, Ratio{123.456, "123.460"},
                           Ratio{2, "2.000"}})
        EXPECT_EQ(FormatReportRatio(c.r), c.text) << c.r;
}

// A missing pivot drops only its own row, without an error, and later calls on the same builder
// still add theirs. The first call lacks the start of its span, pivot 6, although its origin,
// pivot 4, exists; the second lacks its origin.
TEST(ReportRows, RowsNeedingAMissingPivotAreLeftOut) {
    const TReportChart chart = MakeChart('D', true, 300, kPivots);  // five pivots
    auto rows = AddOne(chart, 140, 0, 1e6, [](TReportRowBuilder& b) {
        b.AddRatioRowFromPivots("DC:C", 1, 1, 4, 6, 4, 1.0);
        b.AddCountRowFromPivot(5, "TD", 1, 1, 6);
        b.AddRatioRowFromPivots("TR.1", 1, 1, 1, 2, 1, 1.0);
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Kind, "TR.1");
}

}  // namespace
