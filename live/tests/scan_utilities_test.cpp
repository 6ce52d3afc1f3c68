// The scans' shared parts: the weekly and monthly bar of a scan date at the
// edges of a running period, the spreadsheet calls of a paste on a
// recording double, and the grid's CSV and HTML texts.
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "live/scan_utilities.h"
#include "tools/string_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scan_utilities_test {

using fixtures::Day;

// The prices are the same on each bar because the lookups under test depend on the dates only.
std::unique_ptr<TChart> ScanPeriodChart(char interval, const std::vector<double>& dates) {
    std::vector<TBar> bars;
    for (double d : dates) bars.push_back(fixtures::Bar(d, 10, 11, 9, 10));
    return TChart::CreateFromBars(interval, 2, bars);
}

struct TLookupCase {
    const char* what;
    char interval;
    std::vector<double> dates;
    double scan_date;
    // The expected bar index, counted from 1, when the last bar is judged by its date and when it
    // is assumed complete; -1 means no bar.
    int without_flag, with_flag;
};

TEST(ScanBarLookup, EdgesOfARunningPeriod) {
    // A period's last bar counts as complete when it falls on the period's end: Friday 15 March
    // does, Thursday 14 March does not and gives way to bar 2. In the leap year 2024 this makes 28
    // February incomplete and 29 February complete. From 6 March the bar of 8 March still lies
    // ahead, so both answers are bar 1. A date after the last bar has no answer even with the
    // flag.
    const TLookupCase cases[] = {
        {"weekly, last bar a Thursday", 'W', {Day(2024, 3, 1), Day(2024, 3, 8), Day(2024, 3, 14)}, Day(2024, 3, 14),
         2, 3},
        {"weekly, last bar a Friday", 'W', {Day(2024, 3, 1), Day(2024, 3, 8), Day(2024, 3, 15)}, Day(2024, 3, 15), 3,
         3},
        {"weekly, a scan date inside an earlier week", 'W', {Day(2024, 3, 1), Day(2024, 3, 8), Day(2024, 3, 14)},
         Day(2024, 3, 6), 1, 1},
        {"scan date after the last bar", 'W', {Day(2024, 3, 1), Day(2024, 3, 8)}, Day(2024, 3, 20), -1, -1},
        {"one incomplete bar", 'W', {Day(2024, 3, 14)}, Day(2024, 3, 14), -1, 1},
        {"monthly, 28 February 2024", 'M', {Day(2024, 1, 31), Day(2024, 2, 28)}, Day(2024, 2, 28), 1, 2},
        {"monthly, 29 February 2024", 'M', {Day(2024, 1, 31), Day(2024, 2, 29)}, Day(2024, 2, 29), 2, 2},
    };
    for (const TLookupCase& c : cases) {
        auto chart = ScanPeriodChart(c.interval, c.dates);
        // The two lookups share one signature, so a single pointer serves both intervals.
        auto find = c.interval == 'M' ? &FindMonthlyBarIndexForDate : &FindBarIndexForDate;
        EXPECT_EQ(find(*chart, false, c.scan_date), c.without_flag) << c.what;
        EXPECT_EQ(find(*chart, true, c.scan_date), c.with_flag) << c.what << " (assumed complete)";
    }
}

// Every automation call as one line.
class TRecordingSheet final : public ISpreadsheetAutomation {
public:
    // One list for all cells keeps the order between them, which the position checks in the paste
    // test rely on.
    std::vector<std::string> calls;
    void Start() override { calls.push_back("Start"); }
    void AddWorkbook() override { calls.push_back("Workbooks.Add"); }
    void PasteSpecial(const std::string& r, int p, int o) override {
        calls.push_back("Range(" + r + ").PasteSpecial " + std::to_string(p) + " " + std::to_string(o));
    }
    void SetColumnWidth(const std::string& r, int w) override {
        calls.push_back("Range(" + r + ").ColumnWidth " + std::to_string(w));
    }
    void SetFontColor(const std::string& c, int32_t v) override { calls.push_back(c + ".Font.Color " + std::to_string(v)); }
    void SetInteriorColor(const std::string& c, int32_t v) override {
        calls.push_back(c + ".Interior.Color " + std::to_string(v));
    }
    // std::to_string turns the bool into an int, so bold on reads "1".
    void SetFontBold(const std::string& c, bool b) override { calls.push_back(c + ".Font.Bold " + std::to_string(b)); }
    void SetHorizontalAlignment(const std::string& c, int a) override {
        calls.push_back(c + ".HorizontalAlignment " + std::to_string(a));
    }
    void SetBorderLineStyle(const std::string& c, int i, int s) override {
        calls.push_back(c + ".Borders(" + std::to_string(i) + ").LineStyle " + std::to_string(s));
    }
    void SetBorderWeight(const std::string& c, int i, int w) override {
        calls.push_back(c + ".Borders(" + std::to_string(i) + ").Weight " + std::to_string(w));
    }
    // The calls on one cell, in order.
    std::vector<std::string> On(const std::string& cell) const {
        // The dot after the name keeps "A1" from matching "A10", and the match must be at the
        // start of the line. Calls on a range begin with "Range(" and are therefore left out.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(cell + ".", 0) == 0) out.push_back(c);
        return out;
    }
};

// The border calls expected on each formatted cell. The order of the four borders, and the line
// style before the weight, matter because whole lists are compared.
std::vector<std::string> BoxedCell(const std::string& cell) {
    std::vector<std::string> out;
    for (int b : {8, 9, 7, 10}) {
        out.push_back(cell + ".Borders(" + std::to_string(b) + ").LineStyle 1");
        out.push_back(cell + ".Borders(" + std::to_string(b) + ").Weight 1");
    }
    return out;
}

TEST(ScanPaste, AnEightColumnGridGivesTheAutomationCallsInOrder) {
    // Two rows by eight columns, which fill the sheet's cells A1 to H2.
    TStringTable grid(2, 8);
    for (int c = 0; c < 8; ++c) grid.SetCell(c, 0, "H" + std::to_string(c));
    grid.SetCell(0, 1, "Gamma");
    grid.SetCell(1, 1, "Bull");
    grid.SetCell(2, 1, "5.0%");
    // The sheet's column widths are a fifth of these: 100 becomes 20 and 60 becomes 12.
    const std::vector<int> widths{100, 60, 60, 60, 52, 52, 52, 52};
    // B2 lime, C2 white, D2 red; fixed cells yellow to show that their font is left alone.
    auto color = [](int col, int row) -> int32_t {
        // If the colour function were used for a fixed cell, a yellow font call would turn up in
        // the exact list for A1 below.
        if (row == 0 || col == 0) return kScanYellow;
        return col == 1 ? kScanLime : col == 2 ? kScanWhite : kScanRed;
    };
    TRecordingSheet sheet;
    FormatGridInSpreadsheet(sheet, grid, widths, color);

    const std::vector<std::string> start{"Start", "Workbooks.Add", "Range(A1).PasteSpecial -4104 -4142",
                                         "Range(A1).ColumnWidth 20"};
    // Makes sure that the first four calls exist before they are copied out.
    ASSERT_GE(sheet.calls.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(sheet.calls.begin(), sheet.calls.begin() + 4), start);

    // A fixed cell gets a grey background, 12632256 or 0xC0C0C0, and no font colour. A1 is in the
    // first column and so has no alignment call either.
    std::vector<std::string> a1{"A1.Interior.Color 12632256", "A1.Font.Bold 1"};
    for (const auto& b : BoxedCell("A1")) a1.push_back(b);
    EXPECT_EQ(sheet.On("A1"), a1);
    // Lime is written as 32768, or 0x8000, a green of half strength. These three calls and eight
    // for the borders make the 11 calls of a data cell.
    std::vector<std::string> b2{"B2.Font.Color 32768", "B2.Font.Bold 1", "B2.HorizontalAlignment -4108"};
    for (const auto& b : BoxedCell("B2")) b2.push_back(b);
    EXPECT_EQ(sheet.On("B2"), b2);
    // White is the grid's colour for no particular meaning; it becomes black, 0, since white text
    // would vanish on a white sheet.
    EXPECT_EQ(sheet.On("C2").front(), "C2.Font.Color 0");
    EXPECT_EQ(sheet.On("D2").front(), "D2.Font.Color 255");
    EXPECT_EQ(sheet.On("B1").front(), "B1.Interior.Color 12632256");
    EXPECT_EQ(sheet.On("H2").front(), "H2.Font.Color 255");
    EXPECT_TRUE(sheet.On("I1").empty());
    // Columns A to H: a width each, and 16 cells of 10 or 11 calls.
    EXPECT_EQ(sheet.calls.size(), 3u + 8u + 2u * 10u + 14u * 11u);
    // The grid is worked through column by column: the first 4 calls end with the width of A, then
    // come 20 calls for its two cells, so index 24 is the width of B.
    EXPECT_EQ(sheet.calls[4 + 20], "Range(B1).ColumnWidth 12");
}

TEST(ScanPaste, WideGridsGoPastColumnM) {
    // The column is counted from 0. After Z the letters start over with two, and there is no zero
    // digit: 25 is Z and 26 is AA.
    EXPECT_EQ(SpreadsheetColumnLetters(0), "A");
    EXPECT_EQ(SpreadsheetColumnLetters(12), "M");
    EXPECT_EQ(SpreadsheetColumnLetters(13), "N");
    EXPECT_EQ(SpreadsheetColumnLetters(25), "Z");
    EXPECT_EQ(SpreadsheetColumnLetters(26), "AA");
    EXPECT_EQ(SpreadsheetColumnLetters(27), "AB");
    TStringTable grid(2, 15);
    TRecordingSheet sheet;
    // An empty list of widths is allowed; the cells are still formatted.
    FormatGridInSpreadsheet(sheet, grid, {}, [](int, int) { return kScanWhite; });
    EXPECT_FALSE(sheet.On("N2").empty());
    EXPECT_FALSE(sheet.On("O1").empty());
    // Fifteen columns end at O, so nothing may touch P.
    EXPECT_TRUE(sheet.On("P1").empty());
}

TEST(ScanPaste, GridTexts) {
    TStringTable grid(3, 3);
    grid.SetCell(1, 0, "Weekly Osc");
    grid.SetCell(0, 1, "Acme, Inc.");
    grid.SetCell(1, 1, "say \"hi\"");
    grid.SetCell(2, 2, "<b>");
    // The clipboard text separates cells by tabs and ends each row, the last one too, with a
    // carriage return and line feed. Commas and quotes go through as they are.
    EXPECT_EQ(GridClipboardText(grid), "\tWeekly Osc\t\r\nAcme, Inc.\tsay \"hi\"\t\r\n\t\t<b>\r\n");
    // In CSV a cell with a comma or a quote is put in quotes and its own quotes are doubled; the
    // other cells stay bare.
    EXPECT_EQ(GridCsvText(grid), ",Weekly Osc,\r\n\"Acme, Inc.\",\"say \"\"hi\"\"\",\r\n,,<b>\r\n");
    const std::string html = GridHtmlText(grid, "Scan");
    // The cells of row 0 become header cells, and empty ones are kept so that the columns line up.
    EXPECT_NE(html.find("<tr><th></th><th>Weekly Osc</th><th></th></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;b&gt;</td>"), std::string::npos);
    // A name in the vendors' Windows code page is UTF-8 in the texts that say so.
    grid.SetCell(0, 2, "Soci\xe9t\xe9");
    // The single byte E9 comes out as the two bytes C3 A9.
    EXPECT_EQ(GridClipboardText(grid), "\tWeekly Osc\t\r\nAcme, Inc.\tsay \"hi\"\t\r\nSoci\xc3\xa9t\xc3\xa9\t\t<b>\r\n");
    EXPECT_NE(GridHtmlText(grid, "Scan").find("<td>Soci\xc3\xa9t\xc3\xa9</td>"), std::string::npos);
    // A file that cannot be created is reported by an exception, so a caller has to be ready for
    // one.
    EXPECT_THROW(WriteGridCsv(grid, "/nonexistent-folder/x.csv"), std::runtime_error);
}

}  // namespace scan_utilities_test
