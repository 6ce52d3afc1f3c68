// Tests of the string table: its delimited-text form as the set files use it
// (round trips, quoting, the separator rule, unmatched quotes, odd lines),
// integer cells, and sorting by a column as text, number or date.
#include "tools/string_table.h"

#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::vector<std::vector<std::string>> CellsOf(const TStringTable& t) {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < t.RowCount(); ++r) out.push_back(t.Row(r));
    return out;
}

TStringTable From(std::string_view text) {
    TStringTable t;
    t.FromDelimitedText(text);
    return t;
}

TEST(StringTable, ATcrSetRoundTripsWithItsTitlesAndFixedColumn) {
    TStringTable t(3, 12);
    const char* titles[] = {"", "Ratio", "Dist", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"};
    for (int c = 0; c < 12; ++c) t.SetCell(c, 0, titles[c]);
    t.SetCell(0, 1, "1");
    t.SetCell(1, 1, "0.618");
    t.SetCell(0, 2, "row, two");  // a label holding the separator
    t.SetCell(1, 2, "1,5");       // a ratio typed with a decimal comma
    for (int c = 2; c < 12; ++c) {
        t.SetCell(c, 1, std::to_string(c % 4));
        t.SetCell(c, 2, std::to_string((c + 1) % 4));
    }
    const std::string text = t.ToDelimitedText();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), ",Ratio,Dist,TR.1,TR.3,TR.5,ATP1,ATP2,C:C,C,C:DC,DC:C\r\n");
    EXPECT_NE(text.find("\"row, two\",\"1,5\",3,"), std::string::npos) << text;
    const TStringTable back = From(text);
    EXPECT_EQ(CellsOf(back), CellsOf(t));
    EXPECT_EQ(back.FixedCols(), 1);

    const auto dir = std::filesystem::temp_directory_path() / ("qv_table_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "round.tcr").string();
    t.SaveToDelimitedFile(path);
    TStringTable loaded;
    loaded.LoadFromDelimitedFile(path);
    EXPECT_EQ(CellsOf(loaded), CellsOf(t));
    // The same saved by a spreadsheet, with a byte-order mark before it.
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << text.str();
    }
    TStringTable marked;
    marked.LoadFromDelimitedFile(path);
    EXPECT_EQ(CellsOf(marked), CellsOf(t));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(dir);
}

TEST(StringTable, SemicolonTabAndOtherSeparatedFilesLoadLikeTheCommaFile) {
    const TStringTable comma = From(",Ratio,Dist,TR.1\r\nA,0.5,1,3\r\nB,2,0,1\r\n");
    const struct {
        const char* text;
    } cases[] = {
        {";Ratio;Dist;TR.1\r\nA;0.5;1;3\r\nB;2;0;1\r\n"},
        {"\tRatio\tDist\tTR.1\nA\t0.5\t1\t3\nB\t2\t0\t1\n"},
        {"|Ratio|Dist|TR.1\nA|0.5|1|3\nB|2|0|1"},
        {"#Ratio#Dist#TR.1\nA#0.5#1#3\nB#2#0#1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(CellsOf(From(c.text)), CellsOf(comma)) << c.text;
    // A decimal comma inside a semicolon file stays in its cell.
    const TStringTable semi = From("L;Ratio;Dist\nA;0,5;1\n");
    EXPECT_EQ(semi.Cell(1, 1), "0,5");
}

TEST(StringTable, SeparatorIsTheOneEquallyOftenInBothLinesAndMostOften) {
    const struct {
        const char* first;
        const char* second;
        char expected;
    } cases[] = {
        {"a,b;c", "d,e;f", ','},       // tie: the first in the order wins
        {"a;b;c,d", "e;f;g,h", ';'},   // more often than the comma
        {"a\tb|c|d", "e\tf|g|h", '|'}, // more often than the tab
        {"a;b;c", "d;e", ','},         // unequal in the two lines: none, so the comma
        {"a#b,c", "d#e", '#'},         // the comma is not equal in both
        {"plain", "text", ','},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStringTable::DetectSeparator(c.first, c.second), c.expected) << c.first << " / " << c.second;
    // A file of one line finds its separator in that line.
    EXPECT_EQ(From("a;b;c").ColCount(), 3);
}

TEST(StringTable, QuotesAndRaggedLines) {
    const struct {
        const char* text;
        std::vector<std::vector<std::string>> cells;
    } cases[] = {
        // an unmatched quote takes the rest of the line, separators and all
        {"a,\"b,c\nd,e", {{"a", "b,c"}, {"d", "e"}}},
        // a quoted cell ends at the next quote; text after it up to the separator stays
        {"\"x,y\"z,w\n1,2", {{"x,yz", "w"}, {"1", "2"}}},
        // as many columns as the widest line; short lines get empty cells
        {"a\nb,c,d\n", {{"a", "", ""}, {"b", "c", "d"}}},
        // empty cells are written as nothing
        {",,\n,,", {{"", "", ""}, {"", "", ""}}},
        // no text: one empty row
        {"", {{""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CellsOf(From(c.text)), c.cells) << c.text;
    // A line break inside a cell is written as a blank so the rows stay whole.
    TStringTable t(2, 2);
    t.SetCell(1, 1, "two\nlines");
    EXPECT_EQ(From(t.ToDelimitedText()).Cell(1, 1), "two lines");
}

// A cell holding the separator and quotes comes back as typed: the writer
// doubles the quotes inside a quoted cell. Files of the older writer, which
// did not, still read their cells whole.
TEST(StringTable, CellsWithTheSeparatorAndQuotesComeBackAsTyped) {
    const std::vector<std::string> typed{"Neu, \"q\"", "\"lead", "a,\"b", "x\"", "\"", "\"\"", "tail,\"", "plain \"q\""};
    TStringTable t(2, static_cast<int>(typed.size()));
    for (int c = 0; c < t.ColCount(); ++c) t.SetCell(c, 1, typed[static_cast<size_t>(c)]);
    for (char sep : {',', ';'}) {
        const std::string text = t.ToDelimitedText(sep);
        EXPECT_EQ(CellsOf(From(text)), CellsOf(t)) << text;
    }
    EXPECT_NE(t.ToDelimitedText().find("\"Neu, \"\"q\"\"\""), std::string::npos) << t.ToDelimitedText();

    const struct {
        const char* text;
        std::vector<std::string> cells;
    } stored[] = {
        {"\"Neu, \"q\"\",x", {"Neu, \"q\"", "x"}},  // as the older writer left `Neu, "q"`
        {"\"a,\"b\",x", {"a,\"b", "x"}},
        {"\"1,5\",2", {"1,5", "2"}},
    };
    for (const auto& c : stored) EXPECT_EQ(CellsOf(From(c.text))[0], c.cells) << c.text;
}

TEST(StringTable, FilesThatCannotBeOpenedOrWrittenSayWhich) {
    TStringTable t(2, 2);
    t.SetCell(1, 1, "kept");
    const std::string missing = "/nonexistent-folder/none.tcr";
    try {
        t.LoadFromDelimitedFile(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    EXPECT_EQ(t.Cell(1, 1), "kept");
    // A small file of separators and line breaks that would make a huge table.
    const auto dir = std::filesystem::temp_directory_path() / ("qv_table_big_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string big = (dir / "big.tcr").string();
    std::ofstream(big, std::ios::binary) << std::string(3000, ',') << std::string(3000, '\n');
    try {
        t.LoadFromDelimitedFile(big);
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + big);
    }
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Cell(1, 1), "kept");
    std::filesystem::remove_all(dir);
    try {
        t.SaveToDelimitedFile(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot Create file " + missing + ": No such file or directory");
    }
}

TEST(StringTable, IntegerCells) {
    TStringTable t(1, 8);
    const char* texts[] = {"3", " -2 ", "+4", "", "1.5", "x", "99999999999", "2a"};
    for (int c = 0; c < 8; ++c) t.SetCell(c, 0, texts[c]);
    EXPECT_EQ(t.CellInt(0, 0), 3);
    EXPECT_EQ(t.CellInt(1, 0), -2);
    EXPECT_EQ(t.CellInt(2, 0), 4);
    for (int c = 3; c < 8; ++c) {
        try {
            t.CellInt(c, 0);
            ADD_FAILURE() << "accepted '" << texts[c] << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "Cell does not contain integer value");
        }
    }
    // The non-throwing reading gives the same values and refuses the same texts.
    const std::optional<int> values[] = {3, -2, 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(TStringTable::IntOfText(texts[c]), values[c]) << texts[c];
}

TEST(StringTable, SortsRowsBelowTheTitleByTextNumberOrDate) {
    auto make = [] {
        TStringTable t(1, 2, 0);
        t.SetCell(0, 0, "Key");
        t.SetCell(1, 0, "Id");
        const char* keys[] = {"10", "b", "9", "A", "1,5"};
        for (int i = 0; i < 5; ++i) t.AddRow({keys[i], std::to_string(i)});
        return t;
    };
    auto ids = [](const TStringTable& t) {
        std::string s;
        for (int r = 1; r < t.RowCount(); ++r) s += t.Cell(1, r);
        return s;
    };
    TStringTable t = make();
    t.SortByColumn(0, TSortStyle::kNumber);
    EXPECT_EQ(ids(t), "42031");  // 1,5 9 10, then the texts A b
    EXPECT_EQ(t.Cell(0, 0), "Key");
    t = make();
    t.SortByColumn(0, TSortStyle::kText);
    EXPECT_EQ(ids(t), "40231");  // "1,5" "10" "9" "A" "b", without regard to case
    t.SortByColumn(0, TSortStyle::kNumber, /*ascending=*/false);
    EXPECT_EQ(ids(t), "13024");

    // Dates by the caller's own reading: "d/m" here.
    TStringTable d(1, 1, 0);
    for (const char* s : {"2/3", "1/4", "30/2", "x"}) d.AddRow({s});
    d.SortByColumn(0, TSortStyle::kDate, true, [](std::string_view s) -> std::optional<double> {
        const auto slash = s.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        return std::stoi(std::string(s.substr(slash + 1))) * 100.0 + std::stoi(std::string(s.substr(0, slash)));
    });
    EXPECT_EQ(d.Cell(0, 1), "30/2");
    EXPECT_EQ(d.Cell(0, 2), "2/3");
    EXPECT_EQ(d.Cell(0, 3), "1/4");
    EXPECT_EQ(d.Cell(0, 4), "x");
}

}  // namespace
