// The scan windows alone: the paste's clipboard text and workbook, a
// portfolio table that does not load, and the settings written on close.
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/desktop_open.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "live/ui/scan_paste.h"
#include "live/ui/wave_scan_form.h"
#include "tools/string_table.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>

namespace scan_windows_test {

// Checks what the scan windows leave behind when a paste works, when it fails, and when their
// portfolio tables are missing. The fixture swaps the desktop opener for a lambda that records
// each path, so a paste runs to its end without starting a program. The paste tests fill a string
// table, call PasteGridToExcel, then compare the clipboard, the recorded paths and the workbook's
// own XML read back through ZipMember. The last test shows three forms under one scripted prompt
// and counts the messages as they add up.
class ScanWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetDesktopOpener hands back the opener that was in place, and it is kept for TearDown.
        // The lambda holds this fixture's address, so it must not stay installed after the fixture
        // is gone.
        before_ = SetDesktopOpener([this](const QUrl& url, std::string* why) {
            opened.push_back(url.toLocalFile().toStdString());
            // The flag is read at each call, so a test can change it between two pastes. The path
            // is recorded before this test, so a refused opening is listed in opened too.
            if (!opener_fails) return true;
            *why = "no program for it is installed";
            return false;
        });
    }
    void TearDown() override {
        SetDesktopOpener(std::move(before_));
    }
    TTestBase base_;
    std::vector<std::string> opened;
    bool opener_fails = false;
    TDesktopOpener before_;
};

// The workbook read back without the writer: the zip's members through
// unzip, their XML through pugixml.
std::string ZipMember(const std::string& path, const std::string& member) {
    // The quotes keep a path with spaces in one piece for the shell. Errors are discarded, so a
    // missing file or member gives an empty text, which load_string then reports as a failed
    // parse.
    const std::string command = "unzip -p '" + path + "' " + member + " 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        // Appending by count, not as a C string, keeps whatever bytes the member holds. The loop
        // ends when fread returns 0.
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
        ::pclose(pipe);
    }
    return text;
}

TEST_F(ScanWindowsTest, PasteWritesAFormattedWorkbookAndOpensIt) {
    // The constructor takes rows first, then columns, while SetCell takes the column first:
    // SetCell(4, 1, ...) is the sheet's E2. Cells that are not set stay empty but still count in
    // the paste.
    TStringTable grid(3, 8);
    grid.SetCell(1, 0, "Monthly Osc");
    grid.SetCell(0, 1, "Gamma");
    grid.SetCell(1, 1, "Bull");
    grid.SetCell(2, 1, "Bear");
    grid.SetCell(4, 1, "5.25");
    grid.SetCell(0, 2, "Delta");
    const std::vector<int> widths{100, 60, 60, 60, 60, 60, 60, 60};
    // The callback takes column, then row. Its last return also colours empty cells, which is how
    // H3 (column 7, row 2) can be checked for red below.
    const auto color = [](int c, int r) {
        if (r == 1 && c == 1) return kScanLime;
        if (r == 1 && c == 2) return kScanWhite;
        return kScanRed;
    };
    const std::string path = PasteGridToExcel(grid, widths, color, "RocAndQVOscScan");
    EXPECT_EQ(path, (std::filesystem::path(GetExportFolder()) / "RocAndQVOscScan.xlsx").string());
    // Eight columns give seven tabs on each line, trailing empty cells included, and each line,
    // the last too, ends with CR LF.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "\tMonthly Osc\t\t\t\t\t\t\r\nGamma\tBull\tBear\t\t5.25\t\t\t\r\nDelta\t\t\t\t\t\t\t\r\n");
    ASSERT_EQ(opened, (std::vector<std::string>{path}));

    // The pugixml nodes held in Cell below are handles into these documents, so the documents must
    // outlive them.
    pugi::xml_document sheet, styles, strings;
    ASSERT_TRUE(sheet.load_string(ZipMember(path, "xl/worksheets/sheet1.xml").c_str()));
    ASSERT_TRUE(styles.load_string(ZipMember(path, "xl/styles.xml").c_str()));
    ASSERT_TRUE(strings.load_string(ZipMember(path, "xl/sharedStrings.xml").c_str()));
    // Widths: pixels / 5 as characters (the file adds the cell padding).
    const pugi::xml_node cols = sheet.child("worksheet").child("cols");
    ASSERT_TRUE(cols);
    // 100 pixels / 5 gives 20 and 60 / 5 gives 12; the tolerance of 1 takes up the padding. A
    // column without a col element whose min is its own number would read as width 0 and fail.
    EXPECT_NEAR(cols.find_child_by_attribute("col", "min", "1").attribute("width").as_double(), 20, 1);
    EXPECT_NEAR(cols.find_child_by_attribute("col", "min", "8").attribute("width").as_double(), 12, 1);

    const pugi::xml_node style_sheet = styles.child("styleSheet");
    // Counts from zero, as the style and string indexes in a workbook do. Past the end it gives a
    // null node, whose attributes read as empty, so a bad index shows up as a failed comparison.
    const auto nth = [](pugi::xml_node list, int i) {
        pugi::xml_node n = list.first_child();
        while (i-- > 0 && n) n = n.next_sibling();
        return n;
    };
    // One cell with its style indexes already followed, so the checks need not know how the
    // workbook stores formats.
    struct Cell {
        std::string text;
        pugi::xml_node font, fill, border, xf;
        std::string number_format;
    };
    // Finds the cell by its reference, then follows its s attribute to an entry of cellXfs, whose
    // ids lead on to the font, fill, border and number format.
    const auto cell = [&](const char* ref) {
        Cell out;
        pugi::xml_node c = sheet.child("worksheet").child("sheetData").find_node(
            [ref](pugi::xml_node n) { return std::string(n.name()) == "c" && std::string(n.attribute("r").value()) == ref; });
        // A cell that is not in the sheet comes back with empty texts and null nodes.
        if (!c) return out;
        const std::string value = c.child_value("v");
        // With t="s" the value is an index into the shared strings; otherwise the value is the
        // content itself.
        out.text = std::string(c.attribute("t").value()) == "s"
                       ? nth(strings.child("sst"), std::stoi(value)).child_value("t")
                       : value;
        out.xf = nth(style_sheet.child("cellXfs"), c.attribute("s").as_int());
        out.font = nth(style_sheet.child("fonts"), out.xf.attribute("fontId").as_int());
        out.fill = nth(style_sheet.child("fills"), out.xf.attribute("fillId").as_int());
        out.border = nth(style_sheet.child("borders"), out.xf.attribute("borderId").as_int());
        // The format is looked up by id among the workbook's own numFmts. An id with no entry
        // there gives an empty string, so the "0.00" check needs the format written out.
        const int format_id = out.xf.attribute("numFmtId").as_int();
        out.number_format = style_sheet.child("numFmts")
                                .find_child_by_attribute("numFmt", "numFmtId", std::to_string(format_id).c_str())
                                .attribute("formatCode")
                                .value();
        return out;
    };
    const auto fill_rgb = [](const Cell& c) {
        return std::string(c.fill.child("patternFill").child("fgColor").attribute("rgb").value());
    };
    const auto font_rgb = [](const Cell& c) { return std::string(c.font.child("color").attribute("rgb").value()); };

    // Header row and name column: silver fill; data cells: their colours on white.
    for (const char* ref : {"A1", "B1", "H1", "A2", "A3"}) {
        SCOPED_TRACE(ref);
        // A1 and H1 hold no text, so this also shows that empty header cells are filled.
        EXPECT_EQ(fill_rgb(cell(ref)), "FFC0C0C0");
    }
    EXPECT_EQ(cell("B1").text, "Monthly Osc");
    EXPECT_EQ(cell("A2").text, "Gamma");
    const Cell lime = cell("B2"), white = cell("C2"), red = cell("H3"), number = cell("E2");
    EXPECT_EQ(lime.text, "Bull");
    EXPECT_EQ(font_rgb(lime), "FF008000") << "lime is written green";
    EXPECT_EQ(font_rgb(white), "FF000000") << "white is written black";
    EXPECT_EQ(font_rgb(red), "FFFF0000");
    // A missing fgColor reads as an empty string: the data cell has no fill colour of its own.
    EXPECT_EQ(fill_rgb(lime), "");
    EXPECT_EQ(number.text, "5.25") << "a number, not text";
    EXPECT_EQ(number.number_format, "0.00");
    // Every cell bold and boxed with hairlines; all but the name column centred.
    for (const char* ref : {"A1", "B2", "E2", "H3", "A3"}) {
        SCOPED_TRACE(ref);
        const Cell c = cell(ref);
        EXPECT_TRUE(c.font.child("b"));
        for (const char* side : {"left", "right", "top", "bottom"})
            EXPECT_STREQ(c.border.child(side).attribute("style").value(), "hair") << side;
        // The name column must have no horizontal alignment at all, which reads as an empty string
        // here.
        EXPECT_STREQ(c.xf.child("alignment").attribute("horizontal").value(), ref[0] == 'A' ? "" : "center");
    }
}

// With no program for the workbook, the user is told where it is and why
// it did not open; with one, nothing is said.
TEST_F(ScanWindowsTest, AWorkbookNothingCanOpenIsToldWithItsPlace) {
    TStringTable grid(2, 2);
    grid.SetCell(0, 0, "Chart");
    for (const bool fails : {false, true}) {
        // A new prompt for each pass, so the messages counted belong to that pass alone.
        TScriptedPrompt prompt;
        opener_fails = fails;
        const std::string path = PasteGridToExcel(grid, {}, [](int, int) { return kScanWhite; }, "Nowhere");
        // Holds in both passes: a failed opening neither throws nor removes the saved workbook.
        EXPECT_TRUE(std::filesystem::exists(path));
        if (!fails) {
            EXPECT_TRUE(prompt.messages.empty());
            continue;
        }
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0],
                  "The workbook is saved as \"" + path + "\"; it could not be opened: no program for it is installed.");
    }
}

TEST_F(ScanWindowsTest, APasteThatCannotBeWrittenSaysSo) {
    TStringTable grid(2, 2);
    // A folder at the exact path makes the write fail whatever rights the test runs with.
    std::filesystem::create_directories(GetExportFolder() + "/Blocked.xlsx");   // a folder in the file's place
    // A failed write throws, unlike a failed opening, which is told through the prompt and still
    // returns the path.
    EXPECT_THROW(PasteGridToExcel(grid, {}, [](int, int) { return kScanWhite; }, "Blocked"), std::runtime_error);
    EXPECT_TRUE(opened.empty());
}

// A chart name in the vendors' Windows code page is written as UTF-8 text the
// sheet's XML holds; a cell the workbook writer refuses (longer than a cell
// holds) makes the paste say which, and the workbook there before stays.
TEST_F(ScanWindowsTest, ACodePageNameReadsBackAndARefusedCellSaysSo) {
    TStringTable grid(2, 2);
    // The byte e9 is é in Windows-1252 and is not valid UTF-8 by itself here, so a plain copy of
    // the bytes would not match the c3 a9 pairs expected below.
    grid.SetCell(0, 1, "Soci\xe9t\xe9");
    grid.SetCell(1, 1, "Bull");
    const std::string path = PasteGridToExcel(grid, {}, [](int, int) { return kScanWhite; }, "CodePage");
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\t\r\nSoci\xc3\xa9t\xc3\xa9\tBull\r\n"));
    pugi::xml_document sheet, strings;
    ASSERT_TRUE(sheet.load_string(ZipMember(path, "xl/worksheets/sheet1.xml").c_str()));
    const pugi::xml_parse_result parsed = strings.load_string(ZipMember(path, "xl/sharedStrings.xml").c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node a2 = sheet.child("worksheet").child("sheetData").find_node([](pugi::xml_node n) {
        return std::string(n.name()) == "c" && std::string(n.attribute("r").value()) == "A2";
    });
    ASSERT_TRUE(a2);
    ASSERT_STREQ(a2.attribute("t").value(), "s");
    pugi::xml_node item = strings.child("sst").first_child();
    // The cell holds the index of its shared string; the loop steps that many siblings on from the
    // first item.
    for (int i = a2.child("v").text().as_int(); i > 0 && item; --i) item = item.next_sibling();
    EXPECT_STREQ(item.child_value("t"), "Soci\xc3\xa9t\xc3\xa9");

    const std::string before = ZipMember(path, "xl/sharedStrings.xml");
    // A cell holds at most 32767 characters, so this text is one too long.
    grid.SetCell(1, 1, std::string(32768, 'x'));
    try {
        PasteGridToExcel(grid, {}, [](int, int) { return kScanWhite; }, "CodePage");
        ADD_FAILURE() << "the paste said nothing";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests for a prefix; what the writer adds after the cell's name is
        // left open.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to write " + path + ": cell B2: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(ZipMember(path, "xl/sharedStrings.xml"), before) << "the workbook written before is kept whole";
    EXPECT_EQ(opened, (std::vector<std::string>{path})) << "nothing opened the second time";
    // Neither the good paste nor the refused one may leave a file with ~qvtmp in its name in the
    // export folder.
    for (const auto& entry : std::filesystem::directory_iterator(GetExportFolder()))
        EXPECT_EQ(entry.path().filename().string().find("~qvtmp"), std::string::npos) << entry.path();
}

TEST_F(ScanWindowsTest, TablesThatDoNotLoad) {
    // One prompt serves all three forms, so the expected counts run on: 1, then 2, then still 2.
    TScriptedPrompt prompt;
    {
        TRocAndQVOscScanForm form;
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Unable to open portfolios");
        EXPECT_FALSE(form.findChild<QPushButton*>("ScanButton")->isEnabled());
        // Closing is the moment settings would be stored. The check after it reads a key with -7
        // as its default, and -7 can come back only if the form wrote no other value.
        form.close();
    }
    // Nothing stored was read, so nothing is written over it.
    EXPECT_EQ(ReadMainIniInteger("ROCScan", "Barsback1", -7), -7);
    {
        TQVOscillatorWeeklytoDailyScanForm form;
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(prompt.messages.size(), 2u);
        EXPECT_EQ(prompt.messages[1], "Unable to open portfolios");
    }
    TWaveScanForm wave;
    wave.show();
    QApplication::processEvents();
    EXPECT_EQ(prompt.messages.size(), 2u) << "the end-of-wave scan falls back to the workspace";
    EXPECT_TRUE(wave.WorkspaceMode());
    EXPECT_FALSE(wave.findChild<QRadioButton*>("ByPortfolioButton")->isEnabled());
}

}  // namespace scan_windows_test
