// report_print_layout.cpp — see report_print_layout.h.
#include "tools/report_print_layout.h"

#include <cmath>

// Computes positions for a one-page report without drawing anything. LayoutReportSummary places
// the title line, then the header block and the histogram column side by side from 43% of the page
// height, then the target table from just below 65%, with the chart rectangle above them all. The
// blocks share one running y, which is set anew before each, so their order in the code matters.
// Grid widths on screen are scaled to device pixels, and cells are read through helpers that
// tolerate short rows.
const char* const kPrintSetLabels[10] = {"         TCR:", "         BAR:", "         CD :", "         BLR:",
                                         "         BLC:", "         BLT:", "         CT2:", "         CT3:",
                                         "         CTC:", "         CTT:"};

bool ReportTableColumnCentred(int col) { return (col >= 1 && col <= 3) || col == 5 || col == 7 || col == 9 || col == 10; }

namespace {

// Round as the reports mean it: halves to even (the default rounding mode).
int PrintRound(double v) { return static_cast<int>(std::nearbyint(v)); }

// Returns a reference, so a missing cell needs the static empty string to refer to; a row shorter
// than its grid then prints as blanks.
const std::string& PrintCell(const TPrintGrid& grid, size_t row, size_t col) {
    static const std::string empty;
    if (row >= grid.Rows.size() || col >= grid.Rows[row].size()) return empty;
    return grid.Rows[row][col];
}

int PrintColumnWidth(const TPrintGrid& grid, size_t col) {
    return col < grid.ColumnWidths.size() ? grid.ColumnWidths[col] : 0;
}

// The rows a grid prints: the title row, then from its first visible row on.
std::vector<size_t> PrintedRows(const TPrintGrid& grid) {
    std::vector<size_t> rows;
    if (grid.Rows.empty()) return rows;
    rows.push_back(0);
    // A TopRow below 1 counts as 1, or the title row would be printed twice; a TopRow of 5 gives
    // rows 0, 5, 6 and so on.
    for (size_t r = static_cast<size_t>(grid.TopRow < 1 ? 1 : grid.TopRow); r < grid.Rows.size(); ++r) rows.push_back(r);
    return rows;
}

}  // namespace

TSummaryPrintLayout LayoutReportSummary(const TSummaryPrintInput& in) {
    TSummaryPrintLayout out;
    // Without a measuring function widths count as 0, so a right-aligned text then starts at its
    // right edge.
    auto w10 = [&](const std::string& s) { return in.Width10 ? in.Width10(s) : 0; };
    auto w9 = [&](const std::string& s) { return in.Width9 ? in.Width9(s) : 0; };
    auto add = [&](TPrintBlock block, int x, int y, const std::string& text, int points = 10, int row = -1) {
        out.Texts.push_back({block, x, y, text, points, row});
    };
    const int W = in.PageWidth;
    const int H = in.PageHeight;
    const int m = in.ResolutionX / 2;
    // At least 1, so that y grows in the row loops below and they can reach their bottom limit.
    const int h = in.LineHeight > 0 ? in.LineHeight : 1;

    // The title line.
    add(TPrintBlock::kTitle, m, 0, "Quovane");
    add(TPrintBlock::kTitle, (W - (m + w10(in.ReportName))) / 2, 0, in.ReportName);
    add(TPrintBlock::kTitle, W - m - w10(in.DateTime), 0, in.DateTime);

    // The header block.
    const int top = PrintRound(0.43 * H);
    // One sample text sets the x of the header values, so they line up whatever the width of their
    // own labels.
    const int value_x = m + w10("SWING FILE:   ");
    int y = top;
    auto header = [&](const std::string& label, const std::string& value) {
        add(TPrintBlock::kHeader, m, y, label);
        if (!value.empty()) add(TPrintBlock::kHeader, value_x, y, value);
        y += h;
    };
    header("       Chart:", in.Chart);
    header("  Swing file:", in.SwingFile);
    header("Project From:", in.ProjectFrom);
    header("       Range:", in.Range);
    header("Scores above:", in.Threshold);
    y += h;
    header("         Sets", "");
    for (const TPrintSetLine& s : in.Sets)
        if (s.Enabled) header(s.Label, s.Text);

    // The histogram column.
    const int x0 = W - m - w10("WED  11/11/1111 00:00  SCORE");
    const int x1 = x0 + w10("WED  ") + w10("11/11/1111 00:00");
    // Page pixels per screen pixel: 400 across the column for a 200-pixel grid gives 2, so a
    // 50-pixel score column is centred 50 to the right of x1.
    const double hs = static_cast<double>(W - m - x0) / (in.Histogram.Width > 0 ? in.Histogram.Width : 1);
    const int score_mid = x1 + PrintRound(PrintColumnWidth(in.Histogram, 2) * hs) / 2;
    const int hist_bottom = PrintRound(0.65 * H);
    y = top;
    for (size_t r : PrintedRows(in.Histogram)) {
        // On a page 3000 high with lines of 50, y runs from 1290 and must stay below 1900, which
        // leaves room for 13 lines, the title row included.
        if (y + h >= hist_bottom) break;
        const int row = static_cast<int>(r);
        add(TPrintBlock::kHistogram, x0, y, PrintCell(in.Histogram, r, 0), 10, row);
        const std::string& date = PrintCell(in.Histogram, r, 1);
        add(TPrintBlock::kHistogram, x1 - w10(date + "  "), y, date, 10, row);
        const std::string& score = PrintCell(in.Histogram, r, 2);
        add(TPrintBlock::kHistogram, score_mid - w10(score) / 2, y, score, 10, row);
        y += h;
    }

    // The target table, in 9 points, every column but the hidden last.
    y = in.ResolutionX / 5 + PrintRound(0.65 * H);
    const double ts = static_cast<double>(W - 2 * m) / (in.Table.Width > 0 ? in.Table.Width : 1);
    // The empty case is tested first because size() - 1 would wrap round to a huge unsigned count.
    const size_t columns = in.Table.ColumnWidths.empty() ? 0 : in.Table.ColumnWidths.size() - 1;
    for (size_t r : PrintedRows(in.Table)) {
        if (y + h >= H) break;
        int x = m;
        for (size_t c = 0; c < columns; ++c) {
            const int w = PrintRound(PrintColumnWidth(in.Table, c) * ts);
            const std::string& text = PrintCell(in.Table, r, c);
            const int tx = ReportTableColumnCentred(static_cast<int>(c)) ? x + (w - w9(text)) / 2 : x + w - w9(text);
            // A blank cell adds no text, but x still moves on below, so the later columns keep
            // their places.
            if (!text.empty()) add(TPrintBlock::kTable, tx, y, text, 9, static_cast<int>(r));
            x += w;
        }
        y += h;
    }

    // The chart ends at 40% of the height, which leaves a gap before the header block at 43%.
    out.Chart = {m, in.ResolutionX / 4, W, PrintRound(0.4 * H)};
    return out;
}
