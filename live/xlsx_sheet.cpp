// xlsx_sheet.cpp — see xlsx_sheet.h.
#include "live/xlsx_sheet.h"

#include "platform/code_page.h"
#include "platform/file_replace.h"

#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace xlsx_sheet {

// A sheet's colour is 0xRRGGBB; the grids keep Windows' 0x00BBGGRR. The
// writer takes 0 for "no colour" and has a value of its own for black.
lxw_color_t SheetColor(int32_t bgr) {
    // Gathers a sheet in memory and writes it as an xlsx file in one go. PasteSpecial fills in
    // texts from the tab-separated text given to the constructor, and the setters add colours,
    // borders and alignment to the same cells, keyed by zero-based row and column. SaveAs walks
    // the widths and cells at the end, translating the callers' constants into the writer's
    // values. AddWorkbook empties both collections, so it belongs before the paste and the
    // formatting.
    const auto c = static_cast<uint32_t>(bgr);
    // Swaps the outer bytes and leaves green in place: 0x123456 has red 0x56, green 0x34 and blue
    // 0x12, and becomes 0x563412.
    const lxw_color_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// The slots are top, bottom, left, right. SaveAs reads them by these numbers, so the order must
// match there. -1 tells the setters to ignore the border.
int BorderSlot(int border) {
    switch (border) {
    case kBorderTop: return 0;
    case kBorderBottom: return 1;
    case kBorderLeft: return 2;
    case kBorderRight: return 3;
    default: return -1;
    }
}

// The sheet's border of a line style and weight; none for "no line".
uint8_t BorderKind(int style, int weight) {
    if (style != kLineContinuous) return LXW_BORDER_NONE;
    switch (weight) {
    case kWeightHairline: return LXW_BORDER_HAIR;
    case 2: return LXW_BORDER_THIN;
    case -4138: return LXW_BORDER_MEDIUM;
    case 4: return LXW_BORDER_THICK;
    // A continuous line with an unset or unlisted weight is still drawn, as a thin one.
    default: return LXW_BORDER_THIN;
    }
}

// A plain decimal number ("12", "-3.25"), and the number format that shows
// it with the same decimals; false for any other text.
bool ReadNumber(const std::string& text, double& value, std::string& format) {
    if (text.empty() || text.size() > 30) return false;
    // from_chars would also take "inf", "nan" and "1e5"; this filter keeps such texts as text.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up. For "2024-01-05" parsing stops after 2024, so the date
    // stays text.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    const std::size_t dot = text.find('.');
    // "-3.250" has six characters and its dot at index 2, so 6 - 2 - 1 = 3 decimals and the format
    // "0.000". The trailing zero therefore stays visible.
    const std::size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
    format = decimals == 0 ? "0" : "0." + std::string(decimals, '0');
    return true;
}

// "B3" of (row 2, column 1).
std::string CellName(const std::pair<int, int>& where) {
    return SpreadsheetColumnLetters(where.second) + std::to_string(where.first + 1);
}

// Cells with equal keys share one writer format. Each property SaveAs sets on a format must also
// be part of this key, or cells that differ in it would get the look of whichever came first.
// Borders enter as the resolved kind, so different weights that draw the same line share a format.
std::string FormatKey(const TXlsxSheet::TCell& cell, const std::string& number_format) {
    std::string key = number_format + "|" + (cell.font_color ? std::to_string(*cell.font_color) : "-") + "|" +
                      (cell.interior_color ? std::to_string(*cell.interior_color) : "-") + "|" +
                      (cell.bold ? "b" : "") + "|" + std::to_string(cell.alignment);
    for (int i = 0; i < 4; ++i)
        key += "|" + std::to_string(BorderKind(cell.border_style[i], cell.border_weight[i]));
    return key;
}

}  // namespace xlsx_sheet

// Turns an address into a zero-based (row, column). In "AB12" the letters give 1 * 26 + 2 = 28 and
// the digits 12, so the result is (11, 27). At most three capital letters and seven digits are
// read, which keeps the numbers well inside an int.
std::pair<int, int> SpreadsheetCellAddress(const std::string& address) {
    std::size_t i = 0;
    long column = 0;
    while (i < address.size() && address[i] >= 'A' && address[i] <= 'Z' && i < 3)
        column = column * 26 + (address[i++] - 'A' + 1);
    long row = 0;
    const std::size_t digits = i;
    while (i < address.size() && address[i] >= '0' && address[i] <= '9' && i - digits < 7)
        row = row * 10 + (address[i++] - '0');
    // Anything left over makes the address invalid: "a1", "$A$1" and "A1:B2" throw, as do "A0" and
    // a column without a row.
    if (column == 0 || row == 0 || i != address.size() || digits == address.size())
        throw std::invalid_argument("'" + address + "' is no cell of a sheet");
    return {static_cast<int>(row - 1), static_cast<int>(column - 1)};
}

TXlsxSheet::TXlsxSheet(std::string paste_text) : paste_text_(std::move(paste_text)) {}

// The paste text is kept, so it can be pasted again into the emptied sheet.
void TXlsxSheet::AddWorkbook() {
    cells_.clear();
    widths_.clear();
}

// Creates the cell when it is missing, so formatting an address with no text still yields a cell
// that SaveAs writes.
TXlsxSheet::TCell& TXlsxSheet::CellAt(const std::string& address) { return cells_[SpreadsheetCellAddress(address)]; }

// Only the top left cell of the target counts; the two numbers are ignored. An empty line still
// takes up a row with one empty cell, while a newline at the very end adds no row.
void TXlsxSheet::PasteSpecial(const std::string& range, int, int) {
    const auto [top, left] = SpreadsheetCellAddress(range);
    int row = top;
    std::size_t start = 0;
    while (start < paste_text_.size()) {
        std::size_t end = paste_text_.find('\n', start);
        if (end == std::string::npos) end = paste_text_.size();
        std::string line = paste_text_.substr(start, end - start);
        // Lines may end in CR LF; without this the CR would stay in the last cell and keep a
        // number there from being recognised.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int col = left;
        std::size_t cell_start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', cell_start);
            // Only the text is replaced, so formatting already set on the cell survives. A line
            // with n tabs fills n + 1 cells: "a", tab, tab, "b" pasted at B2 fills B2, leaves C2
            // empty and fills D2.
            cells_[{row, col}].text = line.substr(cell_start, tab == std::string::npos ? std::string::npos : tab - cell_start);
            if (tab == std::string::npos) break;
            cell_start = tab + 1;
            ++col;
        }
        ++row;
        start = end + 1;
    }
}

void TXlsxSheet::SetColumnWidth(const std::string& range, int width) {
    // Only the column is used, but the address still needs a row: "C1" and "C9" set the same
    // width.
    widths_[SpreadsheetCellAddress(range).second] = width;
}

void TXlsxSheet::SetFontColor(const std::string& cell, int32_t color) { CellAt(cell).font_color = color; }
void TXlsxSheet::SetInteriorColor(const std::string& cell, int32_t color) { CellAt(cell).interior_color = color; }
void TXlsxSheet::SetFontBold(const std::string& cell, bool bold) { CellAt(cell).bold = bold; }
void TXlsxSheet::SetHorizontalAlignment(const std::string& cell, int alignment) { CellAt(cell).alignment = alignment; }

void TXlsxSheet::SetBorderLineStyle(const std::string& cell, int border, int style) {
    // An unknown border is dropped before CellAt runs, so it creates no cell.
    if (const int slot = xlsx_sheet::BorderSlot(border); slot >= 0) CellAt(cell).border_style[slot] = style;
}

void TXlsxSheet::SetBorderWeight(const std::string& cell, int border, int weight) {
    if (const int slot = xlsx_sheet::BorderSlot(border); slot >= 0) CellAt(cell).border_weight[slot] = weight;
}

void TXlsxSheet::SaveAs(const std::string& path) const {
    using namespace xlsx_sheet;
    // The workbook is filled under a name of its own and put in the file's
    // place only when the writer took every part of it: a failed save leaves
    // the file that was there.
    platform::TFileReplacement file(path);
    if (!file.IsOpen()) throw std::runtime_error("Unable to write " + path + ": " + file.Error());
    lxw_workbook* book = workbook_new(file.TempPath().c_str());
    if (!book) throw std::runtime_error("Unable to write " + path);
    std::string refused;   // the first thing the writer refused
    // Keeps the first refusal only, since later ones may merely follow from it.
    const auto check = [&refused](lxw_error error, const std::string& what) {
        if (error != LXW_NO_ERROR && refused.empty()) refused = what + ": " + lxw_strerror(error);
    };
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) refused = "the sheet could not be added";
    std::map<std::string, lxw_format*> formats;
    for (const auto& [column, width] : widths_) {
        // This also covers a sheet that could not be added: the loop stops before the null pointer
        // is used.
        if (!refused.empty()) break;
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr),
              "the width of column " + SpreadsheetColumnLetters(column));
    }
    for (const auto& [where, cell] : cells_) {
        if (!refused.empty()) break;
        // Vendors' files of the Windows era hold their names in its code page.
        const std::string text = platform::TextAsUtf8(cell.text);
        double number = 0;
        std::string number_format;
        // Must run before the key is built, because the number format is part of it. For text the
        // format stays empty.
        const bool is_number = ReadNumber(text, number, number_format);
        const std::string key = FormatKey(cell, number_format);
        // A reference into the map: null for a new key, and filled below so that later cells with
        // that key reuse the format.
        lxw_format*& format = formats[key];
        if (!format) {
            format = workbook_add_format(book);
            if (!format) {
                refused = "the format of cell " + CellName(where) + " could not be added";
                break;
            }
            if (is_number) format_set_num_format(format, number_format.c_str());
            if (cell.font_color) format_set_font_color(format, SheetColor(*cell.font_color));
            if (cell.interior_color) format_set_bg_color(format, SheetColor(*cell.interior_color));
            if (cell.bold) format_set_bold(format);
            // Only centring is passed on; with any other alignment the writer's default remains.
            if (cell.alignment == kAlignCenter) format_set_align(format, LXW_ALIGN_CENTER);
            format_set_top(format, BorderKind(cell.border_style[0], cell.border_weight[0]));
            format_set_bottom(format, BorderKind(cell.border_style[1], cell.border_weight[1]));
            format_set_left(format, BorderKind(cell.border_style[2], cell.border_weight[2]));
            format_set_right(format, BorderKind(cell.border_style[3], cell.border_weight[3]));
        }
        const auto row = static_cast<lxw_row_t>(where.first);
        const auto col = static_cast<lxw_col_t>(where.second);
        // Numbers are stored as numbers, so the spreadsheet can calculate with them. A cell
        // without text is written as a blank, which keeps its colours and borders.
        if (is_number) check(worksheet_write_number(sheet, row, col, number, format), "cell " + CellName(where));
        else if (text.empty()) check(worksheet_write_blank(sheet, row, col, format), "cell " + CellName(where));
        else check(worksheet_write_string(sheet, row, col, text.c_str(), format), "cell " + CellName(where));
    }
    // Closing frees the writer's memory whatever happened before.
    const lxw_error closed = workbook_close(book);
    // The throw waits until the workbook is closed, so its memory is freed. A refusal comes before
    // the closing error because it names the cell or column concerned.
    if (!refused.empty()) throw std::runtime_error("Unable to write " + path + ": " + refused);
    if (closed != LXW_NO_ERROR) throw std::runtime_error("Unable to write " + path + ": " + lxw_strerror(closed));
    // Reached only when no part was refused and the close succeeded.
    if (!file.Commit()) throw std::runtime_error("Unable to write " + path + ": " + file.Error());
}
