/*
 * Checks reading and writing of ini settings against a real file in a temporary folder. The
 * fixture writes a settings file one level above the exe folder it announces; the tests then go
 * through the read and write helpers and look at the values returned or at the raw bytes on disk.
 * Later tests load the process-wide options object from that file, and some first move its fields
 * away from the values they expect. A recording log replaces the installed one where warnings are
 * counted.
 */
#include "core/ini_access.h"

#include "core/folders.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/qv_desk_ini.h"
#include "common/tests/comma_locale.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A base folder whose settings file is spelled "Qv.Ini" on disk.
class IniAccess : public ::testing::Test {
protected:
    // The pid keeps test processes running side by side out of each other's files. Tests in one
    // process share the name, so leftovers are removed before the folders are made.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv_ini_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        // The exe folder is bin, yet the file goes to its parent: the lookups below succeed
        // because settings are sought in the base folder above the exe.
        UseExeFolder((root_ / "bin").string());
        Write("[Values]\n"
              "dec= 42 \n"
              "neg=-7\n"
              "hex0x=0x1F\n"
              "hexDollar=$ff\n"
              "colour=$FF000000\n"
              "huge=99999999999\n"
              "text=abc\n"
              "empty=\n"
              "two=2\n"
              "zero=0\n"
              "comma=1,500\n"
              "dot= 2.25 \n"
              "x=X\n"
              "quoted=\" spaced \"\n"
              "path=C:\\QV6\\Data\\\n");
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is written out before the next read.
    void Write(const std::string& text) { std::ofstream(root_ / "Qv.Ini") << text; }
    std::string Read() {
        std::ifstream in(root_ / "Qv.Ini");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path root_;
};

TEST_F(IniAccess, IntegersAndBooleansFallBackToTheDefault) {
    struct Case { const char* key; int as_int; bool as_bool_default_false; };
    // The default is -1, which no row here stores, so a fallback shows. "colour" fits 32 unsigned
    // bits and comes back as the same bits, -16777216, while "huge" needs more than 32 and gives
    // the default. As a boolean a readable number is true unless it is 0, so -7 is true.
    const Case cases[] = {
        {"dec", 42, true},     {"DEC", 42, true},      {"neg", -7, true},
        {"hex0x", 31, true},   {"hexDollar", 255, true}, {"colour", static_cast<int>(0xFF000000u), true},
        {"huge", -1, false},   {"text", -1, false},    {"empty", -1, false},
        {"two", 2, true},      {"zero", 0, false},     {"missing", -1, false},
        {"comma", -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadIniInteger("QV.INI", "values", c.key, -1), c.as_int) << c.key;
        EXPECT_EQ(ReadIniBool("qv.ini", "VALUES", c.key, false), c.as_bool_default_false) << c.key;
    }
    EXPECT_TRUE(ReadIniBool("QV.INI", "Values", "text", true));
    EXPECT_EQ(ReadMainIniInteger("Values", "dec", 0), 42);
    EXPECT_EQ(ReadIniInteger("QV.INI", "Nowhere", "dec", 5), 5);
    EXPECT_EQ(ReadIniInteger("NOFILE.INI", "Values", "dec", 5), 5);
}

TEST_F(IniAccess, TextsAreTrimmedUnquotedAndCapped) {
    EXPECT_EQ(ReadIniString("QV.INI", "Values", "quoted", "d"), " spaced ");
    // A key with no text counts as present and gives the empty text, whereas the integer reader
    // takes its default for the same key.
    EXPECT_EQ(ReadIniString("QV.INI", "Values", "empty", "d"), "");
    EXPECT_EQ(ReadIniString("QV.INI", "Values", "missing", "d"), "d");
    ASSERT_TRUE(WriteIniString("QV.INI", "Values", "long", std::string(3000, 'a')));
    EXPECT_EQ(ReadIniString("QV.INI", "Values", "long", "").size(), 2047u);
    EXPECT_EQ(ReadIniPath("missing"), "");
    // ReadIniPath looks in [Paths], turns backslashes into slashes and keeps the last one, so a
    // file name can be appended directly.
    ASSERT_TRUE(WriteIniString("QV.INI", "Paths", "Data", "C:\\QV6\\Data\\"));
    EXPECT_EQ(ReadIniPath("data"), "C:/QV6/Data/");
    // Needs a case-sensitive file system, where a write under the asked spelling would make a
    // second file beside Qv.Ini.
    EXPECT_FALSE(fs::exists(root_ / "QV.INI")) << "the file on disk is the one written";
}

TEST_F(IniAccess, FloatsReadEitherSeparatorAndAreWrittenWithADot) {
    const TIniFile ini(GetMainIniPath());
    struct Case { const char* key; double value; };
    // A comma is a decimal separator here, not a thousands mark: "1,500" reads as 1.5. Unreadable
    // and empty values give the default, as a missing key does.
    const Case cases[] = {
        {"comma", 1.5}, {"dot", 2.25}, {"dec", 42}, {"x", -1}, {"missing", -1}, {"text", -1}, {"empty", -1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadIniFloat(ini, "Values", c.key, -1), c.value) << c.key;

    // Whatever numeric locale the process runs under.
    for (const char* locale : kNumberLocales) {
        const TNumericLocale numbers(locale);
        EXPECT_TRUE(WriteIniFloat(ini, "Values", "f", 1.5));
        // Three decimals are written, so precision is lost: -0.0625 lies exactly halfway, goes to
        // the even neighbour and is stored as -0.062, which is what reads back. Desk settings live
        // in a file of their own.
        EXPECT_TRUE(WriteDeskFloat("Tools", "Width", -0.0625));
        EXPECT_EQ(ReadIniString("QV.INI", "Values", "f", ""), "1.500") << locale;
        EXPECT_EQ(ReadIniString("qvdesk.ini", "Tools", "Width", ""), "-0.062") << locale;
        EXPECT_DOUBLE_EQ(ReadDeskFloat("tools", "width", 0), -0.062) << locale;
        EXPECT_DOUBLE_EQ(ReadIniFloat(ini, "Values", "f", 0), 1.5) << locale;
        EXPECT_EQ(FormatIniFloat(1234567.0), "1234567.000") << locale;
        // The comma separates the flag from the ratio, so a locale's decimal comma would split the
        // entry into three fields.
        EXPECT_EQ(FormatRatioEntry(true, 1.618f), "1,1.618") << locale;
    }
}

TEST_F(IniAccess, ListsKeepTheirOrderAndTheNewestItemFirst) {
    ASSERT_TRUE(WriteIniList("Recent", {"a", "b", "c"}, true));
    TIniList list = ReadIniList("recent");
    EXPECT_EQ(list.items, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list.sorted);

    ASSERT_TRUE(AddToIniList("Recent", "d"));
    list = ReadIniList("Recent");
    EXPECT_EQ(list.items, (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_TRUE(list.sorted) << "Sorted is kept";
    // "last item" holds the highest index, not the count: four items are numbered 0 to 3.
    EXPECT_EQ(ReadMainIniInteger("Recent", "last item", 0), 3);

    // A match without regard to case moves the item to the front in its new spelling and drops the
    // old one, so the count stays at four.
    ASSERT_TRUE(AddToIniList("Recent", "B"));  // already third, in another case
    list = ReadIniList("Recent");
    EXPECT_EQ(list.items, (std::vector<std::string>{"B", "d", "a", "c"}));
    EXPECT_EQ(ReadMainIniInteger("Recent", "last item", 0), 3);

    std::vector<std::string> items{"x"};
    EXPECT_TRUE(AppendIniList("Recent", items));
    EXPECT_EQ(items, (std::vector<std::string>{"x", "B", "d", "a", "c"}));

    ASSERT_TRUE(WriteIniList("Recent", {}, false));
    const TIniFile ini(GetMainIniPath());
    // An empty list is stored as -1, one below the first index. Comparing the whole section also
    // shows that the numbered keys of the longer list are gone.
    const std::vector<platform::ProfileEntry> only{{"last item", "-1"}, {"Sorted", "0"}};
    EXPECT_EQ(ini.ReadSection("Recent"), only);
    EXPECT_TRUE(ReadIniList("Recent").items.empty());
    EXPECT_NE(Read().find("[Values]"), std::string::npos) << "other sections stay";
}

TEST_F(IniAccess, ListReadingStopsAtTheFirstMissingItem) {
    // Index 2 is absent, so reading ends there and item 3 is not reached. The huge "last item" is
    // just an upper bound; the gap keeps the loop from running up to it. "yes" is no number, so
    // Sorted falls to false.
    Write("[L]\n0=first\n1= second \n3=fourth\nlast item=2147483647\nSorted=yes\n");
    const TIniList list = ReadIniList("L");
    EXPECT_EQ(list.items, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(list.sorted);
    Write("[L]\n0=first\nlast item=garbled\n");
    EXPECT_TRUE(ReadIniList("L").items.empty());
}

TEST_F(IniAccess, FontsTakeTheirKeysWithoutRegardToCase) {
    Write("[chart font]\nFontName=Courier\nfontSize=9\nfontcolor=255\nBOLD=1\n[other font]\nitalic=1\n");
    TFontSettings font;
    font.color = 0x123456;
    font.italic = true;
    LoadFontFromIni(font, "Chart Font");
    EXPECT_EQ(font.name, "Courier");
    EXPECT_EQ(font.size, 9);
    EXPECT_EQ(font.color, 255);
    EXPECT_TRUE(font.bold);
    EXPECT_FALSE(font.italic) << "the style is cleared first";

    TFontSettings other;
    other.name = "Arial";
    other.size = 12;
    other.color = 0x123456;
    // The section holds nothing but italic. A missing name and size fall to the fixed defaults
    // Tahoma and 7, not to what the object held before.
    LoadFontFromIni(other, "other font");
    EXPECT_EQ(other.name, "Tahoma");
    EXPECT_EQ(other.size, 7);
    EXPECT_EQ(other.color, 0x123456) << "a missing colour keeps the current one";
    EXPECT_TRUE(other.italic);
    EXPECT_FALSE(other.bold);
}

TEST_F(IniAccess, AWrittenFontReadsBackAndKeepsTheOtherKeys) {
    Write("[price axis font]\nFONTSIZE=12\nkeep=me\n");
    TFontSettings font;
    font.name = "Courier New";
    font.size = 9;
    font.color = 0x0000FF;
    font.bold = true;
    ASSERT_TRUE(SaveFontToIni(font, "Price Axis Font"));
    const std::string text = Read();
    EXPECT_NE(text.find("bold=1"), std::string::npos) << text;
    EXPECT_NE(text.find("italic=0"), std::string::npos) << text;
    EXPECT_NE(text.find("keep=me"), std::string::npos) << text;
    EXPECT_EQ(text.find("FONTSIZE=12"), std::string::npos) << "the size key is rewritten, not doubled: " << text;

    TFontSettings back;
    back.italic = true;
    LoadFontFromIni(back, "price axis font");
    EXPECT_EQ(back.name, "Courier New");
    EXPECT_EQ(back.size, 9);
    EXPECT_EQ(back.color, 0x0000FF);
    EXPECT_TRUE(back.bold);
    EXPECT_FALSE(back.italic);
}

TEST_F(IniAccess, GlobalOptionsComeFromTheMainIniWithDefaults) {
    Write("[livedata]\nbarcount=250\nMaxBars=garbled\n[OPTIONS]\nTimerVisible=0\n");
    ReadGlobalOptions();
    const TGlobalOptions& o = GlobalOptions();
    EXPECT_EQ(o.BarCount, 250);
    EXPECT_EQ(o.MaxBars, 100);
    EXPECT_FALSE(o.TimerVisible);
    EXPECT_TRUE(o.AlertPopUp) << "no [Alerts]: alerts pop up";
    EXPECT_FALSE(o.LineValueHints);
    EXPECT_EQ(o.MessageQueueSize, 4000);

    // Turning the hints on and starting again leaves the pop-up flag alone.
    GlobalOptions().LineValueHints = true;
    SaveLineValueHints();
    SetLiveBarCount(300);
    SetTimerVisible(true);
    // The setters and savers are judged by the file: memory goes back to the defaults, so 300 and
    // the hints have to come from disk.
    GlobalOptions() = TGlobalOptions{};
    ReadGlobalOptions();
    EXPECT_TRUE(o.LineValueHints);
    EXPECT_TRUE(o.AlertPopUp);
    EXPECT_EQ(o.BarCount, 300);
    EXPECT_TRUE(o.TimerVisible);
    GlobalOptions().AlertPopUp = false;
    SaveAlertPopUp();
    ReadGlobalOptions();
    EXPECT_FALSE(o.AlertPopUp);
    EXPECT_TRUE(o.LineValueHints);
}

// The paces read at start are held to their ranges: the computations timer
// from 1 ms to 10 s, the eSignal pacing to its settings dialog's fields. A
// text that is no number, or one past an int, gives the default.
TEST_F(IniAccess, GlobalPacesAreHeldToTheirRanges) {
    struct Case {
        const char* stored;
        int computation_ms, cpu_sharing, cpu_sleep;
    };
    // Numbers outside a range go to its nearest end: 2147483647 gives 10000 for the timer and 9999
    // for both eSignal values, and -1 gives 1, 1 and 0. 99999999999 does not fit an int, so it
    // counts as unreadable and gives the defaults, not the upper ends.
    const Case cases[] = {
        {"0", 1, 1, 0},          {"-1", 1, 1, 0},         {"99999999999", 100, 5, 1},
        {"abc", 100, 5, 1},      {"2147483647", 10000, 9999, 9999}, {"250", 250, 250, 250},
    };
    for (const Case& c : cases) {
        const std::string v = c.stored;
        Write("[options]\nComputationUpdateInterval=" + v + "\n[eSignal]\nCPUSharing=" + v + "\nCPUSleep=" + v + "\n");
        GlobalOptions() = TGlobalOptions{};
        ReadGlobalOptions();
        EXPECT_EQ(GlobalOptions().ComputationUpdateInterval, c.computation_ms) << v;
        EXPECT_EQ(GlobalOptions().CPUSharing, c.cpu_sharing) << v;
        EXPECT_EQ(GlobalOptions().CPUSleep, c.cpu_sleep) << v;
    }
    GlobalOptions() = TGlobalOptions{};
}

// The lines the log is given while it is installed.
class TRecordingLog final : public TLog {
public:
    // SetLog hands back the log it replaces and the destructor reinstalls it, so nested recorders
    // must end in reverse order. "lines" is declared before previous_ and so exists before the log
    // is installed.
    TRecordingLog() : previous_(SetLog(this)) {}
    ~TRecordingLog() override { SetLog(previous_); }
    void AddLine(int level, std::string_view text, bool) override { lines.emplace_back(level, text); }
    std::vector<std::pair<int, std::string>> lines;

private:
    TLog* previous_;
};

TEST_F(IniAccess, DamagedLinesOfTheMainIniCostOnlyThemselves) {
    // Element i is line i + 1 of the file. The NUL line needs its length of 11, since a plain
    // literal would end at the NUL, after 9 characters. The long line has its key on top of
    // kMaxProfileLineBytes digits, so it is over the limit.
    const std::vector<std::string> lines = {
        "[Livedata]\n",
        "BarCount=250\n",
        std::string("MaxBars=5\0\n", 11),  // line 3: a NUL byte
        "MaxDays=30\n",
        "[options]\n",
        "TimerVisible=0\n",
        "UseSnap=0 caf\xE9\n",                // line 7: not UTF-8
        "AutoDeleteOutOfRangeLines=" + std::string(platform::kMaxProfileLineBytes, '0') + "\n",  // line 8
        "ShowIndicatorValues=0\n",
        "[Alerts]\n",
        "popUp=0\n",
    };
    auto join = [](const std::vector<std::string>& l) {
        std::string s;
        for (const auto& x : l) s += x;
        return s;
    };
    Write(join(lines));
    // The log is told afresh of lines earlier tests may have shown it.
    platform::SetProfileWarningHandler(platform::SetProfileWarningHandler(nullptr));
    TRecordingLog log;
    GlobalOptions() = TGlobalOptions{};
    GlobalOptions().MaxBars = 0;  // away from the defaults the damaged lines should give
    GlobalOptions().UseSnap = false;
    GlobalOptions().AutoDeleteOutOfRangeLines = false;
    ReadGlobalOptions();
    ReadGlobalOptions();

    const TGlobalOptions& o = GlobalOptions();
    struct Case { const char* key; int got; int want; };
    const Case cases[] = {
        {"BarCount", o.BarCount, 250},
        {"MaxBars (damaged)", o.MaxBars, 100},
        {"MaxDays", o.MaxDays, 30},
        {"TimerVisible", o.TimerVisible, 0},
        {"UseSnap (damaged)", o.UseSnap, 1},
        {"AutoDeleteOutOfRangeLines (damaged)", o.AutoDeleteOutOfRangeLines, 1},
        {"ShowIndicatorValues", o.ShowIndicatorValues, 0},
        {"popUp", o.AlertPopUp, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.key;

    // One warning, naming the file, how many lines are skipped and which, however often it is read.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogWarning);
    EXPECT_NE(log.lines[0].second.find("\"" + (root_ / "Qv.Ini").string() + "\": 3 lines cannot be read"),
              std::string::npos)
        << log.lines[0].second;
    for (int line : {3, 7, 8})
        EXPECT_NE(log.lines[0].second.find("line " + std::to_string(line) + ":"), std::string::npos)
            << log.lines[0].second;

    // A setting written lands, and every other line stays as it was.
    SetTimerVisible(true);
    std::vector<std::string> want = lines;
    // Index 5 is the sixth line. The comparison covers all bytes, so the NUL, the non-UTF-8 byte
    // and the overlong line must come through the rewrite unchanged.
    want[5] = "TimerVisible=1\n";
    EXPECT_EQ(Read(), join(want));
    EXPECT_TRUE(ReadMainIniBool("Options", "TimerVisible", false));
}

TEST_F(IniAccess, TheDefaultMainIniReadsBackAsTheDefaults) {
    Write(DefaultMainIniText());
    // Moved off the defaults, so that matching values afterwards have to come from the read.
    GlobalOptions().BarCount = 1;
    GlobalOptions().UseSnap = false;
    GlobalOptions().AlertPopUp = false;
    ReadGlobalOptions();
    const TGlobalOptions d;
    const TGlobalOptions& o = GlobalOptions();
    EXPECT_EQ(o.BarCount, d.BarCount);
    EXPECT_EQ(o.UseSnap, d.UseSnap);
    EXPECT_EQ(o.AlertPopUp, d.AlertPopUp);
    EXPECT_EQ(o.CPUSharing, d.CPUSharing);
    EXPECT_TRUE(ReadMainIniBool("log", "stayOnTop", false));
}

}  // namespace
