// ascii_layout_test.cpp — the ASCII layout file: its exact text, reading it
// back tolerantly, where it is looked for and written, the remembered
// settings, and a price file read through the market-data library with the
// layout written here.
#include "portfolio/ascii_layout.h"

#include "common/civil_date.h"
#include "core/folders.h"
#include "core/qv_ini_file.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder tree of its own under the temporary directory. The program's exe folder
// is pointed at bin, so GetBaseFolder and GetMainIniPath lead into this tree. The tests rely on
// root_ being the base folder: they look for txtinfo.dat directly in it.
class AsciiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep test programs running side by side out of
        // each other's folders. The remove_all that follows clears what an aborted run with the
        // same number may have left.
        root_ = fs::temp_directory_path() / ("qv_ascii_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "data" / "D");
        UseExeFolder((root_ / "bin").string());
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(root_);
    }

    // Binary mode keeps the \r\n pairs, so texts compare byte for byte. A file that cannot be
    // opened reads as empty text, not as an error.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next line of a test reads it.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string Base() const { return GetBaseFolder(); }
    fs::path D() const { return root_ / "data" / "D"; }

    fs::path root_;
};

// The layout of the examples: comma-separated daily prices in thirty-seconds.
TAsciiLayout SampleLayout() {
    TAsciiLayout l;
    l.delimiter = "Comma";
    l.skip = "1";
    // The entries follow the order of the keys dt, ti, op, hi, lo, cl, vol, oi. Each is a column
    // number of the price file counted from 1; "0" says the file has no such column, here no time
    // and no open interest.
    l.columns = {"1", "0", "2", "3", "4", "5", "6", "0"};
    l.date_format = "MM/DD/CCYY";
    l.time_format = "";
    l.extension = "csv";
    l.price_format = "1/32";
    return l;
}

TEST_F(AsciiLayoutTest, GroupOfFilesWritesTheFolderFileAndTheBaseCopyAlike) {
    const std::string target = AsciiLayoutTarget(D().string(), "");
    EXPECT_EQ(fs::path(target), D() / "txtinfo.inf");
    SaveAsciiLayout(SampleLayout(), target, Base());

    // Names turn into codes on the way out: Comma becomes the character itself, the slashes of the
    // date format become underscores, and 1/32 becomes -5. The empty time format comes out as HHMM
    // because the time column is 0.
    const std::string expected =
        "delimit  = ,\r\n"
        "skip     = 1\r\n"
        "dt       = 1\r\n"
        "ti       = 0\r\n"
        "op       = 2\r\n"
        "hi       = 3\r\n"
        "lo       = 4\r\n"
        "cl       = 5\r\n"
        "vol      = 6\r\n"
        "oi       = 0\r\n"
        "dtformat = MM_DD_CCYY\r\n"
        "tiformat = HHMM\r\n"
        "ext      = csv\r\n"
        "cf       = -5\r\n";
    EXPECT_EQ(Read(D() / "txtinfo.inf"), expected);
    EXPECT_EQ(Read(root_ / "txtinfo.dat"), expected);
    // Nothing else is left in the folders (no half-written files).
    EXPECT_EQ(std::distance(fs::directory_iterator(D()), fs::directory_iterator()), 1);
}

// One field's trip to text and back: `set` changes that field in a default layout, `line` is the
// text it must produce, and `check` looks at the layout read back. The lambdas capture nothing,
// which lets them convert to plain function pointers.
struct NameCodeCase {
    const char* what;
    void (*set)(TAsciiLayout&);
    const char* line;
    void (*check)(const TAsciiLayout&);
};

// Some rows do not come back as they were set. "semicolon" returns as "Semicolon", so delimiter
// names match in any case; "Tab" is written as _ and returns as "Spaces"; "1/3" is written as 4
// and returns as "0.0000".
const NameCodeCase kRoundTrips[] = {
    {"1/32", [](TAsciiLayout& l) { l.price_format = "1/32"; }, "cf       = -5\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.price_format, "1/32"); }},
    {"thousands", [](TAsciiLayout& l) { l.price_format = "thousands"; }, "cf       = 1000\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.price_format, "thousands"); }},
    {"Spaces", [](TAsciiLayout& l) { l.delimiter = "Spaces"; }, "delimit  = _\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.delimiter, "Spaces"); }},
    {"Semicolon", [](TAsciiLayout& l) { l.delimiter = "semicolon"; }, "delimit  = ;\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.delimiter, "Semicolon"); }},
    {"MM/DD/CCYY", [](TAsciiLayout& l) { l.date_format = "MM/DD/CCYY"; }, "dtformat = MM_DD_CCYY\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.date_format, "MM/DD/CCYY"); }},
    {"HH:MM:SS", [](TAsciiLayout& l) { l.time_format = "HH:MM:SS"; }, "tiformat = HH_MM_SS\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.time_format, "HH:MM:SS"); }},
    {"unknown delimiter", [](TAsciiLayout& l) { l.delimiter = "Tab"; }, "delimit  = _\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.delimiter, "Spaces"); }},
    {"unknown price format", [](TAsciiLayout& l) { l.price_format = "1/3"; }, "cf       = 4\r\n",
     [](const TAsciiLayout& l) { EXPECT_EQ(l.price_format, "0.0000"); }},
};

TEST(AsciiLayoutText, NamesAreWrittenAsCodesAndReadBack) {
    for (const auto& c : kRoundTrips) {
        TAsciiLayout l;
        c.set(l);
        const std::string text = AsciiLayoutText(l);
        // The searched line includes its \r\n, so a longer value with the same beginning, such as
        // 40 for 4, would not pass.
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << "\n" << text;
        TAsciiLayout back;
        // These starting values differ from what the delimiter and price rows expect back, so a
        // line the reader passed over would show as a failure.
        back.delimiter = "Comma";
        back.price_format = "0";
        ReadAsciiLayoutText(text, back);
        c.check(back);
    }
}

TEST(AsciiLayoutText, UnknownCharacterAndCodeReadAsSpacesAndFourDecimals) {
    TAsciiLayout l;
    ReadAsciiLayoutText("delimit = |\r\ncf = 7\r\n", l);
    EXPECT_EQ(l.delimiter, "Spaces");
    EXPECT_EQ(l.price_format, "0.0000");
}

TEST(AsciiLayoutText, UnchosenFormatsFollowTheirColumn) {
    TAsciiLayout l;
    l.date_format.clear();
    l.time_format.clear();
    // The date is left without a column and the time gets column 2, both without a format. A
    // missing column takes the first format of its list, while a column in use keeps the missing
    // choice visible as an empty value, which also reads back empty.
    l.columns[0] = "0";
    l.columns[1] = "2";
    const std::string text = AsciiLayoutText(l);
    EXPECT_NE(text.find("dtformat = YYMMDD\r\n"), std::string::npos) << text;  // no column: the first
    EXPECT_NE(text.find("tiformat = \r\n"), std::string::npos) << text;        // a column: nothing
    TAsciiLayout back;
    ReadAsciiLayoutText(text, back);
    EXPECT_EQ(back.time_format, "");
}

TEST(AsciiLayoutText, KeysWithoutBlanksReadAsThePaddedLines) {
    TAsciiLayout padded, tight;
    ReadAsciiLayoutText("dt       = 3\r\n", padded);
    ReadAsciiLayoutText("dt=3", tight);
    EXPECT_EQ(padded.columns[0], "3");
    // Whole layouts are compared, so reading one key must also leave the other fields equal.
    EXPECT_EQ(tight, padded);
    TAsciiLayout mixed;
    // One text with three ways to end a line: \n, a lone \r, and the end of the text itself.
    ReadAsciiLayoutText("  DT\t=\t3  \nCL=4\rvol =5", mixed);  // any case, blanks, any line end
    EXPECT_EQ(mixed.columns[0], "3");
    EXPECT_EQ(mixed.columns[5], "4");
    EXPECT_EQ(mixed.columns[6], "5");
}

TEST(AsciiLayoutText, GarbageLeavesWhatItCannotRead) {
    TAsciiLayout l;
    // Values set beforehand make a reset visible: after the unreadable "skip = 1234" and "op = x9"
    // these must still be 2 and 7, not the defaults.
    l.skip = "2";
    l.columns[2] = "7";
    const TAsciiLayout before = l;
    const char garbage[] =
        "\x01\xff garbage\r\n= 4\r\nno equals here\r\nop = x9\r\nskip = 1234\r\n"
        "dtformat = YYYY\r\nhi = 3 = 4\r\ncl = 12\r\ncl = 13\r\n\0\0\0";
    // The length is passed explicitly because the text contains zero bytes, at which a view made
    // from the bare pointer would end. Subtracting 1 drops only the literal's own terminator; the
    // three written zeros stay in.
    ReadAsciiLayoutText(std::string_view(garbage, sizeof garbage - 1), l);
    TAsciiLayout expected = before;
    expected.columns[5] = "12";  // the only readable line; the first of a key counts
    EXPECT_EQ(l, expected);
}

// A layout saved by a spreadsheet as UTF-8 starts with a byte-order mark:
// its first key still reads.
TEST_F(AsciiLayoutTest, AByteOrderMarkBeforeTheFirstKeyIsNoPartOfIt) {
    Write(D() / "marked.inf", "\xEF\xBB\xBF" "skip     = 3\r\ndt       = 1\r\n");
    TAsciiLayout l;
    ASSERT_TRUE(ReadAsciiLayoutFile((D() / "marked.inf").string(), l));
    EXPECT_EQ(l.skip, "3");
    EXPECT_EQ(l.columns[0], "1");
}

TEST_F(AsciiLayoutTest, LookupTakesTheFirstLayoutThatExists) {
    const fs::path sub = D() / "sub";
    fs::create_directories(sub);
    Write(sub / "IBM.csv", "x");
    // Each layout's skip value is its rank in the search: 1 for the file's own, 2 for the folder's
    // group file, 3 for the parent's, 4 for the base copy. Removing them from the top down must
    // reveal the next number each time.
    Write(root_ / "txtinfo.dat", "skip = 4\r\n");
    Write(D() / "txtinfo.inf", "skip = 3\r\n");  // the parent of `sub`
    Write(sub / "txtinfo.inf", "skip = 2\r\n");
    Write(sub / "IBM.inf", "skip = 1\r\n");

    const std::string folder = sub.string();
    const auto skip_of = [&](std::string_view file) {
        const auto found = FindAsciiLayoutFile(folder, file, Base());
        TAsciiLayout l;
        // Stays in place when no layout is found, which tells that case apart from every skip
        // value written above.
        l.skip = "none";
        if (found) {
            EXPECT_TRUE(ReadAsciiLayoutFile(*found, l));
        }
        return l.skip;
    };
    EXPECT_EQ(skip_of("IBM.csv"), "1");  // the single file's own
    fs::remove(sub / "IBM.inf");
    EXPECT_EQ(skip_of("IBM.csv"), "2");  // the group file
    EXPECT_EQ(skip_of(""), "2");
    fs::remove(sub / "txtinfo.inf");
    EXPECT_EQ(skip_of(""), "3");         // the parent's
    // With a trailing slash, a plain parent_path of the folder would give `sub` again; the lookup
    // must still reach D.
    EXPECT_EQ(FindAsciiLayoutFile(folder + "/", "", Base()), (D() / "txtinfo.inf").string());
    fs::remove(D() / "txtinfo.inf");
    EXPECT_EQ(skip_of(""), "4");         // the base folder's copy
    fs::remove(root_ / "txtinfo.dat");
    EXPECT_EQ(skip_of(""), "none");
    // Names are found without regard to case.
    Write(sub / "TXTINFO.INF", "skip = 5\r\n");
    // Two differences in case at once: the price file is asked for as ibm.csv, and the group file
    // exists only in capitals.
    EXPECT_EQ(skip_of("ibm.csv"), "5");
}

TEST_F(AsciiLayoutTest, SingleFileWritesItsOwnLayoutAndWithoutOneTheGroupFile) {
    EXPECT_EQ(fs::path(AsciiLayoutTarget(D().string(), "IBM.csv")), D() / "IBM.inf");
    EXPECT_EQ(fs::path(AsciiLayoutTarget(D().string(), "")), D() / "txtinfo.inf");
    // An existing layout in another case is replaced, not doubled.
    Write(D() / "TXTINFO.INF", "old");
    // AsciiLayoutTarget has to return the existing TXTINFO.INF. On a case-sensitive file system
    // the usual lower-case name would create a second layout beside it, which the check for
    // txtinfo.inf rules out.
    SaveAsciiLayout(SampleLayout(), AsciiLayoutTarget(D().string(), ""), Base());
    EXPECT_EQ(Read(D() / "TXTINFO.INF"), AsciiLayoutText(SampleLayout()));
    EXPECT_FALSE(fs::exists(D() / "txtinfo.inf"));
}

TEST_F(AsciiLayoutTest, AFailedWriteThrowsAndKeepsTheOldFile) {
    Write(root_ / "txtinfo.dat", "kept");
    // The folder "nowhere" is never created, so opening the target fails. The base copy must then
    // stay untouched, which is why its old text is checked afterwards.
    const fs::path missing = root_ / "nowhere" / "txtinfo.inf";
    try {
        SaveAsciiLayout(SampleLayout(), missing.string(), Base());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing.string() + ": No such file or directory");
    }
    EXPECT_EQ(Read(root_ / "txtinfo.dat"), "kept");
    TAsciiLayout l;
    EXPECT_FALSE(ReadAsciiLayoutFile((root_ / "absent.inf").string(), l));
    EXPECT_FALSE(ReadAsciiLayoutFile(D().string(), l));  // a folder
    // Both failed reads must leave the layout as it was passed in, so a caller can keep its
    // defaults.
    EXPECT_EQ(l, TAsciiLayout{});
}

TEST_F(AsciiLayoutTest, SettingsHaveTheirDefaultsAndRoundTrip) {
    // No ini file exists in the new tree yet, so the first read shows the defaults alone.
    const TQVIniFile ini("Portfolio", GetMainIniPath());
    const TAsciiSettings defaults = ReadAsciiSettings(ini);
    EXPECT_FALSE(defaults.single_file);
    EXPECT_EQ(defaults.layout.delimiter, "Comma");
    EXPECT_EQ(defaults.layout.skip, "0");
    EXPECT_EQ(defaults.layout.extension, "txt");
    EXPECT_EQ(defaults.layout.date_format, "");  // "0" is no date format
    EXPECT_EQ(defaults.layout.time_format, "");
    EXPECT_EQ(defaults.layout.price_format, "0");
    for (const auto& c : defaults.layout.columns) EXPECT_EQ(c, "0");

    TAsciiSettings s{true, SampleLayout()};
    WriteAsciiSettings(ini, s);
    EXPECT_EQ(ReadAsciiSettings(ini).layout, s.layout);
    EXPECT_TRUE(ReadAsciiSettings(ini).single_file);
    const std::string text = Read(GetMainIniPath());
    // The ini file keeps the names as chosen, MM/DD/CCYY and 1/32, and not the codes of the layout
    // file. Searching for "ASCIITimeFormat=" shows that an empty choice still gets its key.
    for (const char* line : {"ASCIIFiles=Single", "ASCIISkip=1", "ASCIIDate=1", "ASCIIOpenInt=0",
                             "ASCIIDelimiter=Comma", "ASCIIExtension=csv", "ASCIIDateFormat=MM/DD/CCYY",
                             "ASCIITimeFormat=", "ASCIIPriceFormat=1/32"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // Values a user may have typed into the file read as their defaults.
    Write(GetMainIniPath(), "[Portfolio]\nASCIIFiles=single\nASCIISkip=-1\nASCIIHigh=123\nASCIIDelimiter=Tab\n");
    const TAsciiSettings odd = ReadAsciiSettings(ini);
    EXPECT_FALSE(odd.single_file);  // exactly "Single"
    EXPECT_EQ(odd.layout.skip, "0");
    EXPECT_EQ(odd.layout.columns[3], "0");
    // An unknown delimiter name in the settings reads as no choice, whereas an unknown character
    // in a layout file reads as Spaces.
    EXPECT_EQ(odd.layout.delimiter, "");
}

// The layout written here is the one the library's text reader reads.
TEST_F(AsciiLayoutTest, APriceFileReadsThroughTheLibraryWithTheWrittenLayout) {
    Write(D() / "IBM.csv",
          "Date,Open,High,Low,Close,Volume\r\n"
          "01/02/2024,10.5,11.25,10,11,1500\r\n"
          "01/03/2024,11,12.5,10.75,12,2500\r\n");
    SaveAsciiLayout(SampleLayout(), AsciiLayoutTarget(D().string(), "IBM.csv"), Base());

    MktFileInfo info{};
    ASSERT_EQ(MktFileOpen("TXT", D().string().c_str(), "IBM", &info), 2);
    // The price format is reported to the caller but does not scale the prices: 10.5 in the file
    // is 10.5 in the bar.
    EXPECT_EQ(info.PriceFormat, -5);  // 1/32
    MktBarRec bar{};
    ASSERT_EQ(MktReadBar(&bar), 1);
    // 01/02/2024 must come out as 2 January, the month first as the layout says. That it is the
    // first bar also shows that skip = 1 passed over the heading line.
    EXPECT_DOUBLE_EQ(bar.DateTime, static_cast<double>(civil::SerialFromYmd(2024, 1, 2)));
    EXPECT_FLOAT_EQ(bar.Open, 10.5f);
    EXPECT_FLOAT_EQ(bar.High, 11.25f);
    EXPECT_FLOAT_EQ(bar.Low, 10.0f);
    EXPECT_FLOAT_EQ(bar.Close, 11.0f);
    EXPECT_FLOAT_EQ(bar.Volume, 1500.0f);
    ASSERT_EQ(MktReadBar(&bar), 1);
    EXPECT_DOUBLE_EQ(bar.DateTime, static_cast<double>(civil::SerialFromYmd(2024, 1, 3)));
    EXPECT_FLOAT_EQ(bar.Close, 12.0f);
    // 0 marks the end of the data. The read and close calls take no handle, so the library works
    // on one open file at a time, and this one is closed before the next is opened.
    EXPECT_EQ(MktReadBar(&bar), 0);
    MktFileClose();

    // The group file serves every file of the folder; spaces as delimiter.
    fs::remove(D() / "IBM.inf");
    Write(D() / "MSFT.txt", "20240102 1 2 0.5 1.5\r\n20240103 2 3 1 2.5\r\n");
    TAsciiLayout g;
    g.delimiter = "Spaces";
    // This file has neither volume nor open interest, so both are 0. It has no heading line
    // either, and `skip` keeps its default; the first line must arrive as the bar of 2 January.
    g.columns = {"1", "0", "2", "3", "4", "5", "0", "0"};
    g.date_format = "CCYYMMDD";
    g.extension = "txt";
    SaveAsciiLayout(g, AsciiLayoutTarget(D().string(), ""), Base());
    // Cleared so that nothing reported for the first file can pass for a value of the second.
    info = MktFileInfo{};
    ASSERT_EQ(MktFileOpen("TXT", D().string().c_str(), "MSFT", &info), 2);
    ASSERT_EQ(MktReadBar(&bar), 1);
    EXPECT_DOUBLE_EQ(bar.DateTime, static_cast<double>(civil::SerialFromYmd(2024, 1, 2)));
    EXPECT_FLOAT_EQ(bar.Close, 1.5f);
    MktFileClose();
}

}  // namespace
