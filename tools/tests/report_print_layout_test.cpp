// Tests of the one-page summary's layout: the histogram printed from its
// first visible row and stopping at 0.65 of the page, the table rows from
// their first visible row stopping at the page's bottom, the column
// alignments, disabled sets printing no line, and the chart's rectangle.
#include "tools/report_print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A page of 2400 x 3200 pixels at 300 dpi; every character 10 pixels wide
// in 10 points and 9 in 9 points; lines 50 pixels high.
TSummaryPrintInput PrintLayoutInput(int hist_rows, int hist_top, int table_rows, int table_top) {
    TSummaryPrintInput in;
    in.PageWidth = 2400;
    in.PageHeight = 3200;
    in.ResolutionX = 300;
    in.LineHeight = 50;
    in.Width10 = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    in.Width9 = [](const std::string& s) { return static_cast<int>(s.size()) * 9; };
    in.ReportName = "Dynamic time projection";
    in.DateTime = "12/14/2026 5:00 AM";
    in.Chart = "Zigzag";
    in.Histogram.Rows.push_back({"Day", "Target Date", "Score", ""});
    for (int r = 1; r <= hist_rows; ++r) in.Histogram.Rows.push_back({"MON", "h" + std::to_string(r), "30", "7"});
    in.Histogram.TopRow = hist_top;
    in.Histogram.ColumnWidths = {40, 110, 45, 0};
    in.Histogram.Width = 200;
    std::vector<std::string> titles(12, "t");
    in.Table.Rows.push_back(titles);
    for (int r = 1; r <= table_rows; ++r) {
        std::vector<std::string> row(12, "c");
        row[0] = "r" + std::to_string(r);
        row[11] = "hidden";
        in.Table.Rows.push_back(row);
    }
    in.Table.TopRow = table_top;
    in.Table.ColumnWidths = {110, 60, 65, 51, 83, 29, 83, 29, 83, 29, 33, 0};
    in.Table.Width = 655;
    return in;
}

std::vector<int> PrintLayoutRows(const TSummaryPrintLayout& layout, TPrintBlock block) {
    std::vector<int> rows;
    for (const TPrintText& t : layout.Texts)
        if (t.Block == block && (rows.empty() || rows.back() != t.Row)) rows.push_back(t.Row);
    return rows;
}

std::vector<int> PrintLayoutRange(int first, int last) {
    std::vector<int> rows{0};
    for (int r = first; r <= last; ++r) rows.push_back(r);
    return rows;
}

TEST(ReportPrintLayout, GridsPrintFromTheirFirstVisibleRowUntilTheirBlockIsFull) {
    struct Case {
        const char* name;
        int hist_rows, hist_top, table_rows, table_top;
        std::vector<int> hist, table;
    };
    // The histogram has room for the title and 13 rows between 0.43 and 0.65
    // of the page; the table for the title and 20 rows below 0.65 of the
    // page plus a fifth of an inch.
    const Case cases[] = {
        {"not scrolled", 40, 1, 100, 1, PrintLayoutRange(1, 13), PrintLayoutRange(1, 20)},
        {"scrolled down", 40, 5, 100, 61, PrintLayoutRange(5, 17), PrintLayoutRange(61, 80)},
        {"short grids", 3, 1, 2, 1, PrintLayoutRange(1, 3), PrintLayoutRange(1, 2)},
        {"scrolled to the end", 40, 38, 100, 95, PrintLayoutRange(38, 40), PrintLayoutRange(95, 100)},
        {"empty grids", 0, 1, 0, 1, {0}, {0}},
    };
    for (const Case& c : cases) {
        const TSummaryPrintLayout layout =
            LayoutReportSummary(PrintLayoutInput(c.hist_rows, c.hist_top, c.table_rows, c.table_top));
        EXPECT_EQ(PrintLayoutRows(layout, TPrintBlock::kHistogram), c.hist) << c.name;
        EXPECT_EQ(PrintLayoutRows(layout, TPrintBlock::kTable), c.table) << c.name;
        for (const TPrintText& t : layout.Texts) {
            if (t.Block == TPrintBlock::kHistogram) {
                EXPECT_LT(t.Y + 50, 2080) << c.name;
            }
            if (t.Block == TPrintBlock::kTable) {
                EXPECT_LT(t.Y + 50, 3200) << c.name;
                EXPECT_GE(t.Y, 60 + 2080) << c.name;
                EXPECT_NE(t.Text, "hidden") << "the bar index column is not printed";
                EXPECT_EQ(t.Points, 9);
            }
        }
    }
}

TEST(ReportPrintLayout, TitleHeaderColumnsAndChartSitWhereThePageSays) {
    TSummaryPrintInput in = PrintLayoutInput(2, 1, 1, 1);
    in.SwingFile = "Primary";
    in.Sets = {{kPrintSetLabels[0], true, "default.tcr"},
               {kPrintSetLabels[1], true, "default.td"},
               {kPrintSetLabels[2], false, "default.cd"},
               {kPrintSetLabels[3], false, "default.blr"}};
    const TSummaryPrintLayout layout = LayoutReportSummary(in);
    auto find = [&](const std::string& text, TPrintBlock block) -> const TPrintText* {
        for (const TPrintText& t : layout.Texts)
            if (t.Text == text && t.Block == block) return &t;
        return nullptr;
    };
    // Margin: half an inch.
    const TPrintText* name = find("Quovane", TPrintBlock::kTitle);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->X, 150);
    EXPECT_EQ(find("Dynamic time projection", TPrintBlock::kTitle)->X, (2400 - (150 + 230)) / 2);
    EXPECT_EQ(find("12/14/2026 5:00 AM", TPrintBlock::kTitle)->X, 2400 - 150 - 180);

    // Header lines from 0.43 of the page; values after "SWING FILE:   ".
    const TPrintText* chart = find("Zigzag", TPrintBlock::kHeader);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Y, 1376);
    EXPECT_EQ(chart->X, 150 + 140);
    EXPECT_EQ(find("Primary", TPrintBlock::kHeader)->Y, 1426);
    EXPECT_EQ(find("         Sets", TPrintBlock::kHeader)->Y, 1376 + 6 * 50);
    ASSERT_TRUE(find("default.tcr", TPrintBlock::kHeader));
    EXPECT_EQ(find("default.td", TPrintBlock::kHeader)->Y, 1376 + 8 * 50);
    // Disabled sets print no line.
    EXPECT_FALSE(find(kPrintSetLabels[2], TPrintBlock::kHeader));
    EXPECT_FALSE(find("default.blr", TPrintBlock::kHeader));

    // Histogram: the day at x0, the date ending two blanks before x1, the score centred after x1.
    const int x0 = 2400 - 150 - 280;
    const int x1 = x0 + 50 + 160;
    const TPrintText* date = find("h1", TPrintBlock::kHistogram);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->X, x1 - 40);
    EXPECT_EQ(date->Y, 1376 + 50);
    const double s = (2400.0 - 150 - x0) / 200;
    int score_x = -1;
    for (const TPrintText& t : layout.Texts)
        if (t.Block == TPrintBlock::kHistogram && t.Row == 1 && t.Text == "30") score_x = t.X;
    EXPECT_EQ(score_x, x1 + static_cast<int>(std::nearbyint(45 * s)) / 2 - 10);

    // Table: column 0 right-aligned, column 1 centred, at the scaled widths.
    const double ts = (2400.0 - 300) / 655;
    const int w0 = static_cast<int>(std::nearbyint(110 * ts));
    const int w1 = static_cast<int>(std::nearbyint(60 * ts));
    const TPrintText* first = find("r1", TPrintBlock::kTable);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->X, 150 + w0 - 18);
    int centred_x = -1;
    for (const TPrintText& t : layout.Texts)
        if (t.Block == TPrintBlock::kTable && t.Row == 1 && t.X > 150 + w0 && centred_x < 0) centred_x = t.X;
    EXPECT_EQ(centred_x, 150 + w0 + (w1 - 9) / 2);

    EXPECT_EQ(layout.Chart.Left, 150);
    EXPECT_EQ(layout.Chart.Top, 75);
    EXPECT_EQ(layout.Chart.Right, 2400);
    EXPECT_EQ(layout.Chart.Bottom, 1280);
}

}  // namespace
