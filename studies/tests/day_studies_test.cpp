// The reversal-day studies over a 20-bar chart whose swings come from a
// fake swings source: a high at bar 3, a low at bar 10, a high at bar 16.
#include "studies/day_studies.h"

#include "core/chart.h"
#include "core/swing_source.h"
#include "core/tests/chart_fixtures.h"
#include "studies/formula_day_study.h"
#include "studies/tests/setup_study_fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace day_studies_test {

// One turning point: its bar, counted from 1, and whether it is a low (true) or a high (false).
struct TPivotAt {
    int bar;
    bool low;
};

// Pivots by degree; the pivot of a bar is the last one strictly before it
// (the first one when none is), as the swings manager answers.
class TFakeDaySwings : public TSwingSource {
public:
    // The pivots of a degree must be listed in rising bar order, since the search below walks
    // forward and stops at the first one that is not before the bar.
    std::map<int, std::vector<TPivotAt>> pivots;
    bool GetSwingAtBar(int degree, int bar, int& next_pivot_bar, int& pivot_bar) override {
        const auto it = pivots.find(degree);
        // A degree with fewer than two pivots counts as having none. The false returned here also
        // stands for a high pivot, so a caller has to look at pivot_bar, which is -1;
        // next_pivot_bar is left untouched.
        if (it == pivots.end() || it->second.size() < 2) {
            pivot_bar = -1;
            return false;
        }
        const std::vector<TPivotAt>& p = it->second;
        // The comparison is strict, so a bar that is itself a pivot still belongs to the swing
        // before it. With pivots at 3, 10 and 16, bar 10 gets pivot 3 and next pivot 10, while bar
        // 12 gets 10 and 16.
        size_t i = 0;
        while (i + 1 < p.size() && p[i + 1].bar < bar) ++i;
        pivot_bar = p[i].bar;
        // After the last pivot there is no next one: bar 18 gets pivot 16 and -1.
        next_pivot_bar = i + 1 < p.size() ? p[i + 1].bar : -1;
        return p[i].low;
    }
};

struct TDayOhlc {
    int bar;
    float o, h, l, c;
};

// Centres rise to bar 3, fall by 2 to bar 10, rise to bar 16 and fall to
// bar 20; open equals close, so no bar of the base is a day of any kind.
std::vector<TBar> DayBaseBars() {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2022, 1, 3), 20);
    for (int i = 1; i <= 20; ++i) {
        // The pieces meet at the turning bars: the centre is 104 at bar 3, 90 at bar 10, 102 at
        // bar 16 and 94 at bar 20. The cases rely on these values, for example on bar 9 having
        // open and close 92, high 93 and low 91.
        const float c = i <= 3 ? 98.0f + 2.0f * static_cast<float>(i)
                        : i <= 10 ? 104.0f - 2.0f * static_cast<float>(i - 3)
                        : i <= 16 ? 90.0f + 2.0f * static_cast<float>(i - 10)
                                  : 102.0f - 2.0f * static_cast<float>(i - 16);
        TBar& b = bars[static_cast<size_t>(i - 1)];
        b.Open = b.Close = c;
        b.High = c + 1;
        b.Low = c - 1;
    }
    return bars;
}

// Keeps the chart together with the swings it points to. The swings live on the heap, so the
// address given to the chart stays good when this struct is moved.
struct TDayChart {
    std::unique_ptr<TChart> chart;
    std::unique_ptr<TFakeDaySwings> swings;
};

// Replaces whole bars of the base by bar number (1 to 20) and leaves the rest alone. Without
// attach_swings the pivots are still filled in, but the chart does not get them.
TDayChart DayChartWith(const std::vector<TDayOhlc>& changes, bool attach_swings = true) {
    std::vector<TBar> bars = DayBaseBars();
    for (const TDayOhlc& x : changes) {
        TBar& b = bars[static_cast<size_t>(x.bar - 1)];
        b.Open = x.o;
        b.High = x.h;
        b.Low = x.l;
        b.Close = x.c;
    }
    TDayChart out{TChart::CreateFromBars('D', 2, bars), std::make_unique<TFakeDaySwings>()};
    // Degree 1 matches the turns of the base bars. Degree 2 has its low at bar 1, so bar 10 there
    // comes after a low instead of a high.
    out.swings->pivots[1] = {{3, false}, {10, true}, {16, false}};
    out.swings->pivots[2] = {{1, true}, {16, false}};
    if (attach_swings) out.chart->AttachSwings(out.swings.get());
    return out;
}

enum TDaySide { kNoDay, kBullishDay, kBearishDay };

// A bullish reversal day at the swing low (bar 10), and its bearish mirror
// at the swing high (bar 16).
const TDayOhlc kRdLow{10, 89.5f, 93, 89, 92.5f};
// Both bars keep one edge level with the bar before: the bullish one has the same high, 93, and
// this one the same low, 99. They make reversal days without being outside days.
const TDayOhlc kRdHigh{16, 101.5f, 103.5f, 99, 99.5f};

// One expectation: the day kind tested at a bar, the bars changed from the base, and the side that
// should come out.
struct TDayCase {
    const char* name;
    uint8_t kind;
    int bar;
    std::vector<TDayOhlc> changes;
    TDaySide side;
};

const std::vector<TDayCase>& DayCases() {
    using namespace day_rules;
    // The near misses differ from a hit by one small step. Bar 9 opens at 92, so a KRD open of
    // 92.2 passes and 91.8 fails. A bar from 89 to 92 has its bottom third ending at 90, so an SD
    // open of 90 passes and 90.1 fails.
    static const std::vector<TDayCase> cases = {
        {"RD at the swing low", kRD, 10, {kRdLow}, kBullishDay},
        {"RD closing below the close before", kRD, 10, {{10, 89.5f, 93, 89, 91.9f}}, kNoDay},
        {"RD at the swing high", kRD, 16, {kRdHigh}, kBearishDay},
        {"RD with an earlier equal low", kRD, 10, {kRdLow, {8, 94, 95, 89, 94}}, kNoDay},
        {"RD in a rising swing", kRD, 12, {{12, 91.5f, 95, 90.5f, 94.5f}}, kNoDay},
        {"RD after the last pivot", kRD, 18, {{18, 100, 101.5f, 97, 97.5f}}, kNoDay},
        {"RD without swings", kRD, 10, {kRdLow}, kNoDay},
        // The swings answer the first pivot for a bar before it: no swing yet.
        {"RD before the first pivot", kRD, 2, {{2, 99, 101.5f, 98, 101}}, kNoDay},
        {"KRD opening above the open before", kKRD, 10, {{10, 92.2f, 93, 89, 92.5f}}, kBullishDay},
        {"KRD opening below the open before", kKRD, 10, {{10, 91.8f, 93, 89, 92.5f}}, kNoDay},
        {"OSRD with a higher high", kOSRD, 10, {{10, 89.5f, 93.5f, 89, 92.5f}}, kBullishDay},
        {"OSRD with an equal high", kOSRD, 10, {{10, 89.5f, 93, 89, 92.5f}}, kNoDay},
        {"OSKRD outside and above the open", kOSKRD, 10, {{10, 92.2f, 93.5f, 89, 92.5f}}, kBullishDay},
        {"OSKRD outside only", kOSKRD, 10, {{10, 89.5f, 93.5f, 89, 92.5f}}, kNoDay},
        {"SD bullish shape", kSD, 10, {{10, 89.5f, 92, 89, 91.5f}}, kBullishDay},
        {"SD open just above the bottom third", kSD, 10, {{10, 90.1f, 92, 89, 91.5f}}, kNoDay},
        {"SD open on the bottom third", kSD, 10, {{10, 90, 92, 89, 91.5f}}, kBullishDay},
        {"SBRD after a bearish bar", kSBRD, 10, {{9, 92.9f, 93, 91, 91.1f}, {10, 89.5f, 92, 89, 91.5f}}, kBullishDay},
        {"SBRD after a plain bar", kSBRD, 10, {{10, 89.5f, 92, 89, 91.5f}}, kNoDay},
        {"SBRD never tests bar 2", kSBRD, 2, {{1, 100, 101, 97, 97.2f}, {2, 96.5f, 98, 96, 97.8f}}, kNoDay},
        {"RCD two bars after the low", kRCD, 12, {{12, 93.5f, 95, 93, 94.5f}}, kBullishDay},
        {"RCD five bars after the low", kRCD, 15, {{15, 99.5f, 101, 99, 100.5f}}, kNoDay},
        {"RCD after a low that is an RD", kRCD, 12, {kRdLow, {12, 93.5f, 95, 93, 94.5f}}, kNoDay},
        {"RCD after the last pivot", kRCD, 18, {{18, 100, 101.5f, 97, 97.5f}}, kBearishDay},
    };
    return cases;
}

TEST(DayStudies, EachKindWithAndWithoutAHit) {
    for (const TDayCase& c : DayCases()) {
        // The case's name decides whether the swings are attached, so the words "without swings"
        // must stay in that name.
        const bool attach = std::string(c.name).find("without swings") == std::string::npos;
        TDayChart d = DayChartWith(c.changes, attach);
        // Both flags start true so that a miss has to clear them; had they started false, the
        // check below would prove nothing.
        bool bullish = true, bearish = true;
        const bool hit = day_rules::IsDayAt(c.kind, *d.chart, 1, c.bar, bullish, bearish);
        const TDaySide side = !hit ? kNoDay : bullish ? kBullishDay : kBearishDay;
        EXPECT_EQ(side, c.side) << c.name;
        if (!hit) {
            EXPECT_FALSE(bullish || bearish) << c.name;
        }
    }
}

TEST(DayStudies, TheDegreeChoosesThePivots) {
    // In degree 2 the bar before the low lies after a low pivot (bar 1), so
    // a bullish day there is not at a turn.
    TDayChart d = DayChartWith({kRdLow});
    bool bullish = false, bearish = false;
    EXPECT_TRUE(day_rules::IsDayAt(day_rules::kRD, *d.chart, 1, 10, bullish, bearish));
    EXPECT_FALSE(day_rules::IsDayAt(day_rules::kRD, *d.chart, 2, 10, bullish, bearish));
    // The fake has no entry for degree 3 and answers pivot bar -1, which must lead to no day.
    EXPECT_FALSE(day_rules::IsDayAt(day_rules::kRD, *d.chart, 3, 10, bullish, bearish)) << "a degree without pivots";
}

}  // namespace day_studies_test

namespace day_studies_test {

using THitList = std::vector<std::pair<int32_t, int>>;

TEST(DayStudies, ScanEvaluateAndTheStoredDegree) {
    TDayChart d = DayChartWith({kRdLow, kRdHigh});
    setup_study_fixtures::TStudyStoreFile store;
    // The degree has not been set in the store yet, and the hits expected below are those of
    // degree 1; in degree 2, bar 10 would not be one.
    TRDStudy rd(store.get());
    EXPECT_TRUE(rd.NeedsSwings);
    EXPECT_EQ(rd.HelpContext, 4221);
    EXPECT_EQ(rd.Name(), "RD");
    EXPECT_EQ(setup_study_fixtures::ScanHits(rd, *d.chart), (THitList{{10, kHitBelowLow}, {16, kHitAboveHighKind2}}));

    auto result = rd.Evaluate(*d.chart, 10);
    // ASSERT stops the test here on a null result, because the lines below read through it.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "RD");
    // The expected text comes from the chart's own formatting of the close 92.5, so the check does
    // not depend on how many decimals are shown. A bullish day gives this text as the buy
    // reference too, and a single space as the sell reference.
    EXPECT_EQ(result->CloseText, d.chart->FormatPrice(false, false, kRdLow.c));
    EXPECT_EQ(result->BuyRefText, result->CloseText);
    EXPECT_EQ(result->SellRefText, " ");
    EXPECT_FALSE(rd.Evaluate(*d.chart, 11));

    // The next one-bar test reads the degree again.
    store.Set("DaySwingDegree", "2");
    EXPECT_FALSE(rd.Evaluate(*d.chart, 10));
    // The field changes during the Evaluate call above, not when the store is written, so this
    // check has to come after it.
    EXPECT_EQ(rd.SwingDegree, 2);

    // The same two days without swings: both hits disappear from the scan and from the one-bar
    // test.
    TDayChart bare = DayChartWith({kRdLow, kRdHigh}, false);
    TRDStudy no_swings(nullptr);
    EXPECT_TRUE(setup_study_fixtures::ScanHits(no_swings, *bare.chart).empty());
    EXPECT_FALSE(no_swings.Evaluate(*bare.chart, 10));

    TRCDStudy rcd(nullptr);
    EXPECT_EQ(rcd.HelpContext, 4227);
    // Bars 12 and 18 each lie two bars after a turn, the low at 10 and the high at 16. Those
    // turning bars stay plain here, since a reversal day at the low would rule out the
    // confirmation at bar 12.
    TDayChart late = DayChartWith({{12, 93.5f, 95, 93, 94.5f}, {18, 100, 101.5f, 97, 97.5f}});
    EXPECT_EQ(setup_study_fixtures::ScanHits(rcd, *late.chart),
              (THitList{{12, kHitBelowLow}, {18, kHitAboveHighKind2}}));
}

TEST(DayStudies, TheFormulaLanguageMakesThemByKindAndDegree) {
    InstallFormulaDayStudies();
    // The close 91.5 is below the 92 of bar 9, which rules out an RD, and bar 9 is a plain bar,
    // which rules out an SBRD.
    TDayChart d = DayChartWith({{10, 89.5f, 92, 89, 91.5f}});  // an SD, not an RD
    const auto has = [&](formula::TDayStudyKind kind, int32_t degree, int32_t bar) {
        // Setting a maker returns the one that was installed, so the installed maker is read by
        // swapping in an empty one. The next line puts it back at once; otherwise the second call
        // of this lambda would get the empty maker.
        formula::TFormulaDayStudyMaker maker = formula::SetFormulaDayStudyMaker({});
        formula::SetFormulaDayStudyMaker(maker);
        return maker(kind, degree)->HasResultAt(*d.chart, bar);
    };
    EXPECT_TRUE(has(formula::TDayStudyKind::SD, 1, 10));
    EXPECT_FALSE(has(formula::TDayStudyKind::SBRD, 1, 10));
    EXPECT_FALSE(has(formula::TDayStudyKind::RD, 1, 10));
    EXPECT_FALSE(has(formula::TDayStudyKind::SD, 2, 10)) << "degree 2 has a low before bar 10";
    // The maker is shared beyond this test, so it is cleared at the end to keep later tests from
    // finding it installed.
    formula::SetFormulaDayStudyMaker({});
}

}  // namespace day_studies_test
