// scan_utilities.h — what the portfolio scans share: the bar of a weekly or
// monthly chart that a scan date belongs to, and the copy of a result grid
// into a spreadsheet. Plain C++: the portfolio manager builds the weekly
// lookup into itself.
//
// The copy goes through ISpreadsheetAutomation, the calls a spreadsheet
// program's automation takes one cell at a time; the program's own
// implementation (live/xlsx_sheet.h) keeps them and writes an .xlsx workbook,
// which the paste (live/ui/scan_paste.h) opens with the desktop's default
// application.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TChart;
class TStringTable;

// The 1-based bar of a weekly chart to use for `scan_date`, or -1. The last
// bar counts while its week still runs only when it is dated a Friday or
// `assume_last_complete` is set; otherwise the bar before it is used.
int FindBarIndexForDate(const TChart& chart, bool assume_last_complete, double scan_date);
// The same for monthly charts: a last bar is complete on its month's last day.
int FindMonthlyBarIndexForDate(const TChart& chart, bool assume_last_complete, double scan_date);

// ---- the spreadsheet copy ----

// Windows colour values (0x00BBGGRR) as the grids keep them.
inline constexpr int32_t kScanWhite = 0xFFFFFF;
inline constexpr int32_t kScanBlack = 0x000000;
inline constexpr int32_t kScanLime = 0x00FF00;
inline constexpr int32_t kScanGreen = 0x008000;
inline constexpr int32_t kScanRed = 0x0000FF;
inline constexpr int32_t kScanYellow = 0x00FFFF;
inline constexpr int32_t kScanSilver = 0xC0C0C0;
// The system's button face, for fixed cells on screen.
inline constexpr int32_t kScanButtonFace = 0xF0F0F0;

// The automation values the copy sets.
inline constexpr int kPasteAll = -4104;
inline constexpr int kPasteOperationNone = -4142;
inline constexpr int kAlignCenter = -4108;
inline constexpr int kBorderTop = 8, kBorderBottom = 9, kBorderLeft = 7, kBorderRight = 10;
inline constexpr int kLineContinuous = 1, kWeightHairline = 1;

class ISpreadsheetAutomation {
public:
    virtual ~ISpreadsheetAutomation() = default;
    // Starts the program's automation object and makes it visible.
    virtual void Start() = 0;
    // A new workbook whose first sheet is active.
    virtual void AddWorkbook() = 0;
    virtual void PasteSpecial(const std::string& range, int paste, int operation) = 0;
    virtual void SetColumnWidth(const std::string& range, int width) = 0;
    virtual void SetFontColor(const std::string& cell, int32_t color) = 0;
    virtual void SetInteriorColor(const std::string& cell, int32_t color) = 0;
    virtual void SetFontBold(const std::string& cell, bool bold) = 0;
    virtual void SetHorizontalAlignment(const std::string& cell, int alignment) = 0;
    virtual void SetBorderLineStyle(const std::string& cell, int border, int style) = 0;
    virtual void SetBorderWeight(const std::string& cell, int border, int weight) = 0;
};

// A grid's cell colour by (column, row); row 0 is the header row.
using TScanCellColor = std::function<int32_t(int col, int row)>;

// The sheet's letters of a 0-based column: A..Z, then AA, AB, ...
std::string SpreadsheetColumnLetters(int col);
// Every cell, fixed row and column included: a tab between cells, CR LF between rows.
std::string GridClipboardText(const TStringTable& grid);
// The formatting calls after the grid's text is on the clipboard: start,
// a workbook, the paste at A1, then per column its width (pixels / 5) and
// per cell its colour, bold, centring and four hairline borders. An
// automation failure propagates.
void FormatGridInSpreadsheet(ISpreadsheetAutomation& sheet, const TStringTable& grid,
                             const std::vector<int>& col_widths, const TScanCellColor& color);

// ---- the grid's files ----

// CSV: cells joined by commas, a cell with a comma, quote or line break in
// double quotes (quotes doubled); lines end in CR LF. Raises
// std::runtime_error naming the file when it cannot be written.
std::string GridCsvText(const TStringTable& grid);
void WriteGridCsv(const TStringTable& grid, const std::string& path);
// An HTML table with the header row as header cells; texts escaped.
std::string GridHtmlText(const TStringTable& grid, const std::string& title);
void WriteGridHtml(const TStringTable& grid, const std::string& path, const std::string& title);
