// The trend-filtered setups: the pullback pattern bar by bar, the strict
// outside bar, and their scans over one trend array against the one-bar
// tests that rebuild the trend at every bar.
#include "studies/trend_filtered_studies.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "core/tests/desk_fixture.h"
#include "studies/study_table.h"
#include "studies/trend_states.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace trend_studies_test {

struct HL {
    float high, low;
};

std::unique_ptr<TChart> TrendHLChart(std::initializer_list<HL> prices) {
    std::vector<series_fixtures::THLC> bars;
    for (const HL& p : prices) bars.push_back({p.high, p.low, (p.high + p.low) / 2});
    return series_fixtures::HLCChart(bars);
}

// A steady rise to bar 150 and a steady fall after it, bar ranges of 2,
// with a 15-bar motif: three bars against the trend (lower lows in the rise,
// higher highs in the fall), two inside bars, an outside bar.
std::unique_ptr<TChart> TrendMotifChart(int count) {
    auto bars = fixtures::Weekdays(fixtures::Day(2019, 1, 7), count);
    for (int i = 1; i <= count; ++i) {
        const bool rising = i <= 150;
        const float g = rising ? static_cast<float>(i) : static_cast<float>(300 - i);
        // Offsets of the bar's top and bottom from the trend, as in a rise.
        float top = 1.0f, bottom = -1.0f;
        const int at = i % 15;
        if (at >= 3 && at <= 5) {
            const float j = static_cast<float>(at - 2);
            top = 1.0f - 1.2f * j;
            bottom = -1.0f - 1.5f * j;
        } else if (at == 8) {
            top = -0.2f;
            bottom = -1.8f;
        } else if (at == 9) {
            top = -1.4f;
            bottom = -2.6f;
        } else if (at == 12) {
            top = 1.5f;
            bottom = -2.5f;
        }
        TBar& b = bars[static_cast<size_t>(i - 1)];
        b.High = 100.0f + g + (rising ? top : -bottom);
        b.Low = 100.0f + g + (rising ? bottom : -top);
        b.Open = b.Low + 0.25f * (b.High - b.Low);
        b.Close = b.Low + 0.75f * (b.High - b.Low);
    }
    return TChart::CreateFromBars('D', 2, bars);
}

trend_study::TTrendRule AdxRule() { return {}; }

trend_study::TTrendRule DtfRule() {
    trend_study::TTrendRule rule;
    rule.kind = 1;
    return rule;
}

}  // namespace trend_studies_test

TEST(TrendStudies, PullbackPatternBarByBar) {
    using trend_studies_test::TrendHLChart;
    struct Case {
        const char* name;
        std::unique_ptr<TChart> chart;
        bool bullish, bearish;
    };
    Case cases[] = {
        {"three lower lows", TrendHLChart({{10, 5}, {9, 4}, {8, 3}, {7, 2}}), true, false},
        {"three higher highs", TrendHLChart({{10, 5}, {11, 6}, {12, 7}, {13, 8}}), false, true},
        {"one bar within the bar before is tolerated",
         TrendHLChart({{10, 5}, {9.5f, 6}, {9, 4}, {8, 3}}), true, false},
        {"a tolerated bar whose high ties the bar before's",
         TrendHLChart({{10, 5}, {10, 6}, {9, 4}, {8, 3}}), true, false},
        {"a tolerated bar just above the bar before's high",
         TrendHLChart({{10, 5}, {10.01f, 6}, {9, 4}, {8, 3}}), false, false},
        {"a second tolerated bar clears the flag",
         TrendHLChart({{10, 5}, {9.5f, 6}, {9, 5.5f}, {8, 3}}), false, false},
        {"a low equal to the reference is not lower, then tolerated",
         TrendHLChart({{10, 5}, {9, 4}, {8, 3}, {8, 3}}), true, false},
        {"higher highs with one low at the bar before's tolerated",
         TrendHLChart({{10, 5}, {9, 5}, {11, 6}, {12, 7}}), false, true},
        {"higher highs with one low just below the bar before's",
         TrendHLChart({{10, 5}, {9, 4.99f}, {11, 6}, {12, 7}}), false, false},
    };
    for (auto& c : cases) {
        bool bullish = true, bearish = true;
        trend_study::PullbackPattern(*c.chart, 4, bullish, bearish);
        EXPECT_EQ(bullish, c.bullish) << c.name;
        EXPECT_EQ(bearish, c.bearish) << c.name;
    }
    // A cleared flag stays cleared.
    bool bullish = false, bearish = false;
    trend_study::PullbackPattern(*cases[0].chart, 4, bullish, bearish);
    EXPECT_FALSE(bullish);
}

TEST(TrendStudies, StrictOutsideBar) {
    using trend_studies_test::TrendHLChart;
    auto chart = TrendHLChart({{10, 5}, {11, 4}, {11, 3}, {11.01f, 3.2f}, {12, 2}});
    EXPECT_TRUE(trend_study::IsStrictOutsideBar(*chart, 2));
    EXPECT_FALSE(trend_study::IsStrictOutsideBar(*chart, 3)) << "an equal high is no outside day here";
    EXPECT_FALSE(trend_study::IsStrictOutsideBar(*chart, 4)) << "a low just above the bar before's";
    EXPECT_TRUE(trend_study::IsStrictOutsideBar(*chart, 5));
    EXPECT_FALSE(trend_study::IsStrictOutsideBar(*chart, 1)) << "bar 1 has no bar before";
}

TEST(TrendStudies, GannPullbackTrendLengthAndKind) {
    using trend_studies_test::TrendHLChart;
    auto chart = TrendHLChart({{10, 5}, {11, 6}, {12, 7}, {13, 8}, {12.5f, 7}, {12, 6}, {11.5f, 5}});
    auto rule = trend_studies_test::AdxRule();
    rule.adx_length = 4;   // the pattern alone decides
    bool bullish = false, bearish = false;
    trend_study::GannPullbackAt(*chart, 7, rule, bullish, bearish);
    EXPECT_TRUE(bullish);
    EXPECT_FALSE(bearish);
    rule.adx_length = 7;   // not below the bar index: still the pattern alone
    trend_study::GannPullbackAt(*chart, 7, rule, bullish, bearish);
    EXPECT_TRUE(bullish);
    rule.kind = 2;         // no trend source: nothing
    trend_study::GannPullbackAt(*chart, 7, rule, bullish, bearish);
    EXPECT_FALSE(bullish || bearish);
    EXPECT_TRUE(trend_study::GannPullbackBars(*chart, rule, 1, 7).empty());
}

// Every bar a scan marks is a bar the one-bar test accepts, and the other
// way round, from the first bar that has its trend states.
TEST(TrendStudies, ScansAgreeWithTheOneBarTests) {
    auto chart = trend_studies_test::TrendMotifChart(300);
    const int32_t last = chart->LastBarIndex();
    for (const auto& rule : {trend_studies_test::AdxRule(), trend_studies_test::DtfRule()}) {
        TTrendArray trend(last);
        ASSERT_TRUE(rule.BuildArray(*chart, trend, last));
        const auto bars = trend_study::GannPullbackBars(*chart, rule, 1, last);
        EXPECT_FALSE(bars.empty()) << "rule " << rule.kind;
        std::vector<int32_t> expected;
        for (int32_t i = trend.FirstValid() + 5; i <= last; ++i) {
            bool bullish = false, bearish = false;
            trend_study::GannPullbackAt(*chart, i, rule, bullish, bearish);
            if (bullish || bearish) expected.push_back(i);
        }
        EXPECT_EQ(bars, expected) << "rule " << rule.kind;
    }
}

// A scan that starts above bar 1 reads the same trend states as a scan of
// the whole chart, so it marks the same bars in its range.
TEST(TrendStudies, ScanFromALaterBarMarksTheSameBars) {
    auto chart = trend_studies_test::TrendMotifChart(300);
    using Bars = std::vector<int32_t>;
    const auto bars_of = [](const std::vector<trend_study::TTrendBar>& found) {
        Bars out;
        for (const auto& b : found) out.push_back(b.bar);
        return out;
    };
    struct Case {
        const char* name;
        std::function<Bars(int32_t first)> scan;
    };
    const Case kCases[] = {
        {"GP ADX", [&](int32_t f) { return trend_study::GannPullbackBars(*chart, trend_studies_test::AdxRule(), f, 300); }},
        {"GP DTF", [&](int32_t f) { return trend_study::GannPullbackBars(*chart, trend_studies_test::DtfRule(), f, 300); }},
        {"OSD/TC",
         [&](int32_t f) { return bars_of(trend_study::OutsideDayBars(*chart, trend_studies_test::DtfRule(), f, 300)); }},
        {"BOOM",
         [&](int32_t f) { return bars_of(trend_study::BoomerBars(*chart, trend_studies_test::AdxRule(), true, f, 300)); }},
        {"HVR/TBO",
         [&](int32_t f) {
             auto rule = trend_studies_test::AdxRule();
             rule.adx_ref = 25;
             return bars_of(trend_study::ContractionBars(*chart, rule, 6, 100, 40.0f, f, 300));
         }},
    };
    for (const auto& c : kCases) {
        const Bars whole = c.scan(1), part = c.scan(120);
        Bars whole_in_range;
        for (int32_t b : whole)
            if (b >= 120) whole_in_range.push_back(b);
        EXPECT_EQ(part, whole_in_range) << c.name;
        EXPECT_FALSE(whole_in_range.empty()) << c.name;
        EXPECT_LT(whole_in_range.size(), whole.size()) << c.name << ": hits before bar 120 too";
    }
}

// ---- the studies ----

namespace trend_studies_test {

std::vector<int32_t> HitBars(const THits& hits) {
    std::vector<int32_t> bars;
    for (int i = 0; i < hits.Count(); ++i) bars.push_back(hits.Item(i).Bar);
    return bars;
}

class TrendStudyStore : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        store_ = std::make_unique<TQVIniFile>("StudyOptions", DeskPath().string());
    }
    void Set(const char* key, const char* value) { store_->WriteString(key, value); }
    std::unique_ptr<TQVIniFile> store_;
};

}  // namespace trend_studies_test

using TrendStudyStore = trend_studies_test::TrendStudyStore;

// The scans read their trend arrays at the bar itself: a scan from bar 120
// to 300 marks the same bars in that range as a scan from bar 1, for each
// trend-filtered study (IBNR/TC, scanned bar by bar, included).
TEST(TrendStudies, StudiesScanFromALaterBarAsFromBarOne) {
    auto chart = trend_studies_test::TrendMotifChart(300);
    for (int tag : {13, 37, 11, 24, 14, 19}) {
        auto study = CreateStudy(tag);
        ASSERT_TRUE(study) << tag;
        THits whole, part;
        study->Scan(*chart, 1, 300, whole);
        const int count = study->Scan(*chart, 120, 300, part);
        EXPECT_EQ(count, part.Count()) << study->Name();
        std::vector<int32_t> whole_in_range;
        for (int32_t b : trend_studies_test::HitBars(whole))
            if (b >= 120) whole_in_range.push_back(b);
        EXPECT_EQ(trend_studies_test::HitBars(part), whole_in_range) << study->Name();
        EXPECT_FALSE(whole_in_range.empty()) << study->Name();
        for (int i = 0; i < part.Count(); ++i) {
            int kind = -1;
            ASSERT_TRUE(whole.FindBar(part.Item(i).Bar, kind));
            EXPECT_EQ(kind, part.Item(i).Kind) << study->Name() << " at " << part.Item(i).Bar;
        }
    }
}

// The one-array scans mark, with the kind of the trend, the bars the
// one-bar tests accept from the first bar with a trend state.
TEST(TrendStudies, StudyScansAgreeWithEvaluate) {
    auto chart = trend_studies_test::TrendMotifChart(300);
    for (int tag : {11, 14, 19}) {
        auto study = CreateStudy(tag);
        THits hits;
        study->Scan(*chart, 1, 300, hits);
        ASSERT_GT(hits.Count(), 0) << study->Name();
        const int32_t from = hits.Item(0).Bar;
        for (int32_t bar = from; bar <= 300; ++bar) {
            auto result = study->Evaluate(*chart, bar);
            int kind = -1;
            const bool hit = hits.FindBar(bar, kind);
            EXPECT_EQ(hit, result != nullptr) << study->Name() << " at " << bar;
            if (!hit || !result) continue;
            // The trend's direction: kind 2 up, 1 down; HVR/TBO shows it in its reference only.
            const bool up = tag == 19 ? result->BuyRefText != " " : study->Bullish;
            EXPECT_EQ(kind, up ? 2 : 1) << study->Name() << " at " << bar;
        }
    }
}

TEST(TrendStudies, OneBarAndEmptyRanges) {
    auto one = trend_studies_test::TrendMotifChart(1);
    for (int tag : {13, 37, 11, 24, 14, 19}) {
        auto study = CreateStudy(tag);
        THits hits;
        EXPECT_EQ(study->Scan(*one, 1, 1, hits), 0) << study->Name();
        EXPECT_EQ(study->Evaluate(*one, 1), nullptr) << study->Name();
        EXPECT_EQ(study->Scan(*one, 5, 4, hits), 0) << study->Name();
    }
}

TEST_F(TrendStudyStore, EdgesThroughTheStore) {
    auto chart = trend_studies_test::TrendMotifChart(300);
    THits hits;
    {
        Set("GPTrend", "2");
        TGPStudy gp(store_.get());
        EXPECT_EQ(gp.Scan(*chart, 1, 300, hits), 0) << "GPTrend 2 has no trend source";
        Set("GPTrend", "1");
        gp.OptionsChanged = true;
        EXPECT_GT(gp.Scan(*chart, 1, 300, hits), 0) << "the dynamic filter after an OK";
    }
    {
        // BOOM without its trend rule: every second inside bar, kind 0.
        Set("BOOMUseTrendRule", "0");
        TBOOMERSStudy boom(store_.get());
        boom.Scan(*chart, 1, 300, hits);
        ASSERT_GT(hits.Count(), 0);
        for (int i = 0; i < hits.Count(); ++i) EXPECT_EQ(hits.Item(i).Kind, 0);
        auto result = boom.Evaluate(*chart, hits.Item(0).Bar);
        ASSERT_TRUE(result);
        EXPECT_TRUE(boom.Bullish && boom.Bearish);
        EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, chart->GetHigh(hits.Item(0).Bar - 1)))
            << "the references of the first inside bar";
    }
    {
        // HVR/TBO: a result sets neither flag; a changed ratio is used by the next scan.
        THVRTBOStudy hvr(store_.get());
        const int before = hvr.Scan(*chart, 1, 300, hits);
        ASSERT_GT(before, 0);
        auto result = hvr.Evaluate(*chart, hits.Item(0).Bar);
        ASSERT_TRUE(result);
        EXPECT_FALSE(hvr.Bullish || hvr.Bearish);
        EXPECT_TRUE(result->BuyRefText != " " || result->SellRefText != " ");
        Set("HVRTBOPct", "1");
        hvr.OptionsChanged = true;
        EXPECT_LT(hvr.Scan(*chart, 1, 300, hits), before);
    }
}

// BOOM without its trend rule marks the second of two inside bars, each
// inside the bar before it; bar 1 has no bar before it, so neither bar 1 nor
// bar 2 is ever marked. Scan and the one-bar test agree row by row.
TEST_F(TrendStudyStore, BoomWithoutTheTrendRuleOnShortCharts) {
    using trend_studies_test::HL;
    struct Case {
        const char* name;
        std::vector<HL> bars;
        std::vector<int32_t> marked;
    };
    const Case kCases[] = {
        {"bar 2 inside bar 1, bar 3 outside bar 2", {{10, 5}, {9, 6}, {11, 4}}, {}},
        {"bar 2 inside bar 1 on a two-bar chart", {{10, 5}, {9, 6}}, {}},
        {"bars 2 and 3 inside the bar before", {{10, 5}, {9, 6}, {8, 7}}, {3}},
        {"bars 3 and 4 inside, bar 2 outside", {{10, 5}, {11, 4}, {10, 5}, {9, 6}}, {4}},
        {"bars 2 to 4 inside", {{10, 5}, {9, 6}, {8.5f, 6.5f}, {8, 7}}, {3, 4}},
    };
    Set("BOOMUseTrendRule", "0");
    TBOOMERSStudy boom(store_.get());
    for (const Case& c : kCases) {
        std::vector<series_fixtures::THLC> prices;
        for (const HL& p : c.bars) prices.push_back({p.high, p.low, (p.high + p.low) / 2});
        auto chart = series_fixtures::HLCChart(prices);
        const auto last = static_cast<int32_t>(c.bars.size());
        THits hits;
        boom.Scan(*chart, 1, last, hits);
        EXPECT_EQ(trend_studies_test::HitBars(hits), c.marked) << c.name;
        std::vector<int32_t> evaluated;
        for (int32_t bar = 1; bar <= last; ++bar)
            if (boom.Evaluate(*chart, bar)) evaluated.push_back(bar);
        EXPECT_EQ(evaluated, c.marked) << c.name;
    }
}

// A GP pullback in an up trend whose chosen line is above the upper band
// is reported as bearish.
TEST_F(TrendStudyStore, StochRsiTurnsAnUpTrendPullbackBearish) {
    auto chart = trend_studies_test::TrendMotifChart(300);
    TGPStudy gp(nullptr);
    THits pullbacks;
    gp.Scan(*chart, 1, 150, pullbacks);
    ASSERT_GT(pullbacks.Count(), 0);
    const int32_t bar = pullbacks.Item(0).Bar;
    ASSERT_TRUE(gp.Evaluate(*chart, bar));
    ASSERT_TRUE(gp.Bullish) << "a pullback in the rise";

    trend_study::TStochRsiLine line(*chart, {}, bar);
    float value = 0;
    ASSERT_TRUE(line.ValueAt(bar, value));
    // Bands on either side of the line's value there.
    Set("GPStoRSIUpperPct", std::to_string(static_cast<int>(value) - 1).c_str());
    Set("GPStoRSILowerPct", "0");
    TGPStoRSIStudy stoch(store_.get());
    auto result = stoch.Evaluate(*chart, bar);
    ASSERT_TRUE(result);
    EXPECT_TRUE(stoch.Bearish);
    EXPECT_FALSE(stoch.Bullish);
    EXPECT_EQ(result->Name, "GP/StochRSI");
    EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, chart->GetLow(bar)));
    THits hits;
    stoch.Scan(*chart, 1, 300, hits);
    int kind = -1;
    EXPECT_TRUE(hits.FindBar(bar, kind));
}
