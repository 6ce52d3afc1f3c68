// Tests of the custom time projection builder's choices: the preview lines
// of the pressed buttons (which pivots, colours, widths, points at highs or
// lows, missing pivots left out) and the flags "Done" gives the report,
// checked through a report built with them.
#include "tools/ctp_builder.h"

#include "tools/report_engine.h"
#include "tools/tests/report_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every bar's high is its number + 0.5, its low its number - 0.5.
TBarHighLow CtpTestPrices(int bar) { return {static_cast<float>(bar) + 0.5f, static_cast<float>(bar) - 0.5f}; }

struct CtpLineCase {
    const char* name;
    std::vector<int> pivot_bars;
    int marker;
    TCtpChoices choices;
    // Expected lines: {mark, bar1, bar2, colour}.
    std::vector<std::array<int, 4>> lines;
};

TCtpChoices CtpSpansPressed(std::initializer_list<int> spans) {
    TCtpChoices c;
    for (int s : spans) c.Spans[static_cast<size_t>(s)] = true;
    return c;
}

TEST(CtpBuilder, PreviewDrawsThePressedSpansAndMarksOfExistingPivots) {
    TCtpChoices marks = CtpSpansPressed({0});
    marks.Cd[2] = true;  // CD 3
    marks.Td[0] = true;  // TD 1
    marks.Td[6] = true;  // TD 7
    const std::vector<int> seven = {10, 20, 30, 40, 50, 60, 70};
    const CtpLineCase cases[] = {
        // Five pivots, the marker on the last: DC:C needs pivot 6, which is not there.
        {"TR.1 and DC:C, five pivots", {10, 20, 30, 40, 50}, 50, CtpSpansPressed({0, 8}), {{0, 40, 50, 0x800000}}},
        {"every span, seven pivots",
         seven,
         70,
         CtpSpansPressed({0, 1, 2, 3, 4, 5, 6, 7, 8}),
         {{0, 60, 70, 0x800000},
          {0, 40, 70, 0x008000},
          {0, 20, 70, 0x0000FF},
          {0, 50, 60, 0xFF00FF},
          {0, 30, 40, 0x800080},
          {0, 50, 70, 0x808000},
          {0, 40, 60, 0xFF0000},
          {0, 20, 60, 0x008080},
          {0, 20, 40, 0x000080}}},
        // The marker between pivots: pivot 1 is the first at or after it.
        {"marker before the last pivot", seven, 65, CtpSpansPressed({0}), {{0, 60, 70, 0x800000}}},
        // Five pivots: TD 7 has none.
        {"spans first, then CD, then TD marks", {30, 40, 50, 60, 70}, 70, marks,
         {{0, 60, 70, 0x800000}, {1, 50, 50, 0xC0C0C0}, {1, 70, 70, 0xC0C0C0}}},
        {"nothing pressed", seven, 70, TCtpChoices{}, {}},
        {"no pivots", {}, 70, CtpSpansPressed({0}), {}},
    };
    for (const CtpLineCase& c : cases) {
        const TReportChart chart = report_fixture::MakeChart('D', false, 120, c.pivot_bars);
        const auto lines = CtpPreviewLines(chart, c.marker, c.choices, CtpTestPrices);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            const TCtpPreviewLine& l = lines[i];
            const auto& want = c.lines[i];
            EXPECT_EQ(l.Mark, want[0] == 1) << c.name << " line " << i;
            EXPECT_EQ(l.Bar1, want[1]) << c.name << " line " << i;
            EXPECT_EQ(l.Bar2, want[2]) << c.name << " line " << i;
            EXPECT_EQ(l.Color, want[3]) << c.name << " line " << i;
            EXPECT_DOUBLE_EQ(l.Date1, chart.BarDate(l.Bar1)) << c.name;
            EXPECT_EQ(l.Width, l.Mark ? 21 : 3) << c.name;
            EXPECT_EQ(l.Extension, l.Mark ? 2 : 0) << c.name;
            if (l.Mark) {
                EXPECT_FLOAT_EQ(l.Price2, l.Price1 + 100) << c.name;
            }
        }
    }
}

TEST(CtpBuilder, SpanEndsSitAtTheHighOfHighPivotsAndTheLowOfLowPivots) {
    // Pivots alternate from a high: bar 40 is a low, bar 50 a high.
    const TReportChart chart = report_fixture::MakeChart('D', false, 120, {10, 20, 30, 40, 50});
    const auto lines = CtpPreviewLines(chart, 50, CtpSpansPressed({0}), CtpTestPrices);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].Price1, 39.5f);
    EXPECT_FLOAT_EQ(lines[0].Price2, 50.5f);
}

TEST(CtpBuilder, DoneWithOnlyTd1CountsFromPivot1OfTheTdSetAndKeepsTheCustomValues) {
    TCtpChoices only_td1;
    only_td1.Td[0] = true;
    TReportRequest request;
    request.TcrFlags.fill(true);
    ApplyCtpFlags(only_td1, request);
    for (size_t i = 0; i < 9; ++i) EXPECT_FALSE(request.TcrFlags[i]) << "TCR column " << i + 3;
    for (size_t i = 0; i < 12; ++i) {
        // Column 9 counts from pivot 1; columns 10 to 14 are always on.
        const bool on = i == 6 || i >= 7;
        EXPECT_EQ(request.TdFlags[i], on) << "TD column " << i + 3;
        EXPECT_EQ(request.CdFlags[i], i >= 7) << "CD column " << i + 3;
    }

    // Built: TD rows from pivot 1 only, no TCR or CD rows, and the custom value.
    using report_fixture::Table;
    const TReportChart chart = report_fixture::MakeChart('D', false, 400, {100, 110, 120, 130, 140, 150, 160});
    report_fixture::FakeSets sets;
    const std::vector<std::string> all = {"", "2", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    sets.Set(TSetKind::kTCR, Table(report_fixture::TcrTitles(), {all}));
    const std::vector<std::string> counts = {"", "Count", "Dist", "7", "6", "5", "4", "3", "2", "1"};
    sets.Set(TSetKind::kTD, Table(counts, {{"", "5", "1", "1", "1", "1", "1", "1", "1", "1"}}));
    sets.Set(TSetKind::kCD, Table(counts, {{"", "5", "1", "1", "1", "1", "1", "1", "1", "1"}}));
    sets.files["ct3"] = Table({"", "Ratio", "Dist", "W"}, {{"", "1", "1", "1"}});
    request.Type = kReportCTP;
    request.MarkerBar = 160;
    request.Length = 999;
    request.Custom.push_back({150, 155, 158, 7, "ct3"});
    TReportEngine engine;
    ASSERT_TRUE(engine.Build(chart, request, sets));
    int td = 0, custom = 0;
    for (const TReportRow& r : engine.Rows()) {
        if (r.Kind == "TD") {
            ++td;
            EXPECT_EQ(r.OriginBar, 160) << "TD 1 counts from pivot 1";
        } else if (r.Kind == "CT3") {
            ++custom;
        } else {
            ADD_FAILURE() << "unexpected row kind " << r.Kind;
        }
    }
    EXPECT_EQ(td, 1);
    EXPECT_EQ(custom, 1);
}

}  // namespace
