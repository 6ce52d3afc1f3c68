// Tests of the time-axis plan: which bars get ticks and what their labels
// say, on daily, weekly, monthly, quarterly and intraday charts, for the
// room each bar has. Text widths are those of a font of 6 pixels a character.
#include "chart/time_axis_planner.h"
#include "chart/graph_scale.h"
#include "chart/tests/fake_pane.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Mono(const std::string& s) { return 6 * static_cast<int>(s.size()); }

// "bar:label" for every tick.
std::vector<std::string> Plan(const TChart& chart, int first, int last, float w, int bars_per_day = 1,
                              int bars_per_hour = 1, std::function<int(const std::string&)> tw = Mono) {
    TTimeAxisInput in;
    in.chart = &chart;
    in.first_visible = first;
    in.last_visible = last;
    in.draw_width = RoundOr0(w * (last - first + 2));
    in.bars_per_day = bars_per_day;
    in.bars_per_hour = bars_per_hour;
    in.text_width = std::move(tw);
    in.tick_column = [&](int bar) { return RoundOr0((bar - first + 1) * static_cast<double>(w)); };
    std::vector<std::string> out;
    for (const TTimeTick& t : PlanTimeAxis(in))
        out.push_back(std::to_string(t.bar) + ":" + t.label + (t.thick ? "*" : ""));
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

const double kTimeAxisPlannerMonday = static_cast<double>(civil::SerialFromYmd(2024, 1, 1));

std::unique_ptr<TChart> Chart(char interval, std::vector<TBar> bars) {
    return TChart::CreateFromBars(interval, 2, bars);
}

std::vector<TBar> MonthlyBars(int year, int month, int count, int months_apart = 1) {
    std::vector<TBar> bars;
    for (int i = 0; i < count; ++i) {
        const int m = month - 1 + i * months_apart;
        TBar b;
        b.Date = static_cast<double>(civil::SerialFromYmd(year + m / 12, m % 12 + 1, 1));
        b.High = 2;
        b.Low = b.Close = 1;
        bars.push_back(b);
    }
    return bars;
}

struct PlanCase {
    const char* name;
    float w;
    int first, last;
    std::vector<std::string> want;  // exactly these ticks
};

TEST(TimeAxisPlan, DailyLabelsFollowTheRoomPerBar) {
    auto chart = Chart('D', MakeBars(600, kTimeAxisPlannerMonday));
    // Bar 20 is Friday 26 Jan, bar 24 Thursday 1 Feb, bar 25 Friday 2 Feb.
    const PlanCase cases[] = {
        {"a label per bar, month with year", 40, 20, 24, {"20:26f", "21:29m", "22:30t", "23:31w", "24:Feb24"}},
        {"a label per bar, month alone", 30, 22, 24, {"22:30t", "23:31w", "24:Feb"}},
        {"weekly ticks on the last bar of each week", 10, 1, 40,
         {"5:Jan", "10:12", "15:19", "20:26", "25:Feb", "30:9", "35:16", "40:23"}},
    };
    for (const PlanCase& c : cases) EXPECT_EQ(Plan(*chart, c.first, c.last, c.w), c.want) << c.name;

    const auto months = Plan(*chart, 1, 499, 2);
    EXPECT_EQ(months.front(), "24:Feb") << "month ticks";
    EXPECT_TRUE(Contains(months, "263:25")) << "January is labelled with its year";
    const auto years = Plan(*chart, 1, 599, 1);
    EXPECT_EQ(years, (std::vector<std::string>{"263:25", "524:26"})) << "year ticks";
}

TEST(TimeAxisPlan, DecadesOnVeryNarrowDailyBars) {
    auto chart = Chart('D', MakeBars(3000, kTimeAxisPlannerMonday));
    const auto ticks = Plan(*chart, 1, 2999, 0.05f);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].substr(ticks[0].find(':')), ":30");
}

TEST(TimeAxisPlan, NeverTheFirstBarNorTheLastBarOfAll) {
    auto chart = Chart('D', MakeBars(10, kTimeAxisPlannerMonday));
    const int total = chart->TotalBarCount();
    const auto ticks = Plan(*chart, 1, total, 40);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().substr(0, 2), "2:");
    EXPECT_EQ(ticks.back().substr(0, ticks.back().find(':')), std::to_string(total - 1));
}

// A view wider than the chart's bars (a training chart cut back to a few
// bars keeps the width it had): the places past the last bar of all have no
// date, and the plan stops before that bar as it does at it. Each label is
// then a date of its own, never one date over and over.
TEST(TimeAxisPlan, AViewPastTheLastBarOfAllEndsBeforeIt) {
    for (char interval : {'D', 'W'}) {
        auto chart = Chart(interval, MakeBars(30, kTimeAxisPlannerMonday, interval == 'W' ? 7 : 1));
        const int total = chart->TotalBarCount();
        ASSERT_EQ(total, 60) << "30 bars and as many future bars";
        for (float w : {40.0f, 14.0f}) {
            const auto ticks = Plan(*chart, 1, total + 100, w);
            ASSERT_FALSE(ticks.empty()) << interval << " " << w;
            EXPECT_LE(std::stoi(ticks.back()), total - 1) << interval << " " << w;
            EXPECT_EQ(ticks, Plan(*chart, 1, total, w)) << interval << " " << w;
            std::string before;
            for (const std::string& t : ticks) {
                const std::string label = t.substr(t.find(':') + 1);
                EXPECT_NE(label, before) << interval << " " << w << ": " << t;
                if (!label.empty()) before = label;
            }
        }
    }
}

TEST(TimeAxisPlan, WeeklyMonthlyAndQuarterly) {
    // Weekly bars on Fridays from 5 Jan 2024.
    auto weekly = Chart('W', MakeBars(100, kTimeAxisPlannerMonday + 4, 7));
    EXPECT_EQ(Plan(*weekly, 4, 6, 40), (std::vector<std::string>{"4:26", "5:Feb24", "6:9"}));
    EXPECT_EQ(Plan(*weekly, 2, 10, 10), (std::vector<std::string>{"5:Feb", "9:Mar"})) << "month ticks";

    auto monthly = Chart('M', MonthlyBars(2015, 11, 120));
    EXPECT_EQ(Plan(*monthly, 2, 4, 40), (std::vector<std::string>{"2:Dec", "3:Jan16", "4:Feb"}));
    EXPECT_EQ(Plan(*monthly, 2, 4, 30), (std::vector<std::string>{"2:Dec", "3:16", "4:Feb"}));
    EXPECT_EQ(Plan(*monthly, 2, 4, 20), (std::vector<std::string>{"2:D", "3:16", "4:F"}));
    EXPECT_EQ(Plan(*monthly, 2, 40, 10), (std::vector<std::string>{"3:16", "15:17", "27:18", "39:19"}));
    EXPECT_EQ(Plan(*monthly, 2, 119, 1), (std::vector<std::string>{"51:20*"})) << "decades drawn thick";

    auto quarterly = Chart('Q', MonthlyBars(1999, 3, 60, 3));
    EXPECT_EQ(Plan(*quarterly, 1, 59, 5), (std::vector<std::string>{"5:M00", "25:M05", "45:M10"}))
        << "very narrow: March of every fifth year";
    const auto march = Plan(*quarterly, 1, 12, 20);
    EXPECT_EQ(march, (std::vector<std::string>{"5:M00", "9:M01"})) << "narrow: every March";
    EXPECT_EQ(Plan(*quarterly, 2, 5, 40), (std::vector<std::string>{"2:Jun", "3:Sep", "4:Dec", "5:Mar00"}));
}

TEST(TimeAxisPlan, IntradayByTheRoomPerBarHourAndDay) {
    // 30-minute bars 9:00..15:30 from Tuesday 2 Jan: 14 bars a day, 2 an hour.
    auto chart = Chart('I', MakeIntradayBars(15, 30, kTimeAxisPlannerMonday + 1));
    EXPECT_EQ(Plan(*chart, 14, 16, 50, 14, 2), (std::vector<std::string>{"14:15:30", "15:Jan3w", "16:9:30"}));
    EXPECT_EQ(Plan(*chart, 14, 16, 70, 14, 2), (std::vector<std::string>{"14:15:30", "15:9:00Jan3w", "16:9:30"}));
    EXPECT_EQ(Plan(*chart, 12, 18, 20, 14, 2), (std::vector<std::string>{"13:15:00", "15:9:00", "17:10:00"}))
        << "hourly ticks";
    EXPECT_EQ(Plan(*chart, 1, 84, 10, 14, 2),
              (std::vector<std::string>{"15:3w", "29:4t", "43:5f", "57:Jan8m", "71:9t"}))
        << "daily ticks, the week's first day with its month";
    EXPECT_EQ(Plan(*chart, 1, 200, 1.5f, 14, 2), (std::vector<std::string>{"43:Jan5", "113:12", "183:19"}))
        << "weekly ticks on Fridays";
}

TEST(TimeAxisPlan, HourlyLabelsNeverOverlap) {
    // Digits 8 pixels wide: "10:00" needs 40 pixels while the hours lie 32 apart.
    auto wide_digits = [](const std::string& s) {
        int w = 0;
        for (char c : s) w += (c >= '0' && c <= '9') ? 8 : 6;
        return w;
    };
    auto chart = Chart('I', MakeIntradayBars(2, 15, kTimeAxisPlannerMonday + 1));  // 28 bars a day, 4 an hour
    const auto ticks = Plan(*chart, 2, 28, 8, 28, 4, wide_digits);
    EXPECT_EQ(ticks, (std::vector<std::string>{"5:10:00", "9:", "13:12:00", "17:", "21:14:00", "25:"}));
}

}  // namespace
