// scan_utilities.cpp — see scan_utilities.h.
#include "live/scan_utilities.h"

#include "core/bar.h"
#include "core/chart.h"
#include "core/xml_attr.h"
#include "platform/code_page.h"
#include "platform/file_replace.h"
#include "tools/string_table.h"

#include <stdexcept>

namespace {

// Two jobs are served here: choosing the weekly or monthly bar for a scan date, and turning a
// result grid into clipboard text, spreadsheet calls, CSV or HTML. Both date lookups run through
// this one function and differ only in the test that tells whether a bar's period is complete. The
// grid outputs walk rows and columns from 0 and include the fixed cells; the two file writers
// build the whole text first and then share one routine that replaces the file or raises.
int FindScanBar(const TChart& chart, bool assume_last_complete, double scan_date, bool (*complete)(const TBar&)) {
    const int last = chart.LastBarIndex();
    if (last < 1) return -1;
    // A date after the last bar is refused and does not fall back to that bar: with a last bar
    // dated Friday, the following Monday gives -1.
    if (chart.GetLastBar().Date < scan_date) return -1;
    const TBar* bar = chart.GetBarAtOrBefore(scan_date);
    if (!bar) return -1;
    const int n = bar->Number;
    // A bar with another one after it is complete, so the test matters only for the last. If bar
    // 50 is last and dated a Wednesday, scanning that day gives 49, or 50 when the caller assumes
    // it complete.
    if (n != last || complete(*bar) || assume_last_complete) return n;
    // The last bar's period is still running: the one before it is the
    // latest that is whole.
    return n > 1 ? n - 1 : -1;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    std::string why;
    if (!platform::ReplaceFileContents(path, text, &why)) throw std::runtime_error("Unable to write " + path + ": " + why);
}

std::string CsvCell(const std::string& text) {
    // A cell without special characters goes out unchanged. Otherwise a"b becomes "a""b", and a
    // line break inside the quotes does not end the record.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

int FindBarIndexForDate(const TChart& chart, bool assume_last_complete, double scan_date) {
    return FindScanBar(chart, assume_last_complete, scan_date, &IsFridayBar);
}

int FindMonthlyBarIndexForDate(const TChart& chart, bool assume_last_complete, double scan_date) {
    return FindScanBar(chart, assume_last_complete, scan_date, &IsMonthEndBar);
}

std::string SpreadsheetColumnLetters(int col) {
    std::string letters;
    // These letters have no zero digit, so 1 is taken off before each remainder and division.
    // Column 27 starts as n = 28, gives 'B', goes on with n = 1, gives 'A' and ends as "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string GridClipboardText(const TStringTable& grid) {
    std::string text;
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (c > 0) text += '\t';
            // Names from vendors' Windows-era files may be in its code page.
            text += platform::TextAsUtf8(grid.Cell(c, r));
        }
        text += "\r\n";
    }
    return text;
}

void FormatGridInSpreadsheet(ISpreadsheetAutomation& sheet, const TStringTable& grid,
                             const std::vector<int>& col_widths, const TScanCellColor& color) {
    sheet.Start();
    sheet.AddWorkbook();
    // The paste starts at A1, so grid cell (c, r) lands in column c's letters and row r + 1. The
    // addresses built below rely on that.
    sheet.PasteSpecial("A1", kPasteAll, kPasteOperationNone);
    static constexpr int kBorders[] = {kBorderTop, kBorderBottom, kBorderLeft, kBorderRight};
    for (int c = 0; c < grid.ColCount(); ++c) {
        const std::string letters = SpreadsheetColumnLetters(c);
        // A column without a given width counts as 64 pixels, which the whole-number division
        // turns into 12.
        const int width = c < static_cast<int>(col_widths.size()) ? col_widths[static_cast<size_t>(c)] : 64;
        sheet.SetColumnWidth(letters + "1", width / 5);
        for (int r = 0; r < grid.RowCount(); ++r) {
            const std::string cell = letters + std::to_string(r + 1);
            const int32_t colour = color(c, r);
            if (r > 0 && c > 0) {
                // White and lime are unreadable on a sheet's white ground.
                int32_t font = colour;
                if (font == kScanWhite) font = kScanBlack;
                else if (font == kScanLime) font = kScanGreen;
                sheet.SetFontColor(cell, font);
            } else {
                // Header cells and the first column get a silver ground in place of the screen
                // colour, so the callback's answer is not used for them.
                sheet.SetInteriorColor(cell, kScanSilver);
            }
            sheet.SetFontBold(cell, true);
            if (c > 0) sheet.SetHorizontalAlignment(cell, kAlignCenter);
            for (int border : kBorders) {
                sheet.SetBorderLineStyle(cell, border, kLineContinuous);
                sheet.SetBorderWeight(cell, border, kWeightHairline);
            }
        }
    }
}

std::string GridCsvText(const TStringTable& grid) {
    std::string text;
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (c > 0) text += ',';
            text += CsvCell(grid.Cell(c, r));
        }
        text += "\r\n";
    }
    return text;
}

// The text is complete before the file is touched, so a failure while building it leaves an
// existing file as it was.
void WriteGridCsv(const TStringTable& grid, const std::string& path) { WriteTextFile(path, GridCsvText(grid)); }

std::string GridHtmlText(const TStringTable& grid, const std::string& title) {
    // The page declares UTF-8, so cell texts are converted before they are escaped. The title is
    // only escaped and should arrive as UTF-8.
    std::string html = "<html>\r\n<head><meta charset=\"utf-8\"><title>" + EscapeXmlAttribute(title) +
                       "</title></head>\r\n<body>\r\n<table border=\"1\">\r\n";
    for (int r = 0; r < grid.RowCount(); ++r) {
        html += "<tr>";
        const char* tag = r == 0 ? "th" : "td";
        for (int c = 0; c < grid.ColCount(); ++c)
            html += std::string("<") + tag + ">" + EscapeXmlAttribute(platform::TextAsUtf8(grid.Cell(c, r))) + "</" +
                    tag + ">";
        html += "</tr>\r\n";
    }
    return html + "</table>\r\n</body>\r\n</html>\r\n";
}

void WriteGridHtml(const TStringTable& grid, const std::string& path, const std::string& title) {
    WriteTextFile(path, GridHtmlText(grid, title));
}
