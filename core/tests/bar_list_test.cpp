/*
 * Builds small bar lists in memory, puts them through an operation of TBarList such as adding
 * future bars, converting, merging or appending, and compares the outcome with counts, dates and
 * prices worked out by hand. ListOf makes most of the input lists, and ExpectInvariants checks
 * numbering and date order after operations that add, remove or merge bars. The order of calls
 * matters: a list gets its format and bars first, then AfterLoad where future bars are to be
 * checked, while spread settings go in before MergeSpread. Tables of cases run one rule over
 * several interval letters or operators. Where a merge may warn, a TRecordingLog is alive during
 * it, so that its lines can be counted and compared.
 */
#include "core/bar_list.h"

#include "core/chart.h"
#include "core/session_template.h"
#include "core/log.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/recording_log.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

using namespace fixtures;

namespace {

// Makes a list of the given interval letter with its bars numbered from 1. The holiday check is
// handed over as a plain pointer, so a caller keeps the holidays alive as long as the list, and it
// is set before the bars go in.
std::unique_ptr<TBarList> ListOf(char letter, const std::vector<TBar>& bars, const THolidayCheck* h = nullptr) {
    auto list = std::make_unique<TBarList>();
    list->SetHolidayCheck(h);
    list->SetFormat(letter, 2);
    int n = 0;
    // Takes a copy of the bar, because the number is written into it: the caller's vector stays as
    // it was and can feed several lists.
    for (TBar b : bars) {
        b.Number = ++n;
        list->AddBar(b);
    }
    return list;
}

// Bar numbers must equal their positions, and dates must never go back. Equal dates pass, since
// the comparison is "less or equal". The first entry has no predecessor, so its date is compared
// with nothing before it.
void ExpectInvariants(const TBarList& list) {
    for (int i = 1; i <= list.EntryCount(); ++i) {
        EXPECT_EQ(list.GetBar(i).Number, i);
        if (i > 1) {
            EXPECT_LE(list.GetBar(i - 1).Date, list.GetBar(i).Date) << "entry " << i;
        }
    }
}

}  // namespace

TEST(BarList, FutureBarsFollowTheRealOnes) {
    struct Case { int real; int future; };
    // A short list gets as many future bars as it has real ones (10 and 10, 1 and 1), but 1000
    // real bars get 300, so the future does not grow with the list without limit.
    for (const Case c : {Case{10, 10}, Case{1000, 300}, Case{1, 1}}) {
        auto list = ListOf('D', Weekdays(Day(2009, 1, 5), c.real));
        list->AfterLoad();
        EXPECT_EQ(list->RealCount(), c.real);
        EXPECT_EQ(list->TotalCount(), c.real + c.future);
        ExpectInvariants(*list);
        // The first future bar sits right after the last real one. It opens at that bar's close
        // and has no volume, as nothing was traded.
        const TBar& f = list->GetBar(c.real + 1);
        EXPECT_EQ(f.Open, list->GetBar(c.real).Close);
        EXPECT_EQ(f.Volume, 0);
    }
}

// The future ends with the calendar (31 December 9999, a Friday): a list
// whose last bar lies near that end, or whose date is damaged, gets only the
// future bars that fit, never a date that overflows or repeats.
TEST(BarList, FutureBarsStopAtTheEndOfTheCalendar) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case { char letter; std::vector<TBar> bars; int future; double last_future; };
    // A list of one bar has room for one future bar, so a 0 here means that the next date would
    // lie past the end: 'Q' steps from 30 November to the end of March, 'A' a whole year on. The
    // list of 18 days gets 5 future bars instead of 18, the weekdays from 27 to 31 December.
    const Case cases[] = {
        {'D', {Bar(Day(9999, 12, 30), 1, 1, 1, 1)}, 1, Day(9999, 12, 31)},
        {'D', {Bar(Day(9999, 12, 31), 1, 1, 1, 1)}, 0, 0},
        {'D', Weekdays(Day(9999, 12, 1), 18), 5, Day(9999, 12, 31)},  // to Friday 24 December
        {'W', {Bar(Day(9999, 12, 24), 1, 1, 1, 1)}, 1, Day(9999, 12, 31)},
        {'W', {Bar(Day(9999, 12, 31), 1, 1, 1, 1)}, 0, 0},
        {'M', {Bar(Day(9999, 11, 30), 1, 1, 1, 1)}, 1, Day(9999, 12, 31)},
        {'M', {Bar(Day(9999, 12, 31), 1, 1, 1, 1)}, 0, 0},
        {'Q', {Bar(Day(9999, 11, 30), 1, 1, 1, 1)}, 0, 0},
        {'A', {Bar(Day(9999, 3, 1), 1, 1, 1, 1)}, 0, 0},
        {'D', {Bar(kNaN, 1, 1, 1, 1)}, 0, 0},
        {'M', {Bar(1e300, 1, 1, 1, 1)}, 0, 0},
        {'W', {Bar(-1e300, 1, 1, 1, 1)}, 0, 0},
    };
    for (const auto& c : cases) {
        auto list = ListOf(c.letter, c.bars);
        list->AfterLoad();
        const int real = static_cast<int>(c.bars.size());
        // Stops the test on a wrong count, because the lookups below rely on it. Where no future
        // bar is expected, last_future is a filler 0 and is not compared.
        ASSERT_EQ(list->TotalCount() - list->RealCount(), c.future) << c.letter << " " << c.bars.back().Date;
        if (c.future > 0) {
            EXPECT_DOUBLE_EQ(list->GetBar(list->TotalCount()).Date, c.last_future) << c.letter;
            ExpectInvariants(*list);
        }
        EXPECT_EQ(list->RealCount(), real);
    }
}

TEST(BarList, NextBarDatesSkipWeekendsHolidaysAndMonthEnds) {
    const THolidays holidays{Day(2013, 4, 1), Day(2009, 5, 29), Day(2009, 7, 3)};
    struct Case { char letter; double from; double next; };
    // A daily step keeps the time of day, hence the row with half a day added. From Wednesday 1
    // July the weekly answer is 10 July and not 3 July, which is both in the bar's own week and a
    // holiday. 'Q' goes to the end of the quarter after the bar's own, so 30 November leads to 31
    // March. 'A' keeps the calendar day, cut to 28 February after a leap year, even though that is
    // a Saturday in 2009. The letter 'X' gives the date back unchanged.
    const Case cases[] = {
        {'D', Day(2013, 3, 29), Day(2013, 4, 2)},      // Friday, Monday a holiday
        {'D', Day(2013, 3, 28), Day(2013, 3, 29)},
        {'D', Day(2013, 3, 29) + 0.5, Day(2013, 4, 2) + 0.5},
        {'W', Day(2009, 7, 3), Day(2009, 7, 10)},      // Friday to Friday
        {'W', Day(2009, 7, 1), Day(2009, 7, 10)},
        {'M', Day(2009, 4, 30), Day(2009, 5, 28)},     // 31 May a Sunday, Friday 29 a holiday
        {'M', Day(2009, 6, 30), Day(2009, 7, 31)},
        {'M', Day(2009, 12, 31), Day(2010, 1, 29)},    // 31 Jan 2010 a Sunday
        {'Q', Day(2009, 11, 30), Day(2010, 3, 31)},
        {'Q', Day(2009, 2, 27), Day(2009, 6, 30)},
        {'A', Day(2008, 2, 29), Day(2009, 2, 28)},
        {'X', Day(2009, 2, 27), Day(2009, 2, 27)},
    };
    for (const auto& c : cases) {
        // The list holds no bars: the next date follows from the letter, the holidays and the date
        // passed in alone.
        auto list = ListOf(c.letter, {}, &holidays);
        EXPECT_DOUBLE_EQ(list->NextBarDate(c.from), c.next) << c.letter << " from " << c.from;
    }
    // The month comes before the year in this call. The 30th and 31st are a weekend and the 29th
    // is a holiday, which leaves Thursday the 28th, in line with the 'M' row for May above.
    auto list = ListOf('M', {}, &holidays);
    EXPECT_EQ(list->LastWorkdayOfMonth(5, 2009), 28);
}

TEST(BarList, DailyToWeeklyMonthlyQuarterlyAcrossAYearEndAndAGap) {
    // Weekdays of December 2008 and January 2009, then nothing until the
    // same weekdays of a week in April: periods are calendar ones.
    std::vector<TBar> bars = Weekdays(Day(2008, 12, 1), 44);   // to 30 Jan 2009
    for (const TBar& b : Weekdays(Day(2009, 4, 6), 5, 500)) bars.push_back(b);  // Mon-Fri of a later week
    // Monday of the week after a gap of a whole week keeps its own week.
    bars.push_back(Bar(Day(2009, 4, 20), 600, 601, 599, 600, 10, 5));

    struct Case { char target; int count; double first_end; double last_date; };
    // Weekly: nine weeks in December and January, one for 6 April, and one for Monday 20 April
    // alone. Monthly: December, January and April. Quarterly: one bar each for the quarters that
    // hold December, January and April. The last date is 20 April in all three rows, because a bar
    // is dated by the last day it contains and not by the end of its period.
    const Case cases[] = {
        {'W', 9 + 1 + 1, Day(2008, 12, 5), Day(2009, 4, 20)},
        {'M', 3, Day(2008, 12, 31), Day(2009, 4, 20)},
        {'Q', 3, Day(2008, 12, 31), Day(2009, 4, 20)},
    };
    for (const auto& c : cases) {
        auto list = ListOf('D', bars);
        // The second argument is a bar length in minutes, 60 for the hourly bars further down;
        // targets of a day or longer are given 0.
        list->ConvertTo(c.target, 0);
        EXPECT_EQ(list->IntervalLetter(), c.target);
        ASSERT_EQ(list->EntryCount(), c.count) << c.target;
        EXPECT_EQ(list->RealCount(), c.count);
        ExpectInvariants(*list);
        EXPECT_DOUBLE_EQ(list->GetBar(1).Date, c.first_end) << c.target;
        EXPECT_DOUBLE_EQ(list->GetBar(c.count).Date, c.last_date) << c.target;
        EXPECT_EQ(list->GetBar(1).Open, bars[0].Open);
        EXPECT_EQ(list->GetBar(1).OpenInterest, bars[0].OpenInterest);
    }
    // Week of 29 Dec 2008 to 2 Jan 2009 is one bar across the year end.
    auto weekly = ListOf('D', bars);
    weekly->ConvertTo('W', 0);
    // The first four bars are the weeks that start on 1, 8, 15 and 22 December. The fifth takes
    // five weekdays, 1 January included as no holidays are set, so a volume of 50 means 10 a day.
    const TBar& year_end = weekly->GetBar(5);
    EXPECT_DOUBLE_EQ(year_end.Date, Day(2009, 1, 2));
    EXPECT_FLOAT_EQ(year_end.Volume, 50);
}

TEST(BarList, MonthlyBarsCombineTheirDays) {
    std::vector<TBar> bars = {
        Bar(Day(2009, 3, 2), 10, 12, 9, 11, 100, 7),  Bar(Day(2009, 3, 3), 11, 15, 10, 14, 200, 8),
        Bar(Day(2009, 3, 31), 14, 14, 8, 9, 300, 9),  Bar(Day(2009, 4, 1), 9, 10, 8, 10, 50, 1),
        Bar(Day(2009, 4, 2), 10, 11, 9, 10.5f, 60, 2),
    };
    auto list = ListOf('D', bars);
    list->ConvertTo('M', 0);
    ASSERT_EQ(list->EntryCount(), 2);
    // High 15 comes from the 3rd and low 8 from the 31st, while the open is the first day's and
    // the close the last day's. Volume adds up, 100 + 200 + 300.
    const TBar& march = list->GetBar(1);
    EXPECT_EQ(march.Open, 10);
    EXPECT_EQ(march.High, 15);
    EXPECT_EQ(march.Low, 8);
    EXPECT_EQ(march.Close, 9);
    EXPECT_EQ(march.Volume, 600);
    // Open interest is the first day's 7, neither the last day's 9 nor the sum 24.
    EXPECT_EQ(march.OpenInterest, 7);
    EXPECT_DOUBLE_EQ(march.Date, Day(2009, 3, 31));
    // The same month of another year is another bar.
    auto years = ListOf('D', {Bar(Day(2008, 3, 3), 1, 1, 1, 1), Bar(Day(2009, 3, 2), 2, 2, 2, 2)});
    years->ConvertTo('M', 0);
    EXPECT_EQ(years->EntryCount(), 2);
}

TEST(BarList, IntradayConversions) {
    std::vector<TBar> bars;
    for (int d : {2, 3, 31})
        for (int h = 10; h <= 15; ++h) bars.push_back(Bar(At(2009, 3, d, h, 0), 1, 2, 0.5f, 1.5f, 1));
    bars.push_back(Bar(At(2009, 4, 1, 10, 0), 1, 2, 0.5f, 1.5f, 1));
    struct Case { char target; char letter; int count; };
    // Three days of six hourly bars and one lone bar on 1 April make 4 days. The 'W' row gives 2
    // because 31 March and 1 April fall in the same week, while 'M' and 'Q' split between those
    // two days.
    const Case cases[] = {{'D', 'D', 4}, {'M', 'M', 2}, {'Q', 'Q', 2}, {'W', 'W', 2}};
    for (const auto& c : cases) {
        auto list = ListOf('I', bars);
        list->ConvertTo(c.target, 0);
        EXPECT_EQ(list->IntervalLetter(), c.letter) << c.target;
        EXPECT_EQ(list->EntryCount(), c.count) << c.target;
    }
    auto daily = ListOf('I', bars);
    daily->ConvertTo('D', 0);
    EXPECT_DOUBLE_EQ(daily->GetBar(1).Date, Day(2009, 3, 2)) << "merged days keep their date only";
    EXPECT_DOUBLE_EQ(daily->GetBar(4).Date, At(2009, 4, 1, 10, 0)) << "a lone bar keeps its time";
    EXPECT_EQ(daily->GetBar(1).Volume, 6);

    // Hourly bars from 5-minute ones: session start at 09:30.
    std::vector<TBar> fives;
    // Minutes 570 to 960 of the day, 09:30 to 16:00 inclusive, make 79 bars a day.
    for (int d : {2, 3})
        for (int m = 0; m <= 390; m += 5) fives.push_back(Bar(Day(2009, 3, d) + (570 + m) / 1440.0, 1, 2, 0.5f, 1.5f, 1));
    auto hourly = ListOf('I', fives);
    // The subtraction leaves the bare time of day, 570/1440 of a day. It must be set before the
    // conversion, because the hours are counted from it: the first bar then holds 12 five-minute
    // bars, 09:30 to 10:25. Clock hours would put 6 bars in the first one and give eight bars a
    // day instead of seven.
    hourly->SetSessionTimes(At(0, 1, 1, 9, 30) - Day(0, 1, 1), 0);
    hourly->ConvertTo('I', 60);
    EXPECT_EQ(hourly->IntervalLetter(), 'I');
    EXPECT_EQ(hourly->EntryCount(), 2 * 7);  // 09:30..15:25 in six, 15:30..16:00 in the seventh
    EXPECT_EQ(hourly->GetBar(1).Volume, 12);
}

TEST(BarList, IntradaySessionTemplateAndFutureBars) {
    std::vector<TBar> bars;
    for (int d : {2, 3, 4})   // Monday to Wednesday, 09:30 to 16:00 every five minutes
        for (int m = 570; m <= 960; m += 5) bars.push_back(Bar(Day(2009, 3, d) + m / 1440.0, 1, 2, 0.5f, 1.5f));
    auto list = ListOf('I', bars);
    list->AfterLoad();
    const TVirBarTemplate* tpl = list->SessionTemplate();
    ASSERT_NE(tpl, nullptr);
    // One slot for each five minutes from 570 to 960, both ends included: 390 / 5 + 1 = 79, so the
    // last index is 78.
    EXPECT_EQ(tpl->Count(), 79);
    EXPECT_EQ(TimeKey(tpl->TimeAt(0)), "09:30");
    EXPECT_EQ(TimeKey(tpl->TimeAt(78)), "16:00");
    // The last real bar is Wednesday's 16:00, the final slot of the session, so the future starts
    // with the first slot of Thursday and goes on in the template's steps.
    const TBar& first_future = list->GetBar(list->RealCount() + 1);
    EXPECT_NEAR(first_future.Date, At(2009, 3, 5, 9, 30), 1e-9);
    EXPECT_NEAR(list->GetBar(list->RealCount() + 2).Date, At(2009, 3, 5, 9, 35), 1e-9);
    EXPECT_EQ(list->FindBarMinutes(), 5);
    // Both are filled by the call, in minutes after midnight: 570 is 9 x 60 + 30.
    int earliest, latest;
    list->GetTimeOfDaySpan(earliest, latest);
    EXPECT_EQ(earliest, 570);
    EXPECT_EQ(latest, 960);

    // Lists too short to show a step get no template and no future bars.
    for (int n : {1, 2}) {
        // Two bars do show one step of five minutes, but that is not enough: the bar length falls
        // back to 360 minutes, as it does for one bar.
        auto short_list = ListOf('I', std::vector<TBar>(bars.begin(), bars.begin() + n));
        short_list->AfterLoad();
        EXPECT_EQ(short_list->TotalCount(), n);
        EXPECT_EQ(short_list->FindBarMinutes(), 360);
    }
    // The same five-minute dates under the letter 'D' also give 360, so the letter decides and not
    // the spacing of the bars.
    EXPECT_EQ(ListOf('D', bars)->FindBarMinutes(), 360);
}

TEST(BarList, AppendConvertedFollowsALiveList) {
    auto daily = ListOf('D', Weekdays(Day(2009, 3, 2), 10));   // two weeks
    // The minutes come before the letter here, the opposite of ConvertTo. The source ends on
    // Friday 13 March, so both weeks are full, and the new list has no future bars.
    auto weekly = TBarList::CreateConverted(*daily, 0, 'W');
    EXPECT_EQ(weekly->EntryCount(), 2);
    EXPECT_EQ(weekly->TotalCount(), 2);
    daily->AddBar(Bar(Day(2009, 3, 16), 1, 2, 0.5f, 1.5f, 3));
    daily->AddBar(Bar(Day(2009, 3, 17), 1, 4, 0.5f, 1.5f, 3));
    // 11 is the number of the first source bar to take over. Bars 11 and 12 are the Monday and
    // Tuesday of a new week, so they become one bar with the higher high, 4, and the summed
    // volume, 3 + 3.
    weekly->AppendConverted(*daily, 11, 0);
    ASSERT_EQ(weekly->EntryCount(), 3);
    EXPECT_EQ(weekly->GetBar(3).High, 4);
    EXPECT_EQ(weekly->GetBar(3).Number, 3);
    EXPECT_EQ(weekly->GetBar(3).Volume, 6);
    // No rule for the pair: nothing is appended.
    auto odd = ListOf('M', {});
    odd->AppendConverted(*ListOf('Q', Weekdays(Day(2009, 3, 2), 3)), 1, 0);
    EXPECT_EQ(odd->EntryCount(), 0);
}

TEST(BarList, SpreadsMergeByDateForEachOperator) {
    const std::vector<TBar> a = {Bar(Day(2009, 1, 5), 10, 12, 9, 11), Bar(Day(2009, 1, 6), 11, 13, 10, 12),
                                 Bar(Day(2009, 1, 7), 12, 14, 11, 13), Bar(Day(2009, 1, 9), 13, 15, 12, 14)};
    const std::vector<TBar> b = {Bar(Day(2009, 1, 2), 1, 1, 1, 1), Bar(Day(2009, 1, 6), 2, 4, 1, 2),
                                 Bar(Day(2009, 1, 7), 0, 0, 0, 0), Bar(Day(2009, 1, 8), 3, 3, 3, 3)};
    // 6 and 7 January are common; on the 7th every price of the second is 0,
    // which a ratio cannot divide by: that bar is left out of the ratio.
    struct Case { char op; float close6; std::optional<float> close7; int price_type; };
    // On the 6th the closes are 12 and 2, on the 7th 13 and 0. The 0 in the '*' row is a real
    // price that must be in the chart, while nullopt means that the bar is absent. An operator
    // that is not known leaves the first chart's closes as they are. Differences and sums keep
    // price type 2; products and ratios switch to 3.
    const Case cases[] = {{'-', 10, 13, 2}, {'+', 14, 13, 2}, {'*', 24, 0, 3}, {'/', 6, std::nullopt, 3}, {'?', 12, 13, 2}};
    for (const auto& c : cases) {
        auto first = ListOf('D', a);
        auto second = ListOf('D', b);
        first->Settings().SpreadOperator = c.op;
        TRecordingLog log;
        ASSERT_TRUE(first->MergeSpread(*second)) << c.op;
        ASSERT_EQ(first->EntryCount(), c.close7 ? 2 : 1) << c.op;
        ExpectInvariants(*first);
        EXPECT_DOUBLE_EQ(first->GetBar(1).Date, Day(2009, 1, 6));
        EXPECT_FLOAT_EQ(first->GetBar(1).Close, c.close6) << c.op;
        if (c.close7) {
            EXPECT_FLOAT_EQ(first->GetBar(2).Close, *c.close7) << c.op;
            EXPECT_TRUE(log.lines.empty()) << c.op;
        } else {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].first, kLogWarning);
            EXPECT_EQ(log.lines[0].second, "1 bar of the ratio from 2009-01-07 on has no value (the second chart's "
                                           "price is 0 there, and a ratio cannot divide by 0); it is left out of "
                                           "the chart.");
        }
        EXPECT_EQ(first->PriceType(), c.price_type) << c.op;
        const TBar& m = first->GetBar(1);
        // Combining the charts field by field would break this: for '/' on the 6th the highs give
        // 13 / 4 = 3.25 and the lows 10 / 1 = 10. The high and low therefore have to be widened to
        // enclose the other prices.
        EXPECT_GE(m.High, std::max({m.Open, m.Close, m.Low})) << c.op;
        EXPECT_LE(m.Low, std::min({m.Open, m.Close, m.High})) << c.op;
        EXPECT_EQ(m.Volume, 0);
    }
    // Factors: (first x 2 - second x 3) x 0.5.
    auto first = ListOf('D', a);
    auto second = ListOf('D', b);
    // No operator is set on this list, so the expected (24 - 6) x 0.5 = 9 also holds the default
    // to '-'; a sum would give 15.
    first->Settings().FirstFactor = 2;
    first->Settings().SecondFactor = 3;
    first->Settings().ResultFactor = 0.5;
    ASSERT_TRUE(first->MergeSpread(*second));
    EXPECT_FLOAT_EQ(first->GetBar(1).Close, (12 * 2 - 2 * 3) * 0.5f);
}

// Factors that leave a spread no price to show are refused, named as the
// open-chart dialog names its fields; any other factors make a chart.
TEST(BarList, SpreadFactorsThatMakeNoChartAreNamed) {
    struct Case { char op; double f1, f2, f3; int factor; const char* text; };
    // Factor 1 scales the whole result, Factor 2 goes with the first chart and Factor 3 with the
    // second. That is why a 0 in Factor 2 or 3 alone is accepted for '-', where the other chart
    // still gives prices, but refused for '*' and '/'. When both are 0 the problem carries the
    // number 2, the first of the pair. A row without a text must be accepted, among them both ends
    // of the range that still give prices, 0.001 and 999999.999.
    const Case cases[] = {
        {'/', 2, 1, 0, 3, "\"Factor 3\" is 0: the ratio would divide every price by 0."},
        {'/', 1, 0, 1, 2, "\"Factor 2\" is 0: every price of the ratio would be 0."},
        {'/', 0, 1, 0, 1, "\"Factor 1\" is 0: every price of the ratio would be 0."},
        {'*', 1, 1, 0, 3, "\"Factor 3\" is 0: every price of the product would be 0."},
        {'*', 1, 0, 1, 2, "\"Factor 2\" is 0: every price of the product would be 0."},
        {'-', 0, 1, 1, 1, "\"Factor 1\" is 0: every price of the spread would be 0."},
        {'-', 1, 0, 0, 2, "\"Factor 2\" and \"Factor 3\" are both 0: every price of the spread would be 0."},
        {'+', 1, 0, 0, 2, "\"Factor 2\" and \"Factor 3\" are both 0: every price of the spread would be 0."},
        {'/', 1, -2, 1, 2, "\"Factor 2\" is -2.000: a factor runs from 0.000 to 999999.999."},
        {'-', 1, 1, 1e6, 3, "\"Factor 3\" is 1000000.000: a factor runs from 0.000 to 999999.999."},
        {'*', std::numeric_limits<double>::quiet_NaN(), 1, 1, 1,
         "\"Factor 1\" is no number: a factor runs from 0.000 to 999999.999."},
        {'-', 1, 0, 1, 0, nullptr}, {'-', 1, 1, 0, 0, nullptr}, {'/', 1, 1, 0.001, 0, nullptr},
        {'*', 999999.999, 0.001, 1, 0, nullptr}, {'+', 2, 1, 3, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto problem = SpreadFactorProblem(c.op, c.f1, c.f2, c.f3);
        const std::string what = std::string(1, c.op) + " " + std::to_string(c.f1) + " " + std::to_string(c.f2) +
                                 " " + std::to_string(c.f3);
        if (!c.text) {
            // The text behind the arrow is read only if the check fails, that is when there is a
            // problem to print, so an empty result is never looked into.
            EXPECT_FALSE(problem) << what << ": " << problem->text;
            continue;
        }
        ASSERT_TRUE(problem) << what;
        EXPECT_EQ(problem->factor, c.factor) << what;
        EXPECT_EQ(problem->text, c.text) << what;
    }
}

// A ratio whose second chart is 0 on every common date has no bar to show:
// the merge fails and says why, instead of drawing a chart of zeros.
TEST(BarList, RatioOfZerosIsNoChart) {
    const std::vector<TBar> a = {Bar(Day(2009, 1, 5), 10, 12, 9, 11), Bar(Day(2009, 1, 6), 11, 13, 10, 12)};
    // On the 6th just the low is 0, yet the bar counts as having no value: one price that cannot
    // be divided by is enough to drop the whole bar.
    const std::vector<TBar> b = {Bar(Day(2009, 1, 5), 0, 0, 0, 0), Bar(Day(2009, 1, 6), 2, 2, 0, 2)};
    auto first = ListOf('D', a);
    auto second = ListOf('D', b);
    first->Settings().SpreadOperator = '/';
    TRecordingLog log;
    EXPECT_FALSE(first->MergeSpread(*second));
    EXPECT_EQ(first->EntryCount(), 0);
    EXPECT_EQ(first->LoadError(), "The ratio has no bar: 2 bars of the ratio from 2009-01-05 on have no value (the "
                                  "second chart's price is 0 there, and a ratio cannot divide by 0)");
    EXPECT_TRUE(log.lines.empty()) << "the load error tells it";

    // A product beyond what a single float holds is no price either.
    auto big = ListOf('D', {Bar(Day(2009, 1, 5), 2e38f, 2e38f, 2e38f, 2e38f), Bar(Day(2009, 1, 6), 1, 1, 1, 1)});
    auto two = ListOf('D', {Bar(Day(2009, 1, 5), 2, 2, 2, 2), Bar(Day(2009, 1, 6), 2, 2, 2, 2)});
    big->Settings().SpreadOperator = '*';
    ASSERT_TRUE(big->MergeSpread(*two));
    ASSERT_EQ(big->EntryCount(), 1);
    EXPECT_FLOAT_EQ(big->GetBar(1).Close, 2);
    // The recorder is the one from the ratio above, which left it empty, so the single line
    // belongs to the product.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, "1 bar of the product from 2009-01-05 on has no value (the result is too large "
                                   "for a price); it is left out of the chart.");
}

TEST(BarList, SpreadWithoutACommonDateFails) {
    auto first = ListOf('D', Weekdays(Day(2009, 1, 5), 5));
    // The same calendar days, shifted by 12 hours: dates are matched together with their time, so
    // no pair is found. The failed merge leaves the first list empty and does not give its old
    // bars back.
    auto second = ListOf('D', Weekdays(Day(2009, 1, 5) + 0.5, 5));
    EXPECT_FALSE(first->MergeSpread(*second));
    EXPECT_EQ(first->EntryCount(), 0);
    auto third = ListOf('D', Weekdays(Day(2009, 1, 5), 5));
    TBarList empty;
    EXPECT_FALSE(third->MergeSpread(empty));
}

TEST(BarList, LiveAppendKeepsTheFutureBars) {
    auto list = ListOf('D', Weekdays(Day(2009, 3, 2), 10));
    list->AfterLoad();
    // Kept as copies from before the append. The appended high of 500 raises the range, and taking
    // the bar away must bring the old values back, so a range that can only grow would fail below.
    const float high_before = list->HighestHigh(), low_before = list->LowestLow();
    // 16 March is the Monday after the last real bar, the date of the first future bar. The real
    // bars grow to 11 and the total to 21, so ten future bars still follow.
    list->AppendBar(Day(2009, 3, 16), 5, 500, 1, 6, 7, 8);
    EXPECT_EQ(list->RealCount(), 11);
    EXPECT_EQ(list->TotalCount(), 21);
    EXPECT_EQ(list->HighestHigh(), 500);
    EXPECT_EQ(list->GetBar(11).Close, 6);
    ExpectInvariants(*list);
    // The slot turns back into a future bar, yet the total falls by one, so the future is again
    // ten bars long and not eleven.
    list->RemoveLastBar();
    EXPECT_EQ(list->RealCount(), 10);
    EXPECT_EQ(list->TotalCount(), 20);
    EXPECT_DOUBLE_EQ(list->GetBar(11).Date, Day(2009, 3, 16)) << "its slot stays as the first future bar";
    EXPECT_EQ(list->GetBar(11).High, list->GetBar(10).Close) << "with a future bar's prices";
    EXPECT_EQ(list->GetBar(11).Low, list->GetBar(10).Close);
    EXPECT_EQ(list->HighestHigh(), high_before) << "the removed bar's prices no longer widen the range";
    EXPECT_EQ(list->LowestLow(), low_before);
    ExpectInvariants(*list);

    // Bar access outside the list gives the placeholder.
    EXPECT_EQ(list->GetBar(0).Number, 0);
    // Compared by address: a number past the end gives the one shared placeholder itself, not a
    // copy of it.
    EXPECT_EQ(&list->GetBar(999), &PlaceholderBar());
}

TEST(BarList, CreateFromBarAndInsertBarsFrom) {
    // One set of prices makes a list of two real bars, and two future bars follow as for any
    // two-bar list. The date is a Friday, so the first future bar falls on Monday the 9th.
    auto list = TBarList::CreateFromBar('D', Day(2009, 3, 6), 1, 2, 0.5f, 1.5f, 9, 3);
    EXPECT_EQ(list->RealCount(), 2);
    EXPECT_EQ(list->TotalCount(), 4);
    EXPECT_EQ(list->GetBar(2).Number, 2);
    EXPECT_DOUBLE_EQ(list->GetBar(3).Date, Day(2009, 3, 9));
    auto target = ListOf('W', Weekdays(Day(2009, 3, 16), 2));
    // Takes over the two real bars of the source but not its two future ones, so 2 + 2 gives 4.
    // They are dated before the target's own bars and must end up ahead of them with all numbers
    // redone, and the target changes from 'W' to the source's letter.
    target->InsertBarsFrom(*list);
    EXPECT_EQ(target->RealCount(), 4);
    EXPECT_EQ(target->IntervalLetter(), 'D');
    ExpectInvariants(*target);
}
