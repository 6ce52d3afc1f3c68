// The expansion and momentum setups on crafted bars: for each, a hit, a tie
// at its boundary that still passes (or fails, as its rule says) and a near
// miss.
#include "studies/expansion_studies.h"

#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/desk_fixture.h"
#include "studies/tests/series_fixtures.h"
#include "studies/study_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace expansion_studies_test {

// Each triple is one bar's high, low and close. Bars are numbered from 1, so a chart of five
// triples ends at bar 5, and that last bar is the one the tables test.
std::unique_ptr<TChart> ExpansionChart(std::initializer_list<series_fixtures::THLC> prices) {
    return series_fixtures::HLCChart(prices);
}

// A row owns its chart through a move-only pointer. The tables are therefore plain arrays, whose
// elements are initialised in place; a std::vector filled from a braced list would have to copy
// the rows and would not compile.
struct ExpansionCase {
    const char* name;
    std::unique_ptr<TChart> chart;
    bool bullish, bearish;
};

// Takes a plain function pointer, so only a lambda without captures fits. The lengths a table is
// written for must stand as constants inside that lambda and be the same for each row.
void ExpectExpansionCases(const char* study, ExpansionCase* cases, size_t count,
                          bool (*test)(const TChart&, int32_t, bool&, bool&)) {
    for (size_t i = 0; i < count; ++i) {
        const ExpansionCase& c = cases[i];
        // Both flags start as the opposite of what is expected. A setup function that returns
        // early without writing its outputs then fails the row, even where the expected answer is
        // false for both.
        bool bullish = !c.bullish, bearish = !c.bearish;
        const bool found = test(*c.chart, c.chart->LastBarIndex(), bullish, bearish);
        EXPECT_EQ(bullish, c.bullish) << study << ": " << c.name;
        EXPECT_EQ(bearish, c.bearish) << study << ": " << c.name;
        // The return value must agree with the flags: true when either direction was found, false
        // when neither was.
        EXPECT_EQ(found, c.bullish || c.bearish) << study << ": " << c.name;
    }
}

}  // namespace expansion_studies_test

// Length 5, range window 3; the tested bar is the last (10 .. 14, range 4).
TEST(ExpansionStudies, ExpansionBreakoutTable) {
    using expansion_studies_test::ExpansionChart;
    // The last bar's high of 14 and range of 4 are measured against the bars before it. A range of
    // 13.5 - 9.5 = 4 is a tie and passes, while 13.5 - 9.49 = 4.01 is wider and blocks both
    // directions. The high and low must be strictly new: a 14 on the first bar cancels the bullish
    // side, yet the low of 10 under four lows of 11 still reports bearish.
    expansion_studies_test::ExpansionCase cases[] = {
        {"a new high, the widest of its window",
         ExpansionChart({{13, 9, 11}, {12, 9, 10}, {13, 10, 12}, {13.5f, 11, 12}, {14, 10, 13}}), true, false},
        {"a bar before as wide counts",
         ExpansionChart({{13, 9, 11}, {12, 9, 10}, {13, 10, 12}, {13.5f, 9.5f, 12}, {14, 10, 13}}), true, false},
        {"a bar before just wider blocks both",
         ExpansionChart({{13, 9, 11}, {12, 9, 10}, {13, 10, 12}, {13.5f, 9.49f, 12}, {14, 10, 13}}), false, false},
        {"a wider bar outside the range window does not block",
         ExpansionChart({{13, 5, 11}, {12, 9, 10}, {13, 10, 12}, {13.5f, 11, 12}, {14, 10, 13}}), true, false},
        {"an equal high four bars back is no new high",
         ExpansionChart({{14, 11, 12}, {12, 11, 11}, {13, 11, 12}, {13.5f, 11, 12}, {14, 10, 13}}), false, true},
        {"a new high and a new low: both",
         ExpansionChart({{13, 11, 12}, {12, 11, 11}, {13, 11, 12}, {13.5f, 11, 12}, {14, 10, 13}}), true, true},
        {"a zero range is nothing", ExpansionChart({{13, 9, 11}, {12, 9, 10}, {13, 10, 12}, {9, 8, 8}, {14, 14, 14}}),
         false, false},
        {"fewer bars than the length", ExpansionChart({{12, 9, 10}, {13, 10, 12}, {13.5f, 11, 12}, {14, 10, 13}}),
         false, false},
    };
    // The 5 is the number of bars for the new high or low, and the 3 is the shorter window for
    // comparing ranges. That is why a range of 8 on the first bar does no harm.
    expansion_studies_test::ExpectExpansionCases(
        "EB", cases, std::size(cases), [](const TChart& chart, int32_t bar, bool& bullish, bool& bearish) {
            return expansion_study::ExpansionBreakout(chart, bar, 5, 3, bullish, bearish);
        });
}

// A 3-bar simple average of the closes; range window 3.
TEST(ExpansionStudies, ExpansionPivotTable) {
    using expansion_studies_test::ExpansionChart;
    // A bar straddles when the average lies between its low and high. In "neither straddles" the
    // averages are (10 + 15 + 19) / 3 = 14.67 under a low of 16, and (10 + 10 + 15) / 3 = 11.67
    // under a low of 12, so the setup fails on both bars. In the three-bar row the last bar does
    // straddle 11.33, but the bar before has no average yet, and that alone gives nothing.
    expansion_studies_test::ExpansionCase cases[] = {
        // Average at bar 5: (10 + 11 + 13) / 3 = 11.33; the bar straddles it.
        {"straddles its average and closes above",
         ExpansionChart({{11, 9, 10}, {11, 9, 10}, {11, 9, 10}, {12, 10, 11}, {14, 10, 13}}), true, false},
        {"closes below", ExpansionChart({{11, 9, 10}, {11, 9, 10}, {13, 11, 12}, {14, 12, 13}, {14, 10, 11}}), false,
         true},
        {"as wide as the widest bar before counts",
         ExpansionChart({{11, 9, 10}, {11, 9, 10}, {11, 9, 10}, {12, 8, 11}, {14, 10, 13}}), true, false},
        {"just narrower than a bar before",
         ExpansionChart({{11, 9, 10}, {11, 9, 10}, {11, 9, 10}, {12, 7.99f, 11}, {14, 10, 13}}), false, false},
        // Average at bar 5: (10 + 13 + 17) / 3 = 13.33, below the bar's low;
        // at bar 4: (10 + 10 + 13) / 3 = 11, inside the bar before.
        {"only the bar before straddles its average",
         ExpansionChart({{11, 9, 10}, {11, 9, 10}, {11, 9, 10}, {14, 10, 13}, {18, 14, 17}}), true, false},
        {"neither straddles", ExpansionChart({{11, 9, 10}, {11, 9, 10}, {11, 9, 10}, {16, 12, 15}, {20, 16, 19}}),
         false, false},
        {"the average not yet valid before the bar", ExpansionChart({{11, 9, 10}, {12, 9, 11}, {14, 10, 13}}), false,
         false},
    };
    expansion_studies_test::ExpectExpansionCases(
        "EP", cases, std::size(cases), [](const TChart& chart, int32_t bar, bool& bullish, bool& bearish) {
            return expansion_study::ExpansionPivot(chart, bar, 3, 3, bullish, bearish);
        });
}

// Length 3: the bar before must make the highest high (or lowest low) of 3.
TEST(ExpansionStudies, SlingshotTable) {
    using expansion_studies_test::ExpansionChart;
    // In the first row bar 4's high of 13 tops 11 and 12, and bar 5's low of 10.5 falls under bar
    // 4's low of 11. Both comparisons are strict: a 13 on bar 3 spoils the new high, and a last
    // low of exactly 11 is not below. The window of 3 ends at the bar before, so the tested bar
    // must be at least bar 4; a three-bar chart gives nothing.
    expansion_studies_test::ExpansionCase cases[] = {
        {"the bar trades below a new high's low",
         ExpansionChart({{10, 8, 9}, {11, 9, 10}, {12, 10, 11}, {13, 11, 12}, {12.5f, 10.5f, 11}}), true, false},
        {"the bar trades above a new low's high",
         ExpansionChart({{14, 12, 13}, {13, 11, 12}, {12, 10, 11}, {11, 9, 10}, {11.5f, 9.5f, 11}}), false, true},
        {"an equal high two bars before the bar before",
         ExpansionChart({{10, 8, 9}, {11, 9, 10}, {13, 10, 11}, {13, 11, 12}, {12.5f, 10.5f, 11}}), false, false},
        {"a low equal to the bar before's is not below",
         ExpansionChart({{10, 8, 9}, {11, 9, 10}, {12, 10, 11}, {13, 11, 12}, {12.5f, 11, 11}}), false, false},
        {"the length must be below the bar index", ExpansionChart({{11, 9, 10}, {13, 11, 12}, {12.5f, 10.5f, 11}}),
         false, false},
    };
    expansion_studies_test::ExpectExpansionCases(
        "SLING", cases, std::size(cases), [](const TChart& chart, int32_t bar, bool& bullish, bool& bearish) {
            return expansion_study::Slingshot(chart, bar, 3, bullish, bearish);
        });
}

// Averages of 2 and 3 closes, end zones of 25%: the last bar (10 .. 14)
// closes at 13, the top zone's edge, after a bar that closed at its bottom
// zone's edge.
TEST(ExpansionStudies, SnapBack180Table) {
    using expansion_studies_test::ExpansionChart;
    // With a range of 10 to 14, 25% makes each end zone 1 point deep: the top zone starts at 13
    // and the bottom zone ends at 11. In the first row the averages are (11 + 13) / 2 = 12 and (11
    // + 11 + 13) / 3 = 11.67, both under the close of 13.
    expansion_study::TSnapBackRule rule;
    rule.short_length = 2;
    rule.long_length = 3;
    rule.percent = 25;
    // Carries the filter setting per row, which the shared helper's function pointer could not
    // pass on to the rule.
    struct Case {
        const char* name;
        std::unique_ptr<TChart> chart;
        bool use_filter;
        bool bullish, bearish;
    };
    // The long average alone can refuse a bar: closes of 19, 11 and 13 average 14.33, above the
    // close of 13, though the short average is 12. With the filter on, a high of 14 fails against
    // the 15 two bars back, while 14.5 beats 12 and 14. The first row passes unfiltered even
    // though its high only ties the bar before.
    Case cases[] = {
        {"closes at the top zone's edge after a close at the bottom's",
         ExpansionChart({{12, 10, 11}, {14, 10, 11}, {14, 10, 13}}), false, true, false},
        {"closes just below the top zone", ExpansionChart({{12, 10, 11}, {14, 10, 11}, {14, 10, 12.99f}}), false,
         false, false},
        {"the bar before closed just above its bottom zone",
         ExpansionChart({{12, 10, 11}, {14, 10, 11.01f}, {14, 10, 13}}), false, false, false},
        {"the mirror below both averages", ExpansionChart({{14, 12, 13}, {14, 10, 13}, {14, 10, 11}}), false, false,
         true},
        {"the close not above the long average",
         ExpansionChart({{20, 18, 19}, {14, 10, 11}, {14, 10, 13}}), false, false, false},
        {"the filter wants a new high", ExpansionChart({{15, 10, 11}, {14, 10, 11}, {14, 10, 13}}), true, false,
         false},
        {"the filter passes a new high", ExpansionChart({{12, 10, 11}, {14, 10, 11}, {14.5f, 10.5f, 13.5f}}), true,
         true, false},
        {"too few bars for the long average never reports", ExpansionChart({{14, 10, 11}, {14, 10, 13}}), false,
         false, false},
        {"a zero range", ExpansionChart({{12, 10, 11}, {14, 10, 11}, {13, 13, 13}}), false, false, false},
    };
    for (auto& c : cases) {
        // One rule object serves the whole loop, so the filter must be set again for each row or
        // the previous row's setting would carry over.
        rule.use_filter = c.use_filter;
        rule.extreme_length = 3;
        bool bullish = !c.bullish, bearish = !c.bearish;
        expansion_study::SnapBack180(*c.chart, c.chart->LastBarIndex(), rule, bullish, bearish);
        EXPECT_EQ(bullish, c.bullish) << c.name;
        EXPECT_EQ(bearish, c.bearish) << c.name;
    }
    // With a long average of 2 the two-bar chart is long enough.
    auto two = ExpansionChart({{14, 10, 11}, {14, 10, 13}});
    // The filter has to be off here: the last high of 14 only ties the first bar's, so it is no
    // new high. With both lengths at 2 the averages are (11 + 13) / 2 = 12, under the close of 13.
    rule.use_filter = false;
    rule.long_length = 2;
    bool bullish = false, bearish = false;
    EXPECT_TRUE(expansion_study::SnapBack180(*two, 2, rule, bullish, bearish));
    EXPECT_TRUE(bullish);
}

// ---- the studies ----

namespace expansion_studies_test {

// Gives each test an options store opened on the desk's path. The studies are handed a raw pointer
// to it, so the store must outlive them; it does, because they are locals of the test body and the
// store is a fixture member.
class ExpansionStudyStore : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        store_ = std::make_unique<TQVIniFile>("StudyOptions", DeskPath().string());
    }
    std::unique_ptr<TQVIniFile> store_;
};

}  // namespace expansion_studies_test

using ExpansionStudyStore = expansion_studies_test::ExpansionStudyStore;

TEST_F(ExpansionStudyStore, ResultsAndScanMarks) {
    using expansion_studies_test::ExpansionChart;
    // An option key is the study's name followed by the option's. The values are written before
    // the studies are constructed and match the lengths of the tables above, so the same bars can
    // be used again.
    store_->WriteString("EBLength", "5");
    store_->WriteString("EBRange", "3");
    store_->WriteString("SLINGLength", "3");
    // An outside bar that makes a new high and a new low over 5 bars: both
    // references and the bullish mark.
    auto outside = ExpansionChart({{13, 11, 12}, {12, 11, 11}, {13, 11, 12}, {13.5f, 11, 12}, {14, 10, 13}});
    TEBStudy eb(store_.get());
    auto result = eb.Evaluate(*outside, 5);
    ASSERT_TRUE(result);
    EXPECT_TRUE(eb.Bullish && eb.Bearish);
    // When both directions are found the single mark is the bullish one, 2; a bearish result alone
    // gives 1, as the scan below shows. The buy reference is the bar's high and the sell reference
    // its low.
    EXPECT_EQ(result->HitKind, 2);
    EXPECT_EQ(result->Name, "EB");
    EXPECT_EQ(result->BuyRefText, outside->FormatPrice(false, false, 14));
    EXPECT_EQ(result->SellRefText, outside->FormatPrice(false, false, 10));
    // Bearish only: marked below the low.
    auto low = ExpansionChart({{14, 11, 12}, {12, 11, 11}, {13, 11, 12}, {13.5f, 11, 12}, {14, 10, 13}});
    THits hits;
    // The scan covers bars 1 to 5 and returns the number of hits. Bars 1 to 4 have fewer than the
    // five bars the length asks for, so only bar 5 can be marked.
    EXPECT_EQ(eb.Scan(*low, 1, 5, hits), 1);
    EXPECT_EQ(hits.Item(0).Bar, 5);
    EXPECT_EQ(hits.Item(0).Kind, 1);

    // SLING shows the bar before's close, net change and extremes.
    auto sling = ExpansionChart({{10, 8, 9}, {11, 9, 10}, {12, 10, 11}, {13, 11, 12}, {12.5f, 10.5f, 11}});
    TSlingStudy study(store_.get());
    result = study.Evaluate(*sling, 5);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->HitKind, 2);
    // The expected figures come from bar 4, not from the evaluated bar 5: its close of 12, its net
    // change and its high of 13. The direction that was not found shows a single blank, not an
    // empty text.
    EXPECT_EQ(result->CloseText, sling->FormatPrice(false, false, 12));
    EXPECT_EQ(result->NetChangeText, sling->FormatNetChange(4));
    EXPECT_EQ(result->BuyRefText, sling->FormatPrice(false, false, 13));
    EXPECT_EQ(result->SellRefText, " ");
}

TEST_F(ExpansionStudyStore, OptionsWithKeysBeginningWithADigit) {
    using expansion_studies_test::ExpansionChart;
    auto chart = ExpansionChart({{12, 10, 11}, {14, 10, 11}, {14.5f, 10.5f, 13.5f}});
    // Built while the store holds none of these keys, so it shows the default long average of 50.
    // Three bars cannot fill that, and Evaluate answers with a null result.
    T180sStudy defaults(store_.get());
    EXPECT_EQ(defaults.Rule().long_length, 50);
    EXPECT_EQ(defaults.Evaluate(*chart, 3), nullptr) << "too few bars for the long average";
    store_->WriteString("180sShort", "2");
    store_->WriteString("180sLong", "3");
    store_->WriteString("180sPct", "25");
    store_->WriteString("180sFilter", "1");
    store_->WriteString("180sLength", "3");
    // A second study is built after the keys are written. The last bar runs from 10.5 to 14.5, its
    // top zone starts at 13.5 where it closes, and its high is new over 3 bars, so the filter lets
    // it through.
    T180sStudy study(store_.get());
    EXPECT_TRUE(study.Rule().use_filter);
    auto result = study.Evaluate(*chart, 3);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->HitKind, 2);
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, 14.5f));
}

// A single bar has no bar before it and cannot fill a window, so the scan from bar 1 to bar 1 must
// return no hits rather than read outside the chart.
TEST(ExpansionStudies, OneBarChartGivesNothing) {
    auto one = expansion_studies_test::ExpansionChart({{14, 10, 13}});
    for (int tag : {10, 15, 16, 17}) {
        auto study = CreateStudy(tag);
        ASSERT_TRUE(study) << tag;
        THits hits;
        EXPECT_EQ(study->Scan(*one, 1, 1, hits), 0) << study->Name();
    }
}
