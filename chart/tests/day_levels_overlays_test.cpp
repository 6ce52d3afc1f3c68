// Headless tests of the day levels (previous day, pivots) and of the chart
// overlay model: shifts, the visible range by date, the start of a new
// overlay's history and the "chartOverlays" element.
#include "chart/chart_overlay.h"
#include "chart/day_levels.h"
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/recording_log.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

using fixtures::At;
using fixtures::Bar;
using fixtures::Day;

namespace {

std::unique_ptr<TChart> Intraday(const std::vector<TBar>& bars) { return TChart::CreateFromBars('I', 2, bars); }

std::string Describe(const std::vector<TDayLevel>& levels) {
    std::ostringstream out;
    for (const TDayLevel& l : levels) out << int(l.label_type) << "@" << l.bar << ":" << l.price << " ";
    return out.str();
}

}  // namespace

TEST(DayLevels, PivotArithmetic) {
    const TPivotLevels p = DailyPivots(110, 100, 105);
    EXPECT_FLOAT_EQ(p.p, 105);
    EXPECT_FLOAT_EQ(p.r1, 110);
    EXPECT_FLOAT_EQ(p.s1, 100);
    EXPECT_FLOAT_EQ(p.r2, 115);
    EXPECT_FLOAT_EQ(p.s2, 95);
}

TEST(DayLevels, PreviousDayOfOneBarAndTiesKeepTheLaterBar) {
    // Day 1: three bars, the high 12 twice (bars 1 and 3), the low at bar 2.
    // Day 2: one bar (4). Day 3: two bars (5, 6).
    auto chart = Intraday({Bar(At(2024, 3, 4, 10, 0), 10, 12, 9, 11), Bar(At(2024, 3, 4, 11, 0), 11, 11.5f, 8, 9),
                           Bar(At(2024, 3, 4, 12, 0), 9, 12, 8.5f, 10), Bar(At(2024, 3, 5, 10, 0), 20, 25, 18, 22),
                           Bar(At(2024, 3, 6, 10, 0), 30, 31, 29, 30), Bar(At(2024, 3, 6, 11, 0), 30, 32, 28, 31)});
    TDayLevelSettings s;
    TPreviousDay day;
    ASSERT_TRUE(FindPreviousDay(*chart, day));
    EXPECT_EQ(Describe(PreviousDayLines(*chart, day, s)), "28@4:20 29@4:22 27@4:18 26@4:25 ");
    // The pivots of day 2 go to the first bar of day 3.
    EXPECT_EQ(Describe(DailyPivotLevels(*chart, day, s)).substr(0, 4), "40@5");

    // Cut to the first two days: the previous day is day 1.
    auto two_days = Intraday({chart->GetBar(1), chart->GetBar(2), chart->GetBar(3), chart->GetBar(4)});
    ASSERT_TRUE(FindPreviousDay(*two_days, day));
    EXPECT_EQ(day.first, 1);
    EXPECT_EQ(day.last, 3);
    EXPECT_EQ(day.high_bar, 3) << "a high met twice is taken at the later bar";
    EXPECT_EQ(day.low_bar, 2);

    // Labels off, and only some lines enabled.
    s.print_labels = false;
    s.enabled[0] = s.enabled[3] = false;
    EXPECT_EQ(Describe(PreviousDayLines(*two_days, day, s)), "0@3:10 0@2:8 ");
    s.thick = true;
    EXPECT_EQ(Describe(DailyPivotLevels(*two_days, day, s)).substr(0, 4), "0@4:");
}

TEST(DayLevels, NoPreviousDayOnAChartOfOneDay) {
    // Taking the current day as the previous one would label today's prices as yesterday's.
    auto one_day = Intraday({Bar(At(2024, 3, 4, 10, 0), 10, 12, 9, 11), Bar(At(2024, 3, 4, 11, 0), 11, 13, 10, 12)});
    TPreviousDay day;
    EXPECT_FALSE(FindPreviousDay(*one_day, day));
    auto one_bar = Intraday({Bar(At(2024, 3, 4, 10, 0), 10, 12, 9, 11)});
    EXPECT_FALSE(FindPreviousDay(*one_bar, day));
    // A daily chart's previous day is its bar before the last.
    auto daily = TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2024, 3, 4), 5));
    ASSERT_TRUE(FindPreviousDay(*daily, day));
    EXPECT_EQ(day.first, 4);
    EXPECT_EQ(day.last, 4);
}

namespace {

// Overlay charts made in memory: every chart number but kMissing gives 200 weekday bars
// from 1 Jan 2023, and the start date asked for is kept. kMissing is the
// chart "Kappa", whose data file is gone.
constexpr int32_t kMissing = 99;
const char* const kMissingWhy = "Unable to open file. It may be missing or corrupted: /gone/f099.dta";

struct TMemoryCharts {
    TOverlayChartMaker Maker() {
        return [this](int32_t chart_no, char letter, double start, int32_t count,
                      TOverlayLoadFailure& failure) -> std::unique_ptr<TChart> {
            asked.push_back({chart_no, letter, start, count});
            if (chart_no == kMissing) {
                failure = {"Kappa", kMissingWhy};
                return nullptr;
            }
            return TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2023, 1, 2), 200, 50, 0.5f));
        };
    }
    // A list over `base` that loads its charts here.
    std::unique_ptr<TChartOverlayList> List(const TChart* base) {
        auto list = std::make_unique<TChartOverlayList>(base);
        list->SetChartMaker(Maker());
        return list;
    }
    struct TAsk {
        int32_t chart_no;
        char letter;
        double start;
        int32_t count;
    };
    std::vector<TAsk> asked;
};

}  // namespace

TEST(ChartOverlays, ShiftsAndANewOverlaysHistory) {
    auto base = TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2023, 6, 1), 60));
    TMemoryCharts charts;
    auto list_owner = charts.List(base.get());
    TChartOverlayList& list = *list_owner;
    TChartOverlay* o = list.Add(7, 'W');
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(charts.asked.size(), 1u);
    EXPECT_EQ(charts.asked[0].chart_no, 7);
    EXPECT_EQ(charts.asked[0].letter, 'W');
    EXPECT_DOUBLE_EQ(charts.asked[0].start, Day(2023, 6, 1) - 365);
    EXPECT_EQ(charts.asked[0].count, 11000);
    EXPECT_EQ(o->BarType(), 2);
    EXPECT_TRUE(o->Visible());
    EXPECT_FALSE(o->IsShifted());

    // A span of 40 over 400 pixels: 0.1 a pixel, two presses up of two pixels each.
    o->Scale().Init(300, 400, 0, 0, 60, 40, 0, 140, false, 0, 0);
    o->ShiftPrice(2);
    o->ShiftPrice(2);
    EXPECT_NEAR(o->PriceShift(), 0.4f, 1e-6);
    o->ShiftTime(-1);
    EXPECT_EQ(o->TimeShift(), -1);
    EXPECT_TRUE(o->IsShifted());
    o->ResetShift();
    EXPECT_FALSE(o->IsShifted());

    // Without a base bar the history starts at the beginning; a chart that
    // does not load adds nothing and is told once, as any chart's open tells it.
    auto empty_owner = charts.List(nullptr);
    TChartOverlayList& empty = *empty_owner;
    ASSERT_NE(empty.Add(3, 'D'), nullptr);
    EXPECT_EQ(charts.asked.back().start, 0);
    {
        TRecordingLog log;
        EXPECT_EQ(empty.Add(kMissing, 'D'), nullptr);
        EXPECT_EQ(log.lines, (std::vector<std::pair<int, std::string>>{{kLogError, kMissingWhy}}));
    }
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.KeptCount(), 0) << "a chart the user asked for now is not kept";
    EXPECT_EQ(empty.Item(1), nullptr);
    EXPECT_EQ(empty.Item(-1), nullptr);
    empty.Remove(empty.Item(0));
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ChartOverlays, VisibleRangeByDateClampedToTheLastRealBars) {
    TMemoryCharts charts;
    // The base starts on the overlay's bar 11 and runs 20 bars past the overlay's end.
    std::vector<TBar> base_bars = fixtures::Weekdays(Day(2023, 1, 16), 210);
    auto base = TChart::CreateFromBars('D', 2, base_bars);
    auto list_owner = charts.List(base.get());
    TChartOverlayList& list = *list_owner;
    TChartOverlay* o = list.Add(1, 'D');
    ASSERT_NE(o, nullptr);
    o->SetVisibleRange(1, 50);
    EXPECT_EQ(o->First(), 11);
    EXPECT_EQ(o->Last(), 60);
    // Visible bars into the future: the last real bars of both charts bound the range.
    o->SetVisibleRange(150, base->TotalBarCount());
    EXPECT_EQ(o->First(), 160);
    EXPECT_EQ(o->Last(), 200);
    float high = 0, low = 0;
    o->GetHighLow(high, low);
    EXPECT_FLOAT_EQ(high, 50 + 0.5f * 199 + 2);
    EXPECT_FLOAT_EQ(low, 50 + 0.5f * 159 - 1);
}

TEST(ChartOverlays, ElementRoundTripAndDefaults) {
    auto base = TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2023, 6, 1), 60));
    TMemoryCharts charts;
    auto list_owner = charts.List(base.get());
    TChartOverlayList& list = *list_owner;
    TChartOverlay* a = list.Add(1, 'D');
    TChartOverlay* b = list.Add(2, 'D');
    ASSERT_TRUE(a && b);
    a->Scale().Init(300, 400, 0, 0, 60, 40, 0, 140, false, 0, 0);
    a->ShiftPrice(2);
    a->ShiftTime(3);
    a->SetBarType(0);
    b->SetVisible(false);
    b->SetBarType(4);

    pugi::xml_document doc;
    list.WriteXml(doc);
    std::ostringstream first;
    doc.save(first, "", pugi::format_raw);
    EXPECT_NE(first.str().find("<chartOverlay priceShift=\"0.2\" timeShift=\"3\" visible=\"-1\" barType=\"0\" "
                               "live=\"0\" chartNumber=\"0\" chartType=\"D\" firstBarF=\"44928\" barCount=\"200\"/>"),
              std::string::npos)
        << first.str();

    auto back_owner = charts.List(base.get());
    TChartOverlayList& back = *back_owner;
    back.ReadXml(doc.child("chartOverlays"));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_FLOAT_EQ(back.Item(0)->PriceShift(), 0.2f);
    EXPECT_EQ(back.Item(0)->TimeShift(), 3);
    EXPECT_EQ(back.Item(0)->BarType(), 0);
    EXPECT_TRUE(back.Item(0)->Visible());
    EXPECT_FALSE(back.Item(1)->Visible());
    EXPECT_EQ(back.Item(1)->BarType(), 4);
    EXPECT_DOUBLE_EQ(charts.asked.back().start, Day(2023, 1, 2));
    pugi::xml_document again;
    back.WriteXml(again);
    std::ostringstream second;
    again.save(second, "", pugi::format_raw);
    EXPECT_EQ(first.str(), second.str());

    // Missing and garbled attributes take their defaults; "1" and "-1" are both visible.
    pugi::xml_document bad;
    ASSERT_TRUE(bad.load_string("<chartOverlays><chartOverlay chartNumber=\"5\" visible=\"1\" priceShift=\"x\" timeShift=\"1.5\"/>"
                                "<chartOverlay chartNumber=\"x5\" visible=\"-1\" barType=\"3\" chartType=\"\" firstBarF=\"?\"/>"
                                "<!-- note --><chartOverlay chartNumber=\"99\"/></chartOverlays>"));
    auto defaults_owner = charts.List(base.get());
    TChartOverlayList& defaults = *defaults_owner;
    defaults.ReadXml(bad.child("chartOverlays"));
    ASSERT_EQ(defaults.Count(), 2) << "the overlays whose charts loaded";
    EXPECT_EQ(defaults.Item(0)->BarType(), 2);
    EXPECT_EQ(defaults.Item(0)->PriceShift(), 0);
    EXPECT_EQ(defaults.Item(0)->TimeShift(), 0);
    EXPECT_TRUE(defaults.Item(0)->Visible());
    EXPECT_TRUE(defaults.Item(1)->Visible());
    EXPECT_EQ(defaults.Item(1)->BarType(), 3);
    EXPECT_EQ(charts.asked[charts.asked.size() - 2].chart_no, -1) << "a garbled number reads as -1";
    EXPECT_EQ(charts.asked[charts.asked.size() - 2].letter, 'D');
    EXPECT_EQ(charts.asked[charts.asked.size() - 2].start, -2147483647.0);
}

// A stored overlay whose chart does not load for now is told once, naming
// the chart and the chart it lies over, and kept as stored in its place:
// written back, it is the same element, and once its chart loads again it
// is an overlay as before.
TEST(ChartOverlays, AStoredOverlayWhoseChartIsAwayIsToldAndKept) {
    auto base = TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2023, 6, 1), 60));
    TMemoryCharts charts;
    pugi::xml_document stored;
    ASSERT_TRUE(stored.load_string(
        "<chartOverlays><chartOverlay priceShift=\"0\" timeShift=\"1\" visible=\"-1\" barType=\"2\" live=\"0\" "
        "chartNumber=\"0\" chartType=\"D\" firstBarF=\"44928\" barCount=\"200\"/>"
        "<chartOverlay priceShift=\"1.5\" timeShift=\"-4\" visible=\"0\" barType=\"1\" live=\"0\" "
        "chartNumber=\"99\" chartType=\"W\" firstBarF=\"44000\" barCount=\"321\" later=\"x\"/>"
        "<chartOverlay priceShift=\"0\" timeShift=\"2\" visible=\"-1\" barType=\"0\" live=\"0\" "
        "chartNumber=\"0\" chartType=\"D\" firstBarF=\"44928\" barCount=\"200\"/></chartOverlays>"));
    auto written = [](const TChartOverlayList& list) {
        pugi::xml_document doc;
        list.WriteXml(doc);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        return out.str();
    };
    std::ostringstream as_stored;
    stored.save(as_stored, "", pugi::format_raw | pugi::format_no_declaration);

    // The base chart in memory has no name to tell; a chart window's is told
    // as the chart the overlay lies over.
    auto list = charts.List(base.get());
    {
        TRecordingLog log;
        list->ReadXml(stored.child("chartOverlays"));
        EXPECT_EQ(log.lines, (std::vector<std::pair<int, std::string>>{
                                 {kLogError, std::string("Unable to open overlay chart: Kappa: ") + kMissingWhy +
                                                 "; the overlay is kept for when its chart opens"}}));
    }
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->KeptCount(), 1);
    EXPECT_EQ(list->Item(0)->TimeShift(), 1);
    EXPECT_EQ(list->Item(1)->TimeShift(), 2) << "the kept element is no item";
    EXPECT_EQ(list->Item(2), nullptr);
    EXPECT_EQ(written(*list), as_stored.str()) << "the kept overlay in its place, as stored";
    // Removing the overlay before it leaves it in place; written twice, the same.
    list->Remove(list->Item(0));
    const std::string once = written(*list);
    EXPECT_EQ(once.find("timeShift=\"1\""), std::string::npos);
    EXPECT_LT(once.find("chartNumber=\"99\""), once.find("timeShift=\"2\"")) << once;
    EXPECT_EQ(written(*list), once);
    // The kept one names its chart and why; removed, it is written no more.
    ASSERT_NE(list->Kept(0), nullptr);
    EXPECT_EQ(list->Kept(0)->chart, "Kappa");
    EXPECT_EQ(list->Kept(0)->why, kMissingWhy);
    EXPECT_EQ(list->Kept(1), nullptr);
    EXPECT_EQ(list->Kept(-1), nullptr);
    list->Remove(list->Kept(0));
    EXPECT_EQ(list->KeptCount(), 0);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(written(*list).find("chartNumber=\"99\""), std::string::npos);
    list->Clear();
    EXPECT_EQ(list->KeptCount(), 0);

    // Its chart back: read again, it is an overlay with its own settings.
    auto back = std::make_unique<TChartOverlayList>(base.get());
    back->SetChartMaker([](int32_t, char, double, int32_t, TOverlayLoadFailure&) {
        return TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2023, 1, 2), 200, 50, 0.5f));
    });
    TRecordingLog quiet;
    back->ReadXml(stored.child("chartOverlays"));
    EXPECT_TRUE(quiet.lines.empty());
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(back->KeptCount(), 0);
    EXPECT_FLOAT_EQ(back->Item(1)->PriceShift(), 1.5f);
    EXPECT_EQ(back->Item(1)->TimeShift(), -4);
    EXPECT_FALSE(back->Item(1)->Visible());
    EXPECT_EQ(back->Item(1)->BarType(), 1);
}
