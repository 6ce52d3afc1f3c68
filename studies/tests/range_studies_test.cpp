// The range-contraction rules over crafted bars: a hit, a boundary tie and
// a near miss for each, and a chart whose volatility dries up for the
// volatility-ratio rules.
#include "studies/range_studies.h"

#include "core/chart.h"
#include "core/qv_ini_file.h"
#include "studies/tests/series_fixtures.h"
#include "studies/tests/setup_study_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace range_studies_test {

using TRangeOhlc = setup_study_fixtures::TOhlc;
using setup_study_fixtures::OhlcChart;

// 30 bars whose closes swing by 4 % a bar, then 12 that move 0.2 %; every
// bar spans 1 % around its close. The last bar (42) is replaced by `last`
// when given a range.
std::vector<TRangeOhlc> QuietingRows() {
    std::vector<TRangeOhlc> rows;
    float c = 100;
    // Odd bars rise and even bars fall, so a pair of swinging bars multiplies the close by 1.04 *
    // 0.96 = 0.9984 and the series stays near 100 instead of trending away.
    for (int i = 1; i <= 42; ++i) {
        const float step = i <= 30 ? 0.04f : 0.002f;
        c *= i % 2 ? 1.0f + step : 1.0f - step;
        rows.push_back({c, c * 1.01f, c * 0.99f, c});
    }
    return rows;
}

TEST(RangeRules, InsideNarrowRange) {
    // The lead bars have ranges of 4, 4 and 2. The tested bar is appended as bar 4, so it has to
    // beat a range of 2 and stay between 9 and 11.
    const std::vector<TRangeOhlc> lead = {{10, 12, 8, 10}, {10, 12, 8, 10}, {10, 11, 9, 10}};
    struct Case {
        const char* name;
        TRangeOhlc bar;
        bool hit;
    };
    // The hit has a range of 1. A range of 2 ties with the bar before and fails, so narrower is
    // meant strictly. A high of 11.1 pokes over 11 although the range of 1.6 would do, and a zero
    // range fails although it is inside and smallest.
    const Case cases[] = {
        {"inside and narrowest", {10, 10.5f, 9.5f, 10}, true},
        {"inside with the range of the bar before", {10, 11, 9, 10}, false},
        {"narrow but poking above the bar before", {10, 11.1f, 9.5f, 10}, false},
        {"zero range", {10, 10, 10, 10}, false},
    };
    for (const Case& c : cases) {
        std::vector<TRangeOhlc> rows = lead;
        rows.push_back(c.bar);
        auto chart = OhlcChart(rows);
        EXPECT_EQ(range_rules::IsInsideNarrowRange(*chart, 4, 3), c.hit) << c.name;
    }
    auto chart = OhlcChart({{10, 10.5f, 9.5f, 10}});
    EXPECT_FALSE(range_rules::IsInsideNarrowRange(*chart, 1, 1)) << "bar 1 has no bar before";
}

TEST(RangeRules, VolatilityRatio) {
    auto chart = OhlcChart(QuietingRows());
    // After the bar come two short lengths, 6 and 10, the long length 20 and a percentage. The
    // last 10 moves are 0.2 % each, while the last 20, bars 23 to 42, hold eight moves of 4 %, a
    // root mean square of about 2.5 %. The ratio is far below 50 %.
    EXPECT_TRUE(range_rules::IsVolatilitySqueeze(*chart, 42, 6, 10, 20, 50));
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 30, 6, 10, 20, 50)) << "still swinging";
    // Equal lengths give equal volatilities: strictly below fails at 100 %.
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 42, 20, 20, 20, 100));
    EXPECT_TRUE(range_rules::IsVolatilitySqueeze(*chart, 42, 20, 20, 20, 101));
    // Twenty moves from close to close need 21 closes, and bar 20 has 20 up to itself, so the
    // answer has to be false. A long length of 100 is refused in the same way.
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 20, 6, 10, 20, 50)) << "long length at the bar index";
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 20, 6, 10, 100, 50));
}

TEST(RangeRules, VolatilityWithInsideNarrowOrWideBars) {
    std::vector<TRangeOhlc> rows = QuietingRows();
    // Rows count from 0 and bars from 1: rows[40] is bar 41 and rows[41] is bar 42, the tested
    // bar.
    const TRangeOhlc before = rows[40];
    const float c = rows[41].c;
    struct Case {
        const char* name;
        TRangeOhlc bar;
        int32_t ibnr_bar;  // the bar whose prices HVR/IBNR shows; 0 none
        bool wide;
    };
    // The close stays c in each row, even where it lies outside the high and low, so the quiet run
    // of closes is the same and the bar's range alone decides. The inside bar ties with the high
    // before and still counts as inside.
    const Case cases[] = {
        {"inside bar", {c, before.h, before.l * 1.001f, c}, 41, false},
        {"narrow range above the bar before", {c, before.h * 1.01f, before.h * 1.005f, c}, 42, false},
        {"wide range", {c, c * 1.05f, c * 0.95f, c}, 0, true},
        {"zero range", {c, before.h * 1.01f, before.h * 1.01f, c}, 0, false},
    };
    for (const Case& x : cases) {
        rows[41] = x.bar;
        auto chart = OhlcChart(rows);
        EXPECT_EQ(range_rules::VolatilityInsideOrNarrowBar(*chart, 42, 4, 6, 20, 50), x.ibnr_bar) << x.name;
        EXPECT_EQ(range_rules::IsVolatilityWideRange(*chart, 42, 10, 6, 20, 50), x.wide) << x.name;
        // The closes are as quiet as before, but a long length of 42 would need 43 of them, which
        // turns the 41 and 42 of the first two cases into 0.
        EXPECT_EQ(range_rules::VolatilityInsideOrNarrowBar(*chart, 42, 4, 6, 42, 50), 0)
            << x.name << ": long length at the bar index";
    }
}

}  // namespace range_studies_test

namespace range_studies_test {

// A store of its own for each test.
class RangeStudyStore : public ::testing::Test {
protected:
    void Store(const char* key, const char* value) { file_.Set(key, value); }
    setup_study_fixtures::TStudyStoreFile file_;
    // The pointer is borrowed. file_ owns the store and, as a fixture member, outlives the studies
    // made in a test body.
    TQVIniFile* store_raw() const { return file_.get(); }
};

// The bars of each hit of a scan, with the kinds checked to be 0.
std::vector<int32_t> RangeHitBars(TStudy& study, const TChart& chart) {
    std::vector<int32_t> bars;
    for (const auto& [bar, kind] : setup_study_fixtures::ScanHits(study, chart)) {
        EXPECT_EQ(kind, 0) << study.Name() << " bar " << bar;
        bars.push_back(bar);
    }
    return bars;
}

TEST_F(RangeStudyStore, NarrowRangeNamesAndMarks) {
    // The ranges are 4, 2, 0, 4 and 0.5. At length 1 no earlier range has to be beaten, so bar 3
    // drops out for its zero range and bar 1 for having no bar before it.
    auto chart = OhlcChart({{10, 12, 8, 10}, {10, 11, 9, 10}, {10, 10, 10, 10}, {10, 13, 9, 12}, {12, 12.5f, 12, 12}});
    Store("NRLength", "1");
    TNRStudy one(store_raw());
    EXPECT_EQ(RangeHitBars(one, *chart), (std::vector<int32_t>{2, 4, 5})) << "every bar with a range from bar 2";
    EXPECT_FALSE(one.Bullish || one.Bearish);

    TNRStudy defaults(nullptr);
    EXPECT_FALSE(defaults.Evaluate(*chart, 5)) << "a zero range in the window is never beaten";
    // Bar 3 now has a range of 1.5, so the 0.5 of bar 5 is the narrowest of the last four bars.
    chart = OhlcChart({{10, 12, 8, 10}, {10, 11, 9, 10}, {10, 11, 9.5f, 10}, {10, 13, 9, 12}, {12, 12.5f, 12, 12}});
    auto result = defaults.Evaluate(*chart, 5);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "NR 4");
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, 12.5f));
    EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, 12));
    EXPECT_EQ(result->CloseText, chart->FormatPrice(false, false, 12));

    Store("NRLength", "12");
    TNRStudy twelve(store_raw());
    std::vector<TRangeOhlc> rows;
    for (int i = 0; i < 12; ++i) rows.push_back({10, 12, 8, 10});
    rows.push_back({10, 11, 9, 10});
    auto long_chart = OhlcChart(rows);
    result = twelve.Evaluate(*long_chart, 13);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "NR 12");
}

TEST_F(RangeStudyStore, InsideBarResultsShowTheContainingBar) {
    // Bar 4 lies inside bar 3. Their closes (10 and 10.5), highs (10.5 and 11) and lows (9.5 and
    // 9) all differ, so the texts below show which bar was used.
    auto chart = OhlcChart({{10, 12, 8, 10}, {10, 12, 8, 10}, {9, 11, 9, 10.5f}, {10, 10.5f, 9.5f, 10}});
    Store("IBNRLength", "3");
    TIBNRStudy study(store_raw());
    auto result = study.Evaluate(*chart, 4);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "IB/NR");
    EXPECT_EQ(result->CloseText, chart->FormatPrice(false, false, 10.5f));
    EXPECT_EQ(result->NetChangeText, chart->FormatNetChange(3));
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, 11));
    EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, 9));
    EXPECT_FALSE(study.Evaluate(*chart, 1)) << "bar 1";
}

TEST_F(RangeStudyStore, VolatilityStudies) {
    std::vector<TRangeOhlc> rows = QuietingRows();
    const TRangeOhlc before = rows[40];
    rows[41] = {rows[41].c, before.h, before.l * 1.001f, rows[41].c};
    auto chart = OhlcChart(rows);
    Store("HVRLong", "20");
    Store("HVRIBNRLong", "20");
    Store("HVRWRLong", "20");

    THVRStudy hvr(store_raw());
    auto result = hvr.Evaluate(*chart, 42);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "HVR");
    EXPECT_EQ(result->CloseText, "");
    EXPECT_EQ(result->NetChangeText, "");
    EXPECT_EQ(result->BuyRefText, " ");
    EXPECT_FALSE(hvr.Evaluate(*chart, 20)) << "long length at the bar index";
    THVRStudy defaults(nullptr);
    auto hundred = OhlcChart(std::vector<TRangeOhlc>(rows.begin(), rows.begin() + 42));
    EXPECT_TRUE(RangeHitBars(defaults, *hundred).empty()) << "a long length of 100 on 42 bars";
    EXPECT_TRUE(RangeHitBars(defaults, *series_fixtures::WavyChart(100)).empty()) << "100 bars";

    THVRIBNRStudy ibnr(store_raw());
    result = ibnr.Evaluate(*chart, 42);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->CloseText, chart->FormatPrice(false, false, rows[40].c)) << "the bar before an inside bar";
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, before.h));

    THVRWRStudy wr(store_raw());
    EXPECT_FALSE(wr.Evaluate(*chart, 42)) << "an inside bar is no wide range";
    rows[41] = {rows[41].c, rows[41].c * 1.05f, rows[41].c * 0.95f, rows[41].c};
    // OhlcChart copies the prices into bars, so a change to rows reaches the study through a new
    // chart. Bar 42 now spans about 10 % of its close against 2 % for the bars before.
    chart = OhlcChart(rows);
    result = wr.Evaluate(*chart, 42);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "HVR/WR");
    EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, rows[41].l));
}

}  // namespace range_studies_test
