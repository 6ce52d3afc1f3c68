// Tests of the swing statistics: the measures of pivots, the all-pivots and
// bull and bear lists, their orders and texts, and the order statistics of
// swing ratio lists.
#include "core/tests/chart_fixtures.h"
#include "swings/pivot_info.h"
#include "swings/swing_stat.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace swing_fixtures;
using fixtures::Day;

namespace {

std::string Indexes(const TPivotInfoList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += (i ? " " : "") + std::to_string(list.Item(i).Index);
    return out;
}

}  // namespace

TEST(PivotInfo, MeasuresOnAWeeklyChart) {
    // A bar every 7 days; pivots at bars 2H (112), 5L (95), 9H (129).
    std::vector<HLC> bars;
    // Highs rise by 3 a bar and lows by 1: bar 2 has the high 106, bar 5 the low 95 and bar 9 the
    // high 127. The swings into pivots 2 and 3 therefore measure -11 and +32.
    for (int i = 1; i <= 10; ++i) bars.push_back({100.0f + 3 * i, 90.0f + i, 95.0f + i});
    auto chart = ChartOf(bars, 'W', 7);
    TListManager m;
    m.lists[1] = PivotsAt(*chart, {2, 5, 9}, true);
    m.AttachToChart(chart.get());
    // An item describes the swing that ends at its pivot. Pivot 1 has no pivot before it, so
    // asking for pivots 1 to 3 gives the items 2 and 3, while FirstIndex keeps the 1 that was
    // asked for.
    const auto list = TPivotInfoList::Create(1, 3, m, 1);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->FirstIndex, 1);
    const TPivotInfo& low = list->Item(0);
    EXPECT_EQ(low.Index, 2);
    EXPECT_EQ(low.PivotType, 'L');
    EXPECT_EQ(low.Interval, 'W');
    EXPECT_FLOAT_EQ(low.Change, 95 - 106);
    EXPECT_FLOAT_EQ(low.Percent, 100.0f * -11 / 106);
    EXPECT_EQ(low.DaysFromPrevious, 21);
    EXPECT_EQ(low.BarsFromPrevious, 3);
    EXPECT_FLOAT_EQ(low.NextChange, 127 - 95);
    EXPECT_EQ(low.DaysToNext, 28);
    EXPECT_EQ(low.BarsToNext, 4);
    const TPivotInfo& last = list->Item(1);
    EXPECT_EQ(last.NextChange, 0);
    EXPECT_EQ(last.DaysToNext, 0);
    EXPECT_EQ(last.BarsToNext, 0);
    EXPECT_EQ(last.TypeText(), "High");
    EXPECT_EQ(low.TypeText(), "Low ");
    EXPECT_EQ(low.DaysText(), "   21");
    EXPECT_EQ(low.PercentText(), "  -10.38%");
    EXPECT_EQ(low.ChangePerDayText(), FormatNumber("%8.2f", -11.0 / 21));
    EXPECT_EQ(low.DateKey(), "2023-01-30 00:00");
    EXPECT_EQ(low.ShortDateText(), "30Jan23");
    EXPECT_EQ(list->DateRangeText(), "30Jan23-27Feb23");

    // Intraday swings are timed in bars.
    const TSwingStat stat(low);
    EXPECT_EQ(stat.SwingTime, 21);
    TPivotInfo intraday = low;
    // A copy that differs in its interval alone: the time now comes from BarsFromPrevious, 3, in
    // place of 21 days, and the time ratio is 4 bars over 3, or 133.3 %.
    intraday.Interval = 'I';
    EXPECT_EQ(TSwingStat(intraday).SwingTime, 3);
    EXPECT_FLOAT_EQ(TSwingStat(intraday).TimePercent, 100.0f * 4 / 3);
    // A decline counts as a positive size, so the sign of the low's percent is turned. The
    // retracement is the next swing over this one, 32 / 11 or 290.9 %.
    EXPECT_FLOAT_EQ(stat.SwingPercent, -low.Percent);
    EXPECT_FLOAT_EQ(stat.RetracePercent, 100.0f * 32 / 11);
}

TEST(PivotInfo, BullAndBearLists) {
    // Reference L 1 Jan, H 1 Mar, L 1 May; primary swings around them.
    std::vector<HLC> bars(151, HLC{110, 90, 100});
    auto chart = TChart::CreateFromBars('D', 2, BarsOf(bars, Day(2023, 1, 1)));
    auto at = [&](int m, int d) { return chart->FindBarIndex(Day(2023, m, d)); };
    TListManager m;
    m.lists[1] = PivotsAt(*chart, {at(1, 1), at(1, 20), at(2, 5), at(2, 20), at(3, 10), at(4, 1), at(5, 1)}, false);
    m.lists[2] = PivotsAt(*chart, {at(1, 1), at(3, 1), at(5, 1)}, false);
    m.AttachToChart(chart.get());
    // The lists are filled before the chart is attached, since attaching picks the default
    // degrees; the bull and bear lists below rest on this reference.
    ASSERT_EQ(m.ReferenceDegree, 2);
    const auto bull = TPivotInfoList::CreateInBullSwings(1, 7, m);
    EXPECT_EQ(Indexes(*bull), "4 3 2") << "latest first; 20 Feb to 10 Mar straddles 1 Mar";
    EXPECT_EQ(Indexes(*TPivotInfoList::CreateInBearSwings(1, 7, m)), "7 6");
    EXPECT_EQ(Indexes(*TPivotInfoList::CreateInBullSwings(2, 7, m)), "4 3") << "the swing from pivot 1 is before First";
    EXPECT_EQ(bull->Earliest()->Index, 2);
    EXPECT_EQ(bull->Latest()->Index, 4);
    bull->SortByDate();
    EXPECT_EQ(Indexes(*bull), "2 3 4");
}

TEST(PivotInfo, ReSortingPutsValuesInNumericOrder) {
    std::vector<HLC> bars(20, HLC{110, 90, 100});
    auto chart = ChartOf(bars);
    TListManager m;
    m.lists[1] = PivotsAt(*chart, {1, 4, 8, 11, 15}, true);
    m.AttachToChart(chart.get());
    auto list = TPivotInfoList::Create(1, 5, m, 1);
    // Pivots 2 to 5 get these values in turn. The keys are texts, where a minus sign or a longer
    // number would upset the order: adding 100000 turns -12.5 into 99987.50, and right alignment
    // puts it before 100003.00 because a space sorts before a digit.
    const float percents[] = {-12.5f, 3, -1.25f, 150};
    const float changes[] = {2e9f, -3, 0, -1e9f};  // too wide for their key widths
    for (int i = 0; i < 4; ++i) {
        list->Item(i).Percent = percents[i];
        list->Item(i).Change = changes[i];
    }
    list->SortByPercent();
    EXPECT_EQ(Indexes(*list), "2 4 3 5");
    EXPECT_EQ(list->Key(0), FormatNumber("%12.2f", 100000 - 12.5));
    list->SortByChange();
    EXPECT_EQ(Indexes(*list), "5 3 4 2");
    list->SortByBars();
    EXPECT_EQ(Indexes(*list), "4 2 5 3") << "3, 3, 4 and 4 bars; ties keep the order they had";
    list->SortByTimeOfDay(2);
    EXPECT_EQ(list->Key(0), "01-05-2023 00:00");
}

TEST(SwingStat, RatiosAndADivisionByZero) {
    // The chart and the manager end with the lambda, so what follows works on the measures in info
    // alone. Pivot 2 at bar 3 has 2 days behind it and 3 ahead.
    TPivotInfo info = [] {
        std::vector<HLC> bars(10, HLC{110, 90, 100});
        auto chart = ChartOf(bars);
        TListManager m;
        m.lists[1] = PivotsAt(*chart, {1, 3, 6}, false);
        m.AttachToChart(chart.get());
        return TPivotInfo(2, m, 1);
    }();
    // Two pivots at the same price: the advance is 0.
    info.Change = 0;
    info.Percent = 0;
    info.NextChange = -5;
    info.DaysFromPrevious = 0;
    const TSwingStat s(info);
    EXPECT_EQ(s.RetracePercent, 0);
    EXPECT_EQ(s.TimePercent, 0);
    EXPECT_EQ(s.SwingPercentText(), "   0.0");
    EXPECT_EQ(s.SwingTimeText(), "   0");
}

TEST(SwStatList, OrderStatistics) {
    // The last three numbers are positions counted from 0. They follow the rank (n + 1) x p / 100,
    // cut to a whole number, less 1 and held inside the list; Upper takes 100 - p and Median 50.
    // For n = 20 and p = 10 the ranks 2.1, 10.5 and 18.9 give 1, 9 and 17. NaN ends at the same
    // positions as p = 1.
    struct Case {
        int n;
        float p;
        int lower, median, upper;
    } cases[] = {
        {9, 10, 0, 4, 7},  // 10 x 0.1 lies just above 1, 10 x 0.9 just below 9
        {20, 10, 1, 9, 17},
        {1, 10, 0, 0, 0},
        {2, 10, 0, 0, 1},
        {3, 25, 0, 1, 2},
        {5, 100, 4, 2, 0},  // p = 100: Lower the last item, Upper the first
        {5, 0, 0, 2, 4},    // held to 1
        {5, 150, 4, 2, 0},  // held to 100
        {5, std::numeric_limits<float>::quiet_NaN(), 0, 2, 4},
    };
    for (const Case& c : cases) {
        TSwStatList list(c.p);
        // Swings of 1% to n% added in reverse: the list keeps them sorted.
        for (int i = c.n; i >= 1; --i) {
            TPivotInfo high;
            high.PivotType = 'H';
            high.Percent = static_cast<float>(i);
            auto stat = std::make_unique<TSwingStat>(high);
            // The key is taken first, because the next call gives the stat away and the order in
            // which arguments are evaluated is not fixed.
            std::string key = stat->SwingPercentText();
            list.Add(std::move(key), std::move(stat));
        }
        auto at = [](int k) { return FormatNumber("%6.1f", k + 1); };
        EXPECT_EQ(list.Minimum(), at(0)) << c.n << " " << c.p;
        EXPECT_EQ(list.Lower(), at(c.lower)) << c.n << " " << c.p;
        EXPECT_EQ(list.Median(), at(c.median)) << c.n << " " << c.p;
        EXPECT_EQ(list.Upper(), at(c.upper)) << c.n << " " << c.p;
        EXPECT_EQ(list.Maximum(), at(c.n - 1)) << c.n << " " << c.p;
    }
    EXPECT_EQ(TSwStatList(0).LowerPercent, 1);
    EXPECT_EQ(TSwStatList(150).LowerPercent, 100);
    EXPECT_EQ(TSwStatList(10).Median(), "") << "an empty list answers empty texts";
}

TEST(SwStatList, ReSortsByEachRatio) {
    TSwStatList list(10);
    // Each swing rises 10 %, so the keys tie when added and the order comes from the later sorts.
    // Retracements are 20, 80 and 40 %, times 30, 20 and 10 days, time ratios 16.7, 25 and 50 %.
    const float nexts[] = {-2, -8, -4};
    for (int i = 0; i < 3; ++i) {
        TPivotInfo high;
        high.PivotType = 'H';
        high.Percent = 10;
        high.Change = 10;
        high.NextChange = nexts[i];
        high.DaysFromPrevious = 10 * (3 - i);
        high.DaysToNext = 5;
        auto stat = std::make_unique<TSwingStat>(high);
        std::string key = stat->SwingPercentText();
        list.Add(std::move(key), std::move(stat));
    }
    list.SortByRetrace();
    EXPECT_EQ(list.Minimum(), "  20.0");
    EXPECT_EQ(list.Maximum(), "  80.0");
    list.SortByTime();
    EXPECT_EQ(list.Minimum(), "  10");
    list.SortByTimePercent();
    EXPECT_EQ(list.Maximum(), "  50.0");
}
