// xlsx_sheet.h — the spreadsheet the scans' "Paste to Excel" fills: an
// ISpreadsheetAutomation that keeps the pasted cells and their formatting
// (column widths, font and fill colours, bold, centring, borders) and writes
// them as an .xlsx workbook, which any spreadsheet program opens. A cell
// whose text is a number is stored as a number shown with the decimals the
// grid gave it.
#pragma once
#include "live/scan_utilities.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TXlsxSheet final : public ISpreadsheetAutomation {
public:
    // `paste_text` is what the clipboard holds when the sheet pastes: cells
    // split by tabs, rows by CR LF.
    explicit TXlsxSheet(std::string paste_text);

    void Start() override {}
    void AddWorkbook() override;
    void PasteSpecial(const std::string& range, int paste, int operation) override;
    void SetColumnWidth(const std::string& range, int width) override;
    void SetFontColor(const std::string& cell, int32_t color) override;
    void SetInteriorColor(const std::string& cell, int32_t color) override;
    void SetFontBold(const std::string& cell, bool bold) override;
    void SetHorizontalAlignment(const std::string& cell, int alignment) override;
    void SetBorderLineStyle(const std::string& cell, int border, int style) override;
    void SetBorderWeight(const std::string& cell, int border, int weight) override;

    // Writes the workbook whole, or not at all: raises std::runtime_error
    // naming the file, and the cell or part the writer refused, when it
    // cannot be written; a file of the name stays as it was. A cell text that
    // is not UTF-8 is read as Windows-1252.
    void SaveAs(const std::string& path) const;

    struct TCell {
        std::string text;
        std::optional<int32_t> font_color;       // 0x00BBGGRR
        std::optional<int32_t> interior_color;   // 0x00BBGGRR
        bool bold = false;
        int alignment = 0;
        int border_style[4] = {0, 0, 0, 0};      // top, bottom, left, right
        int border_weight[4] = {0, 0, 0, 0};
    };

private:
    TCell& CellAt(const std::string& address);

    std::string paste_text_;
    std::map<std::pair<int, int>, TCell> cells_;   // (row, column), 0-based
    std::map<int, int> widths_;                     // column -> characters
};

// The 0-based (row, column) of "A1"-style text; raises std::invalid_argument.
std::pair<int, int> SpreadsheetCellAddress(const std::string& address);
