// report_print_layout.h — where each text of the time projection report's
// one-page summary goes on the page: the title line, the header block with
// the sets used, the histogram column and the target table, and the
// rectangle of the score chart. A pure function of the page and of what the
// report window shows: the grids' rows, their first visible rows and their
// on-screen widths, so the page prints the rows the user is looking at.
// Text widths come from the caller (the printer's font metrics), so tests
// lay out pages without a printer.
#pragma once
#include <functional>
#include <string>
#include <vector>

// A grid as the report window shows it: row 0 is the title row; `TopRow`
// is the first data row scrolled into view (1 when not scrolled).
struct TPrintGrid {
    std::vector<std::vector<std::string>> Rows;
    int TopRow = 1;
    std::vector<int> ColumnWidths;  // on-screen pixels, per column
    int Width = 1;                  // the grid's on-screen width
};

// A set combo of the setup page: its printed label, whether it is enabled, its text.
struct TPrintSetLine {
    std::string Label;
    bool Enabled = false;
    std::string Text;
};

struct TSummaryPrintInput {
    int PageWidth = 0;   // device pixels
    int PageHeight = 0;
    int ResolutionX = 0;  // pixels per inch
    std::string ReportName;
    std::string DateTime;
    std::string Chart, SwingFile, ProjectFrom, Range, Threshold;
    std::vector<TPrintSetLine> Sets;  // in the printed order
    TPrintGrid Histogram;
    TPrintGrid Table;  // its last column is hidden and not printed
    // Text widths in the 10-point and the 9-point font, and the height of a line.
    std::function<int(const std::string&)> Width10;
    std::function<int(const std::string&)> Width9;
    int LineHeight = 0;
};

enum class TPrintBlock { kTitle, kHeader, kHistogram, kTable };

struct TPrintText {
    TPrintBlock Block = TPrintBlock::kTitle;
    int X = 0;
    int Y = 0;
    std::string Text;
    int Points = 10;  // the font size it is written in
    int Row = -1;     // the grid row it comes from; -1 outside the grids
};

struct TPrintRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TSummaryPrintLayout {
    std::vector<TPrintText> Texts;
    TPrintRect Chart;  // where the score chart goes
};

// The target table's columns shown and printed centred (1 to 3, 5, 7, 9 and
// 10); the others are right-aligned.
bool ReportTableColumnCentred(int col);

// The set labels in their printed order: TCR, BAR (the TD set), CD, BLR, BLC,
// BLT, CT2, CT3, CTC, CTT.
extern const char* const kPrintSetLabels[10];

TSummaryPrintLayout LayoutReportSummary(const TSummaryPrintInput& in);
