// Tests of the report engine and its histogram: which pivots each set column
// measures, the 66 projections of a blitz ratio, spreading, merging, the
// threshold, the score chart, the projection range and the failures that end
// a build.
#include "tools/report_engine.h"

#include "tools/tests/report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace report_fixture;

namespace {

using Cells = std::vector<std::string>;

// A TCR row with one weight in column `col` (3..11).
Cells TcrRow(const std::string& ratio, int dist, size_t col, int weight) {
    Cells r(12, "0");
    r[0] = "";
    r[1] = ratio;
    r[2] = std::to_string(dist);
    r[col] = std::to_string(weight);
    return r;
}

TReportRequest Request(int type, int marker, int length = 999) {
    TReportRequest r;
    r.Type = type;
    r.MarkerBar = marker;
    r.Length = length;
    return r;
}

// Empty count sets, so that a test sees only the rows of the set it fills.
void EmptyCounts(FakeSets& sets) {
    for (TSetKind k : {TSetKind::kTD, TSetKind::kCD, TSetKind::kBLC, TSetKind::kBLT})
        sets.Set(k, Table({"", "Count", "Dist"}, {}));
}

TEST(ReportEngine, TcrColumnsMeasureTheirPivots) {
    // Pivots every 10 bars on a weekly chart in bars; the marker on the last.
    const TReportChart chart = MakeChart('W', false, 400, {90, 100, 110, 120, 130, 140});
    struct Case { size_t col; const char* kind; int origin, from, to; };
    const Case cases[] = {{3, "TR.1", 140, 130, 140}, {4, "TR.3", 140, 110, 140}, {5, "TR.5", 140, 90, 140},
                          {6, "ATP1", 140, 120, 130}, {7, "ATP2", 140, 100, 110}, {8, "C:C", 130, 120, 140},
                          {9, "C", 130, 110, 130},    {10, "C:DC", 130, 90, 130}, {11, "DC:C", 110, 90, 110}};
    for (const Case& c : cases) {
        FakeSets sets;
        EmptyCounts(sets);
        sets.Set(TSetKind::kTCR, Table(TcrTitles(), {TcrRow("2", 1, c.col, 1)}));
        TReportEngine engine;
        TReportRequest req = Request(kReportDTP, 140);
        ASSERT_TRUE(engine.Build(chart, req, sets)) << c.kind;
        ASSERT_EQ(engine.Rows().size(), 1u) << c.kind;
        const TReportRow& r = engine.Rows()[0];
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.OriginBar, c.origin) << c.kind;
        EXPECT_EQ(r.FromBar, c.from) << c.kind;
        EXPECT_EQ(r.ToBar, c.to) << c.kind;
        EXPECT_EQ(r.TargetBar, c.origin + 2 * (c.to - c.from)) << c.kind;
    }
}

TEST(ReportEngine, BlitzRatioProjectsEveryPairOfTwelvePivots) {
    // Pivots on twelve neighbouring bars: with ratio 10 every pair's target
    // lies 0 to 110 bars past the marker.
    std::vector<int> pivots;
    for (int b = 180; b <= 200; ++b) pivots.push_back(b);
    const TReportChart chart = MakeChart('W', false, 400, pivots);
    FakeSets sets;
    EmptyCounts(sets);
    sets.Set(TSetKind::kBLR,
             Table({"", "Ratio", "Dist", "TR.1", "ATP2", "ATP1"}, {{"", "10", "1", "1", "0", "0"}}));
    TReportEngine engine;
    TReportRequest req = Request(kReportFTB, 200, 110);
    ASSERT_TRUE(engine.Build(chart, req, sets));
    EXPECT_EQ(engine.Rows().size(), 66u);
    // Columns 4 and 5 add one projection each.
    sets.Set(TSetKind::kBLR,
             Table({"", "Ratio", "Dist", "TR.1", "ATP2", "ATP1"}, {{"", "1", "1", "0", "2", "3"}}));
    ASSERT_TRUE(engine.Build(chart, req, sets));
    ASSERT_EQ(engine.Rows().size(), 2u);
    EXPECT_EQ(sets.loads, 4);  // BLR and BLT each time: no BLC on a weekly chart
}

TEST(ReportEngine, CountSetsProjectFromTheirPivots) {
    const TReportChart chart = MakeChart('D', true, 400, {90, 100, 110, 120, 130, 140, 150});
    FakeSets sets;
    EmptyCounts(sets);
    sets.Set(TSetKind::kTCR, Table(TcrTitles(), {}));
    // Column 3 is pivot 7, column 9 pivot 1.
    sets.Set(TSetKind::kTD, Table({"", "Count", "Dist", "7", "6", "5", "4", "3", "2", "1"},
                                       {{"", "100", "1", "1", "0", "0", "0", "0", "0", "2"}}));
    TReportEngine engine;
    TReportRequest req = Request(kReportDTP, 150);
    ASSERT_TRUE(engine.Build(chart, req, sets));
    ASSERT_EQ(engine.Rows().size(), 2u);
    EXPECT_EQ(engine.Rows()[0].OriginBar, 90);   // pivot 7: 190, in date order first
    EXPECT_EQ(engine.Rows()[1].OriginBar, 150);  // pivot 1: 250
    EXPECT_EQ(engine.Rows()[1].Score(), 20);
    EXPECT_EQ(sets.loads, 3);  // TCR, TD and CD (daily)
}

TEST(ReportEngine, SpreadingFollowsTheChart) {
    struct Case { char interval; bool calendar; std::vector<int> scores; };
    // Distribution 4, weight 3: 30 on its date, 20, 10 and 5 at one to three days or bars.
    const Case cases[] = {{'D', true, {5, 10, 20, 30, 20, 10, 5}},
                          {'W', true, {100}},  // stays on its date on other charts
                          {'W', false, {5, 10, 20, 30, 20, 10, 5}}};
    for (const Case& c : cases) {
        const TReportChart chart = MakeChart(c.interval, c.calendar, 300, {100, 110});
        TReportRow row;
        row.TargetBar = 150;
        row.TargetDate = chart.BarDate(150);
        row.Weight = 3;
        row.Dist = 4;
        TReportHistogram h;
        h.Build({row}, chart);
        std::vector<int> scores;
        for (const auto& r : h.Rows()) scores.push_back(r.Score);
        EXPECT_EQ(scores, c.scores) << c.interval << c.calendar;
        if (c.interval == 'D') {
            EXPECT_DOUBLE_EQ(h.Rows().front().Date(), row.TargetDate - 3);
            EXPECT_EQ(HistogramDayText(h.Rows()[3]), FormatDatePattern("ddd", row.TargetDate));
        }
    }
}

TEST(ReportEngine, HitsOnOneDateMergeAndTheThresholdCuts) {
    const TReportChart chart = MakeChart('D', true, 300, {100, 110});
    auto row = [&](int bar, int weight, double minutes = 0) {
        TReportRow r;
        r.TargetBar = bar;
        r.TargetDate = chart.BarDate(bar) + minutes / 1440.0;
        r.Weight = weight;
        r.Dist = 1;
        return r;
    };
    TReportHistogram h;
    // 20 seconds past midnight shows as the same date-time text: one row.
    h.Build({row(150, 1), row(160, 2), row(150, 3, 20.0 / 60)}, chart);
    ASSERT_EQ(h.Rows().size(), 2u);
    EXPECT_EQ(h.Rows()[0].Score, 40);
    EXPECT_EQ(h.Rows()[0].Bar, 150);
    EXPECT_EQ(h.Rows()[1].Score, 20);
    // Red bars from Round(0.9 x 40) = 36.
    const auto points = h.ScorePoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].Red);
    EXPECT_FALSE(points[1].Red);
    EXPECT_EQ(h.ScoreBarWidth(), 5);
    h.RemoveScoresNotAbove(20);
    ASSERT_EQ(h.Rows().size(), 1u);
    EXPECT_EQ(h.Rows()[0].Score, 40);
    h.RemoveScoresNotAbove(40);
    EXPECT_TRUE(h.Empty());
}

TEST(ReportEngine, ShowScoresAboveThirty) {
    const TReportChart chart = MakeChart('D', true, 300, {100, 110, 120, 130, 140});
    FakeSets sets;
    EmptyCounts(sets);
    sets.Set(TSetKind::kTCR, Table(TcrTitles(), {TcrRow("1", 4, 3, 3), TcrRow("2", 1, 3, 1)}));
    TReportEngine engine;
    TReportRequest req = Request(kReportDTP, 140);
    req.Threshold = 30;
    ASSERT_TRUE(engine.Build(chart, req, sets));
    EXPECT_EQ(engine.Rows().size(), 2u);  // the table keeps every target
    ASSERT_EQ(engine.Histogram().Rows().size(), 0u);  // 30 at most on every date
    req.Threshold = 19;
    ASSERT_TRUE(engine.Build(chart, req, sets));
    std::vector<int> scores;
    for (const auto& r : engine.Histogram().Rows()) scores.push_back(r.Score);
    EXPECT_EQ(scores, (std::vector<int>{20, 30, 20}));
}

TEST(ReportEngine, ProjectionRange) {
    const TReportChart chart = MakeChart('D', true, 300, {100, 110, 120, 130, 140});
    TProjectionRange r = ComputeProjectionRange(chart, 140, 0, 0);
    EXPECT_EQ(r.StartBar, 140);
    EXPECT_EQ(r.EndBar, 140);
    EXPECT_DOUBLE_EQ(r.Begin, chart.BarDate(140));
    EXPECT_DOUBLE_EQ(r.End, chart.BarDate(140));
    r = ComputeProjectionRange(chart, 140, 10, 999);
    EXPECT_EQ(r.StartBar, 150);
    EXPECT_EQ(r.EndBar, 300);  // the last future bar
    // Start 0, length 0: only targets on the marker's date remain.
    FakeSets sets;
    EmptyCounts(sets);
    sets.Set(TSetKind::kTCR, Table(TcrTitles(), {TcrRow("0.0001", 1, 3, 1), TcrRow("1", 1, 3, 1)}));
    TReportEngine engine;
    TReportRequest req = Request(kReportDTP, 140, 0);
    ASSERT_TRUE(engine.Build(chart, req, sets));
    ASSERT_EQ(engine.Rows().size(), 1u);
    EXPECT_DOUBLE_EQ(engine.Rows()[0].TargetDate, chart.BarDate(140));
}

TEST(ReportEngine, NoHitsAndFailuresLeaveNothing) {
    const TReportChart chart = MakeChart('W', false, 300, {100, 110, 120, 130, 140});
    FakeSets sets;
    EmptyCounts(sets);
    sets.Set(TSetKind::kTCR, Table(TcrTitles(), {TcrRow("1", 1, 3, 1)}));
    TReportEngine engine;
    TReportRequest req = Request(kReportDTP, 140);
    ASSERT_TRUE(engine.Build(chart, req, sets));
    // A weekly chart reads no CD set.
    EXPECT_EQ(sets.loads, 2);
    // No target in the range.
    req.Start = 100;
    EXPECT_FALSE(engine.Build(chart, req, sets));
    EXPECT_TRUE(engine.Rows().empty());
    EXPECT_TRUE(engine.Histogram().Empty());
    req.Start = 0;
    struct Case { const char* cell; size_t col; const char* message; };
    const Case bad[] = {{"x", 3, "Cell does not contain integer value"},
                        {"1.5", 2, "Cell does not contain integer value"},
                        {"", 3, "Cell does not contain integer value"}};
    for (const Case& c : bad) {
        Cells row = TcrRow("1", 1, 3, 1);
        row[c.col] = c.cell;
        sets.Set(TSetKind::kTCR, Table(TcrTitles(), {TcrRow("1", 1, 3, 1), row}));
        try {
            engine.Build(chart, req, sets);
            ADD_FAILURE() << "no error for '" << c.cell << "'";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(engine.Rows().empty());
    }
    sets.files.erase("k0");
    try {
        engine.Build(chart, req, sets);
        ADD_FAILURE() << "no error for a missing set";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot open file k0");
    }
}

TEST(ReportEngine, CustomTimeValues) {
    const TReportChart chart = MakeChart('D', true, 300, {100, 110, 120, 130, 140});
    FakeSets sets;
    EmptyCounts(sets);
    sets.Set(TSetKind::kTCR, Table(TcrTitles(), {}));
    TStringTable ct2 = Table({"", "Ratio", "Dist", "W"}, {});
    for (int i = 1; i <= 14; ++i) ct2.AddRow({"", std::to_string(i), "1", "1"});
    sets.files["a.ct2"] = ct2;
    sets.files["a.ctc"] = Table({"", "Count", "Dist", "W"}, {{"", "4.5", "1", "2"}});
    TReportEngine engine;
    TReportRequest req = Request(kReportCTP, 140);
    req.TcrFlags.fill(false);
    req.Custom = {{130, 131, 140, 6, "a.ct2"}, {0, 0, 140, 8, "a.ctc"}};
    ASSERT_TRUE(engine.Build(chart, req, sets));
    EXPECT_EQ(engine.Rows().size(), 15u);
    sets.internal = true;  // only rows 1 to 12 of the CT2 set
    ASSERT_TRUE(engine.Build(chart, req, sets));
    ASSERT_EQ(engine.Rows().size(), 13u);
    const auto cd = std::find_if(engine.Rows().begin(), engine.Rows().end(),
                                 [](const TReportRow& r) { return r.Kind == "CTC"; });
    ASSERT_NE(cd, engine.Rows().end());
    EXPECT_EQ(cd->TargetBar, 144);
    EXPECT_DOUBLE_EQ(cd->TargetDate, chart.BarDate(140) + 4);  // Round(4.5)
}

}  // namespace
