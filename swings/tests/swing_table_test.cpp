// Tests of the swing table's model: the histogram's bins and their texts,
// the advance and decline statistics blocks, and the text save.
#include "common/tests/comma_locale.h"
#include "core/tests/chart_fixtures.h"
#include "swings/swing_table.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>

namespace swing_table_test {

// An item of a given kind and measures, as the list would hold it.
TPivotInfo SwingTableItem(int index, char type, float percent, float change = 0, int days = 0, int bars = 0) {
    TPivotInfo info;
    info.Index = index;
    info.PivotType = type;
    info.Percent = percent;
    info.Change = change;
    info.DaysFromPrevious = days;
    info.BarsFromPrevious = bars;
    // The date rises with the index, so a list keyed by date holds the items in index order until
    // a test sorts it.
    info.Date = fixtures::Day(2023, 1, 1) + index;
    return info;
}

std::unique_ptr<TPivotInfoList> SwingTableList(const std::vector<TPivotInfo>& items) {
    auto list = std::make_unique<TPivotInfoList>();
    for (const TPivotInfo& i : items) list->Add(i.DateKey(), std::make_unique<TPivotInfo>(i));
    return list;
}

// Highs with the given percents, lows in between with -1 %.
std::unique_ptr<TPivotInfoList> SwingTableHighs(const std::vector<float>& percents) {
    std::vector<TPivotInfo> items;
    // Highs get odd and lows even indexes. The lows show that a histogram of advances leaves them
    // out, and their equal -1 % gives the declines a set of equal values.
    int index = 1;
    for (float p : percents) {
        items.push_back(SwingTableItem(index++, 'H', p, p, 3, 2));
        items.push_back(SwingTableItem(index++, 'L', -1, -1, 1, 1));
    }
    return SwingTableList(items);
}

std::string SwingTableBins(const TSwingHistogram& h) {
    std::string out;
    for (int i = 1; i <= h.Shown(); ++i) out += (i > 1 ? " " : "") + std::to_string(static_cast<int>(h.Value(i)));
    return out;
}

}  // namespace swing_table_test

// The tables' numbers are written with "." under every locale.
class SwingNumbers : public NumbersUnderLocale {};
INSTANTIATE_TEST_SUITE_P(Locales, SwingNumbers, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST(SwingHistogram, BinsOfTheCountedValues) {
    using namespace swing_table_test;
    // A bin is (max - min) / bins wide and a value on an inner edge belongs to the bin above. From
    // -3 to 5 in 2 bins the width is 4, so 1 starts bin 2 and joins 5 there. The maximum would
    // fall past the end and is held to the last bin; equal values have the width 0 and go to bin
    // 1.
    struct Case {
        const char* name;
        std::vector<float> percents;
        int bins;
        const char* expected;
    } cases[] = {
        {"2.0 to 11.0 in 9 bins: the maximum in the last bin", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 9,
         "1 1 1 1 1 1 1 1 2"},
        {"equal values all in bin 1", {4, 4, 4}, 5, "3 0 0 0 0"},
        {"a single value", {7}, 3, "1 0 0"},
        {"negative keys keep their order", {-3, 1, 5}, 2, "1 2"},
    };
    for (const Case& c : cases) {
        auto list = SwingTableHighs(c.percents);
        SortSwingTableList(*list, kSwColPercent);
        const TSwingHistogram h(*list, kSwColPercent, c.bins, /*advances=*/true);
        EXPECT_EQ(SwingTableBins(h), c.expected) << c.name;
        EXPECT_EQ(h.ValuesCounted(), static_cast<int>(c.percents.size())) << c.name;
        EXPECT_EQ(h.Entries(), c.bins) << c.name;
    }
    // Declines count the lows only: all at -1 %.
    auto list = SwingTableHighs({2, 3, 4});
    SortSwingTableList(*list, kSwColPercent);
    const TSwingHistogram declines(*list, kSwColPercent, 4, false);
    EXPECT_EQ(SwingTableBins(declines), "3 0 0 0");
    // No swing of the kind: nothing counted, the bars stay empty.
    auto highs_only = SwingTableList({SwingTableItem(1, 'H', 5)});
    const TSwingHistogram none(*highs_only, kSwColPercent, 4, false);
    EXPECT_EQ(none.ValuesCounted(), 0);
    EXPECT_EQ(none.PercentMark(1), "0 %");
}

TEST_P(SwingNumbers, HistogramLabelsExtremesAndTheBinMessage) {
    using namespace swing_table_test;
    // 20 bins over 0..20 %: bins 1, 10 and 20 are labelled, no other.
    std::vector<float> percents;
    for (int i = 0; i <= 20; ++i) percents.push_back(static_cast<float>(i));
    auto list = SwingTableHighs(percents);
    SortSwingTableList(*list, kSwColPercent);
    const TSwingHistogram h(*list, kSwColPercent, 20, true);
    for (int bin = 1; bin <= 20; ++bin) {
        const bool labelled = bin == 1 || bin == 10 || bin == 20;
        EXPECT_EQ(!h.BinLabel(bin, nullptr).empty(), labelled) << "bin " << bin;
    }
    // A label gives the smallest and largest value found in the bin, not the bin's edges, so bin 1
    // reads 0.0 to 0.0 although it reaches up to 1.
    EXPECT_EQ(h.BinLabel(1, nullptr), "  0.0-  0.0%");
    EXPECT_EQ(h.BinLabel(20, nullptr), " 19.0- 20.0%") << "the maximum joins the last bin";
    int low = -1, high = -1;
    // The outputs are positions in the sorted list, not values, so the list must not be sorted
    // again while they are in use. A bin with one value gives the same position twice.
    h.FindBinExtremes(20, low, high);
    ASSERT_GE(low, 0);
    EXPECT_FLOAT_EQ(list->Item(low).Percent, 19);
    EXPECT_FLOAT_EQ(list->Item(high).Percent, 20);
    h.FindBinExtremes(3, low, high);
    EXPECT_FLOAT_EQ(list->Item(low).Percent, 2);
    EXPECT_EQ(low, high);
    // BinMessage counts bins from 0 where BinLabel and FindBinExtremes count from 1: 19 here is
    // bin 20 there. Its share is 2 of 21 values, 9.52 %.
    EXPECT_EQ(h.BinMessage(19, nullptr),
              "Bin 20 has 2 \"% Price Change\" values\nMin value =    19.00%\nMax value =    20.00%\n"
              "% of total = 9.52 %");

    // Eight bins or fewer are all labelled; a bin without values is not.
    auto days = SwingTableList({SwingTableItem(1, 'H', 1, 1, 4), SwingTableItem(2, 'H', 1, 1, 12)});
    SortSwingTableList(*days, kSwColDays);
    // The width is (12 - 4) / 4 = 2 days, so 4 is in bin 1, 12 is held to bin 4, and bins 2 and 3
    // stay empty.
    const TSwingHistogram d(*days, kSwColDays, 4, true);
    EXPECT_EQ(d.BinLabel(1, nullptr), "4-4");
    EXPECT_EQ(d.BinLabel(2, nullptr), "");
    EXPECT_EQ(d.BinLabel(4, nullptr), "12-12");
    EXPECT_EQ(d.PercentMark(4), "50 %");
    // Price ranges through the chart's format.
    auto changes = SwingTableList({SwingTableItem(1, 'H', 1, 2.5f), SwingTableItem(2, 'H', 1, 7.25f)});
    SortSwingTableList(*changes, kSwColChange);
    const TSwingHistogram c(*changes, kSwColChange, 2, true);
    EXPECT_EQ(c.BinLabel(2, [](float v) { return FormatNumber("%.3f", v); }), "7.250-7.250");
}

TEST(SwingHistogram, DateModeShowsEachSwingPercent) {
    using namespace swing_table_test;
    auto list = SwingTableHighs({4, 6});
    SortSwingTableList(*list, kSwColDate);
    // Sorted by date there are no bins: each of the 4 swings has its own bar, high or low, with
    // its signed percent as the height. The 8 bins asked for and the advances flag have no effect
    // here.
    const TSwingHistogram h(*list, kSwColDate, 8, true);
    EXPECT_TRUE(h.DateMode());
    EXPECT_EQ(h.Entries(), 4);
    EXPECT_EQ(h.ValuesCounted(), 4);
    EXPECT_DOUBLE_EQ(h.Value(1), 4);
    EXPECT_DOUBLE_EQ(h.Value(2), -1);
    EXPECT_EQ(h.BinLabel(1, nullptr), "");
    EXPECT_EQ(SwingSortedByText(kSwColDate), "Pivot Date");
    EXPECT_EQ(SwingSortedByText(kSwColBars), "Bars");
    EXPECT_EQ(SwingSortedByText(kSwColPrice), "");
}

TEST(SwingStatistics, BlocksOfAdvancesAndDeclines) {
    using namespace swing_fixtures;
    // Pivots L H L H L H on a daily chart: advances end at the highs.
    std::vector<HLC> bars;
    for (int i = 0; i < 40; ++i) bars.push_back({110, 90, 100});
    const int at[] = {1, 5, 8, 14, 18, 30};
    // A pivot takes one side of its bar; the other side is set far off, to 50 or 150, so reading
    // the wrong side would upset the measures below.
    const float prices[] = {100, 110, 104, 120, 108, 132};
    for (int k = 0; k < 6; ++k)
        bars[static_cast<size_t>(at[k] - 1)] = k % 2 ? HLC{prices[k], 50, 100} : HLC{150, prices[k], 100};
    for (char interval : {'D', 'I'}) {
        auto chart = ChartOf(bars, interval);
        TListManager m;
        m.lists[1] = PivotsAt(*chart, {1, 5, 8, 14, 18, 30}, false);
        m.AttachToChart(chart.get());
        auto list = TPivotInfoList::Create(1, 6, m, 1);
        // Sorting by percent first lets the check of Item(0) below show that the statistics call
        // puts the list back in date order.
        list->SortByPercent();
        TSwingStatBlock adv, dec;
        ComputeSwingStatistics(*list, 50, adv, dec);
        // The last high has no following swing: two advances, two declines.
        EXPECT_EQ(adv.count, 2);
        EXPECT_EQ(dec.count, 2);
        EXPECT_EQ(list->Item(0).Index, 2) << "the list is left in date order";
        // Advances 110/104 from 100 and 104: +10 % and +15.4 %.
        EXPECT_EQ(adv.price_pct.min, "  10.0");
        EXPECT_EQ(adv.price_pct.max, "  15.4");
        EXPECT_EQ(adv.price_pct.lower, adv.price_pct.median) << "lower percent 50";
        EXPECT_EQ(adv.price_pct.upper, adv.price_pct.median);
        // Retracements 6/10 = 60 % and 12/16 = 75 %.
        EXPECT_EQ(adv.price_ret.min, "  60.0");
        EXPECT_EQ(adv.price_ret.max, "  75.0");
        // Times 4 and 6 (days or bars alike here), their ratios 3/4 and 4/6.
        EXPECT_EQ(adv.time.min, "   4");
        EXPECT_EQ(adv.time.max, "   6");
        // The measures are sorted one by one, so values in the same place need not come from one
        // swing: the shortest time, 4, is from the first advance, while the smallest time ratio,
        // 4/6, is from the second.
        EXPECT_EQ(adv.time_ret.min, "  66.7");
        EXPECT_EQ(adv.time_ret.max, "  75.0");
        EXPECT_EQ(dec.price_pct.min, "   5.5") << "declines as positive percents: 110 to 104";
    }
    EXPECT_EQ(SwingTimeCaption(true, 'I'), "Advance in Bars");
    EXPECT_EQ(SwingTimeCaption(false, 'D'), "Decline in CDs");

    // An empty list: both blocks count 0 with empty texts.
    TPivotInfoList empty;
    TSwingStatBlock adv, dec;
    // A count left from earlier use must be overwritten even when there is nothing to count.
    adv.count = 9;
    ComputeSwingStatistics(empty, 10, adv, dec);
    EXPECT_EQ(adv.count, 0);
    EXPECT_EQ(adv.price_pct.median, "");
    EXPECT_EQ(dec.time_ret.max, "");
}

TEST_P(SwingNumbers, TableRowsAndTheTextSave) {
    using namespace swing_fixtures;
    std::vector<HLC> bars(12, HLC{110, 90, 100});
    // Pivot 1 is the low 90, pivot 2 the high 125.5 and pivot 3 the low 80.25, so the changes are
    // 35.5 and -45.25. Over 2 and 4 days that is 17.75 and -11.31 a day, and the same per bar on a
    // daily chart.
    bars[2] = {125.5f, 90, 100};
    bars[6] = {110, 80.25f, 100};
    auto chart = ChartOf(bars);
    TListManager m;
    m.lists[1] = PivotsAt(*chart, {1, 3, 7}, false);
    m.AttachToChart(chart.get());
    auto list = TPivotInfoList::Create(1, 3, m, 1);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list->Count(); ++i) rows.push_back(SwingTableRow(list->Item(i), *chart));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 13u);
    EXPECT_EQ(rows[0][kSwColIndex], "2");
    EXPECT_EQ(rows[0][kSwColRawPercent], "39.44444");
    // The saved line leaves out the index and the raw percent of the row, and has a space before
    // its line break. Bar 3 falls on a Wednesday, bar 7 on a Sunday.
    const std::string expected =
        " Wed " + rows[0][kSwColDate] + " 125.50  High 35.50    39.44% 2 2    17.75    17.75 \r\n" +
        " Sun " + rows[1][kSwColDate] + " 80.25  Low  -45.25   -36.06% 4 4   -11.31   -11.31 \r\n";
    EXPECT_EQ(SwingTableAsciiText(rows), expected);
    EXPECT_EQ(SwingTableAsciiText({}), "");
}
