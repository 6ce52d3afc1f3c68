// Charts loaded from their records through the market-data library, from a
// CSI folder written byte by byte.
#include "common/item_name.h"
#include "core/chart.h"

#include "core/open_chart_dialog.h"
#include "core/prompt.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "core/tests/recording_log.h"
#include "libs/datafile/tests/fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ChartLoad : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("qv_chart_" + std::to_string(std::random_device{}()));
        db_ = base_ / "db";
        data_ = base_ / "data";
        CreateInstallationTables(db_);
        bars_ = Weekdays(Day(2005, 1, 3), 1000, 100, 0.25f);
        std::vector<TBar> other = Weekdays(Day(2005, 1, 3), 1000, 50, 0.25f);
        other.erase(other.begin() + 10);   // a day the second file lacks
        csi::WriteFolder(data_, {{"FIRST CO", "FRST", bars_},
                                 {"SECOND CO", "SCND", other},
                                 {"EMPTY CO", "EMTY", {}},
                                 {"LATER CO", "LATR", Weekdays(Day(2012, 1, 2), 30, 50)}});
        csi::Write(data_ / "f003.dta", csi::Bytes{});   // no header at all
        stock_ = AddChart("First", "CSI", data_.string(), "FIRST CO");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    int32_t AddChart(const std::string& name, const std::string& vendor, const std::string& dir,
                     const std::string& file) {
        TChartRec rec;
        rec.SetName(name);
        rec.Type = 'D';
        rec.Vendor = vendor;
        rec.Dir = dir;
        rec.File = file;
        rec.Insert(db_);
        return rec.GetKey();
    }
    std::unique_ptr<TChart> Open(int32_t chart_no, const TBarListSettings& s, bool& loaded) {
        return TChart::CreateFromRecord(chart_no, s, loaded, db_);
    }
    static TBarListSettings Settings(uint8_t mode, int32_t n, double start = 0, char target = 0) {
        TBarListSettings s;
        s.LoadMode = mode;
        s.BarCount = n;
        s.StartDate = start;
        s.TargetLetter = target;
        return s;
    }

    fs::path base_, db_, data_;
    std::vector<TBar> bars_;
    int32_t stock_ = 0;
};

}  // namespace

TEST_F(ChartLoad, EachLoadModeOnAThousandBars) {
    struct Case { uint8_t mode; int32_t n; int start_bar; int first; int count; };
    const Case cases[] = {
        {0, 100, 0, 1, 100},     {1, 100, 0, 901, 100},    {2, 100, 500, 901, 100},
        {2, 100, 950, 950, 51},  {0, 5000, 0, 1, 1000},    {1, 5000, 0, 1, 1000},
    };
    for (const auto& c : cases) {
        bool loaded = false;
        const double start = c.start_bar ? bars_[c.start_bar - 1].Date : 0;
        auto chart = Open(stock_, Settings(c.mode, c.n, start), loaded);
        ASSERT_TRUE(loaded) << chart->LoadErrorText();
        ASSERT_EQ(chart->LastBarIndex(), c.count) << "mode " << int(c.mode);
        EXPECT_EQ(chart->TotalBarCount(), c.count + std::min(c.count, kMaxFutureBars));
        const TBar& first = chart->GetBar(1);
        EXPECT_DOUBLE_EQ(first.Date, bars_[c.first - 1].Date) << "mode " << int(c.mode);
        EXPECT_FLOAT_EQ(first.Close, bars_[c.first - 1].Close);
        EXPECT_DOUBLE_EQ(chart->GetLastBar().Date, bars_[c.first + c.count - 2].Date);
        EXPECT_DOUBLE_EQ(chart->GetFirstBarDate(), first.Date);
        EXPECT_EQ(chart->GetName(), "First");
        EXPECT_TRUE(chart->MatchesRequest("FIR"));
        EXPECT_FALSE(chart->MatchesRequest("fir")) << "the request itself is not upper-cased";
        EXPECT_EQ(chart->GetPriceType(), 2);
        EXPECT_EQ(chart->GetIntervalCode(), 'D');
        EXPECT_TRUE(chart->LoadErrorText().empty());
    }
}

TEST_F(ChartLoad, ReloadsAndConvertsToWeekly) {
    bool loaded = false;
    auto chart = Open(stock_, Settings(1, 50, 0, 'W'), loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(chart->GetIntervalCode(), 'W');
    EXPECT_EQ(chart->LastBarIndex(), 10);          // 50 weekdays from a Monday... to a Friday
    EXPECT_TRUE(IsFridayBar(chart->GetLastBar()));
    EXPECT_TRUE(chart->ReloadBarCount(20));
    EXPECT_EQ(chart->LastBarIndex(), 4);
    EXPECT_DOUBLE_EQ(chart->GetBar(1).Date, Day(2005, 1, 7));
    EXPECT_TRUE(chart->ReloadBars());
    EXPECT_EQ(chart->LastBarIndex(), 10);
}

TEST_F(ChartLoad, AReloadThatFailsKeepsTheBars) {
    struct Case { const char* name; std::function<void(const fs::path&)> damage; };
    const Case cases[] = {
        {"file removed", [](const fs::path& f) { fs::remove(f); }},
        {"cut to nothing", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"cut to its header", [](const fs::path& f) { fs::resize_file(f, 32); }},
        {"cut inside the header", [](const fs::path& f) { fs::resize_file(f, 7); }},
    };
    const fs::path file = data_ / "f001.dta";
    const std::string intact = FileBytes(file);
    for (const Case& c : cases) {
        bool loaded = false;
        auto chart = Open(stock_, Settings(1, 300), loaded);
        ASSERT_TRUE(loaded) << c.name;
        const float high = chart->GetHighestHigh(), low = chart->GetLowestLow();
        c.damage(file);
        EXPECT_FALSE(chart->ReloadBars()) << c.name;
        EXPECT_FALSE(chart->ReloadBarCount(100)) << c.name;
        EXPECT_FALSE(chart->BarList()->LoadError().empty()) << c.name;
        ASSERT_EQ(chart->LastBarIndex(), 300) << c.name;
        EXPECT_EQ(chart->TotalBarCount(), 600) << c.name;
        EXPECT_DOUBLE_EQ(chart->GetBar(1).Date, bars_[700].Date) << c.name;
        EXPECT_DOUBLE_EQ(chart->GetLastBar().Date, bars_.back().Date) << c.name;
        EXPECT_FLOAT_EQ(chart->GetHighestHigh(), high) << c.name;
        EXPECT_FLOAT_EQ(chart->GetLowestLow(), low) << c.name;
        EXPECT_EQ(chart->GetIntervalCode(), 'D') << c.name;

        // The file back in place: the next reload reads it and the error is gone.
        csi::Write(file, csi::Bytes{std::vector<uint8_t>(intact.begin(), intact.end())});
        EXPECT_TRUE(chart->ReloadBarCount(100)) << c.name;
        EXPECT_EQ(chart->LastBarIndex(), 100) << c.name;
        EXPECT_TRUE(chart->BarList()->LoadError().empty()) << c.name;
    }
}

TEST_F(ChartLoad, SpreadOfTwoFiles) {
    TBarListSettings s = Settings(0, 20);
    s.Spread = true;
    s.SpreadVendor = "CSI";
    s.SpreadFolder = data_.string();
    s.SpreadFile = "SECOND CO";
    s.SpreadOperator = '-';
    bool loaded = false;
    auto chart = Open(stock_, s, loaded);
    ASSERT_TRUE(loaded) << chart->LoadErrorText();
    ASSERT_EQ(chart->LastBarIndex(), 19);         // the day the second file lacks is dropped
    for (int i = 1; i <= 19; ++i) EXPECT_FLOAT_EQ(chart->GetClose(i), 50) << "bar " << i;
    EXPECT_DOUBLE_EQ(chart->GetBar(11).Date, bars_[11].Date);
    EXPECT_EQ(chart->GetBar(11).Volume, 0);

    // Two files with no date in common make no chart.
    s.SpreadFile = "LATER CO";
    chart = Open(stock_, s, loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(chart->BarList(), nullptr);
    EXPECT_EQ(chart->LoadErrorText(), "The two charts of the spread have no date in common");

    // A stored ratio whose factor divides every price by 0, or a factor out of
    // the dialog's range, makes no chart and says which factor.
    s.SpreadFile = "SECOND CO";
    s.SpreadOperator = '/';
    s.ResultFactor = 2;
    s.SecondFactor = 0;
    chart = Open(stock_, s, loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(chart->BarList(), nullptr);
    EXPECT_EQ(chart->LoadErrorText(), "\"Factor 3\" is 0: the ratio would divide every price by 0.");
    s.SecondFactor = 1;
    s.FirstFactor = -1;
    chart = Open(stock_, s, loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(chart->LoadErrorText(), "\"Factor 2\" is -1.000: a factor runs from 0.000 to 999999.999.");
    s.FirstFactor = 1;
    chart = Open(stock_, s, loaded);
    EXPECT_TRUE(loaded) << chart->LoadErrorText();
}

TEST_F(ChartLoad, BadRecordsLeaveTheChartClosedAndTheTablesAlone) {
    const int32_t unknown = AddChart("Unknown", "NOPE", data_.string(), "FIRST CO");
    const int32_t no_folder = AddChart("Gone", "CSI", (base_ / "missing").string(), "FIRST CO");
    const int32_t empty = AddChart("Empty", "CSI", data_.string(), "EMPTY CO");
    const int32_t no_item = AddChart("Nothing", "CSI", data_.string(), "NO SUCH CO");
    const std::string before = FileBytes(db_ / "Charts.cds");
    // A file the reader opened and found wanting is named with what is wrong with it.
    const std::string short_file = (data_ / "f003.dta").string() + ": the file ends before a header or record it must hold";
    struct Case { int32_t chart; std::string text; };
    const Case cases[] = {
        {unknown, "Object Not Created"},
        {no_folder, "Can't access data file"},
        {empty, short_file},
        {no_item, "File Not Found"},
    };
    for (const auto& c : cases) {
        bool loaded = true;
        auto chart = Open(c.chart, Settings(1, 100), loaded);
        EXPECT_FALSE(loaded) << c.text;
        EXPECT_EQ(chart->LoadErrorText(), c.text);
        EXPECT_EQ(chart->BarList(), nullptr);
        EXPECT_EQ(chart->LastBarIndex(), 0);
        ASSERT_NE(chart->ChartRecord(), nullptr);
        EXPECT_EQ(chart->GetIntervalCode(), 'D') << "the record's letter without a bar list";
    }
    EXPECT_EQ(FileBytes(db_ / "Charts.cds"), before);
}

// Bars no market could have traded stay as read; the log says once which
// file holds them and which bar is the first. Random bytes are no bars: the
// file is damaged where its first record that is no bar lies; damage before
// any bar is why the chart does not open, and is its load error instead.
TEST_F(ChartLoad, ImpossibleBarsAreKeptAndNamedOnceInTheLog) {
    std::vector<TBar> later = Weekdays(Day(2012, 1, 2), 30, 50);
    std::swap(later[2].High, later[2].Low);
    csi::Write(data_ / "f004.dta", csi::DataFile(later));
    std::mt19937 random(81);
    csi::Bytes noise;
    for (int i = 0; i < 64 * 32; ++i) noise.u8(random());
    csi::Write(data_ / "f002.dta", noise);
    struct Case { const char* item; const char* told; bool damaged; };
    const Case cases[] = {
        {"FIRST CO", nullptr, false},
        {"LATER CO", "f004.dta: the file holds impossible bars; the first is bar 3 of 04-Jan-2012: "
                     "open 52, high 51, low 54, close 53 (high below low)", false},
        {"SECOND CO", "f002.dta: the file is damaged at record ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const int32_t chart_no = AddChart(c.item, "CSI", data_.string(), c.item);
        TRecordingLog log;
        bool opened = true;
        for (int load = 0; load < 2; ++load) {
            bool loaded = false;
            auto chart = Open(chart_no, Settings(0, 0), loaded);
            if (c.damaged && !loaded) {
                opened = false;
                EXPECT_EQ(chart->LoadErrorText().find((data_ / c.told).string()), 0u) << chart->LoadErrorText();
            }
            if (c.damaged) continue;  // the bars before the damage, if any
            ASSERT_TRUE(loaded);
            EXPECT_GT(chart->LastBarIndex(), 0);
            if (std::string(c.item) == "LATER CO") {
                EXPECT_EQ(chart->LastBarIndex(), 30);
                EXPECT_EQ(chart->BarList()->BarAt(3)->High, 51.0f);
            }
        }
        if (!c.told || !opened) {
            EXPECT_TRUE(log.lines.empty());
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u) << "said once over two loads";
        EXPECT_EQ(log.lines[0].first, kLogWarning);
        EXPECT_EQ(log.lines[0].second.find((data_ / c.told).string()), 0u) << log.lines[0].second;
    }
}

// A text price file written with decimal commas and parted by semicolons
// reads its prices; a price that is no number loads as 0, and the log names
// the file and the line once.
TEST_F(ChartLoad, AnUnreadablePriceInATextFileIsNamedOnceWithItsLine) {
    const fs::path folder = base_ / "ascii";
    fs::create_directories(folder);
    std::ofstream(folder / "txtinfo.inf", std::ios::binary)
        << "delimit  = ;\r\nskip     = 1\r\ndt       = 1\r\nti       = 0\r\nop       = 2\r\n"
           "hi       = 3\r\nlo       = 4\r\ncl       = 5\r\nvol      = 0\r\noi       = 0\r\n"
           "dtformat = DD_MM_CCYY\r\ntiformat = N_A\r\next      = csv\r\ncf       = 2\r\n";
    std::ofstream(folder / "EURO.csv", std::ios::binary) << "Datum;Erster;Hoch;Tief;Schluss\r\n"
                                                            "03.01.2005;12,50;12,80;12,10;12,60\r\n"
                                                            "04.01.2005;12,60;13,00;12,50;1.290,00\r\n"
                                                            "05.01.2005;12,90;13,10;12,70;13,00\r\n";
    const int32_t chart_no = AddChart("Euro", "TXT", folder.string(), "EURO");
    TRecordingLog log;
    for (int load = 0; load < 2; ++load) {
        bool loaded = false;
        auto chart = Open(chart_no, Settings(0, 0), loaded);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(chart->LastBarIndex(), 3);
        EXPECT_FLOAT_EQ(chart->BarList()->BarAt(1)->Close, 12.6f);
        EXPECT_FLOAT_EQ(chart->BarList()->BarAt(3)->Low, 12.7f);
        EXPECT_FLOAT_EQ(chart->BarList()->BarAt(2)->Close, 0.0f);
    }
    std::vector<std::string> unreadable;
    for (const auto& [level, text] : log.lines)
        if (text.find("no number") != std::string::npos) unreadable.push_back(text);
    ASSERT_EQ(unreadable.size(), 1u) << "said once over two loads";
    EXPECT_EQ(unreadable[0], (folder / "EURO.csv").string() + ": line 3 holds a price that is no number; it is shown as 0");
}

// A price-database folder a program died holding, its security file marking
// a security there as deleted: the open keeps the security and mends the
// file, the chart loads, and the log tells what was mended in which file,
// once: the next load finds the folder whole.
TEST_F(ChartLoad, AFolderMendedAsItOpensIsToldInTheLog) {
    const fs::path folder = base_ / "kx";
    const kxtest::CompositeFolder layout;
    layout.Write(folder);
    kxtest::DieHoldingFolder(folder);
    ASSERT_TRUE(kxtest::MarkSlotDeleted(folder, 1));
    const int32_t chart_no = AddChart("Falcon", "KXDB", folder.string(), "FALC D");
    TRecordingLog log;
    for (int load = 0; load < 2; ++load) {
        bool loaded = false;
        auto chart = Open(chart_no, Settings(0, 0), loaded);
        ASSERT_TRUE(loaded) << chart->LoadErrorText();
        EXPECT_EQ(chart->LastBarIndex(), static_cast<int>(layout.first_closes.size()));
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogWarning);
    EXPECT_EQ(log.lines[0].second.find((folder / "~KXDB.SEC").string() + ": slot 1 (FALC D)"), 0u)
        << log.lines[0].second;
    EXPECT_NE(log.lines[0].second.find("kept"), std::string::npos) << log.lines[0].second;
}

// A composite whose components share no date has no bars. The chart of it
// is told as the user reads the composite, its symbols around its
// operator, never by the mark of its item name.
TEST_F(ChartLoad, ACompositeWithoutBarsIsToldByItsShownName) {
    const fs::path folder = base_ / "kx";
    kxtest::CompositeFolder layout;
    layout.second_closes = {{20040105, 8}, {20040106, 4}};
    layout.Write(folder);
    const int32_t chart_no =
        AddChart("Falcon over Harbor D", "KXDB", folder.string(), CompositeItemName("FALC", "HRBR", '/', "D"));
    bool loaded = true;
    auto chart = Open(chart_no, Settings(0, 0), loaded);
    EXPECT_FALSE(loaded);
    const std::string text = chart->LoadErrorText();
    EXPECT_EQ(text, "The data file holds no bars: " + folder.string() + "/FALC/HRBR D");
    EXPECT_EQ(text.find('\xDB'), std::string::npos) << text;
}

// A price-database folder whose security file is damaged while a second
// program holds it (so that nobody mends it): the first security names
// itself as the next one. The chart of another security loads, and the log
// tells the damage once, naming the security file and the slot. A chart of
// a security the folder lacks is told by the folder and its name, not as a
// file the folder would hold.
TEST_F(ChartLoad, AChartOfAFolderDamagedWhileHeldLoadsAndTellsTheDamage) {
    const fs::path folder = base_ / "kx";
    const kxtest::CompositeFolder layout;
    layout.Write(folder);
    kxtest::THolder holder(folder);
    ASSERT_TRUE(holder.Held());
    const std::string sec = (folder / "~KXDB.SEC").string();
    {
        SCOPED_TRACE("whole");
        const int32_t chart_no = AddChart("Missing", "KXDB", folder.string(), "ZZZ D");
        bool loaded = true;
        auto chart = Open(chart_no, Settings(0, 0), loaded);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(chart->LoadErrorText(), folder.string() + ": no security of the folder is named \"ZZZ D\"");
    }
    ASSERT_TRUE(kxtest::PutSecField(folder, 1, 166, 1));
    const int32_t chart_no = AddChart("Harbor", "KXDB", folder.string(), "HRBR D");
    TRecordingLog log;
    bool loaded = false;
    auto chart = Open(chart_no, Settings(0, 0), loaded);
    ASSERT_TRUE(loaded) << chart->LoadErrorText();
    EXPECT_EQ(chart->LastBarIndex(), static_cast<int>(layout.second_closes.size()));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogWarning);
    EXPECT_EQ(log.lines[0].second.find(sec + ": slot 1 names slot 1 as the next one"), 0u) << log.lines[0].second;
}

// A price-database folder the data-file library refuses for damage it
// describes at length: the chart's load error is the library's whole text,
// past 100 characters, after the damaged file's path.
TEST_F(ChartLoad, ARefusedFolderIsToldInTheLibrarysWholeText) {
    const fs::path folder = base_ / "kx";
    kxtest::WriteNewerFormatFolder(folder);
    const int32_t chart_no = AddChart("Acme", "KXDB", folder.string(), "AAA D");
    bool loaded = true;
    auto chart = Open(chart_no, Settings(0, 0), loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(chart->LoadErrorText(), (folder / "EMASTER").string() + ": " + kxtest::kNewerFormatEntry);
}

TEST_F(ChartLoad, AMissingRecordOffersAnotherChart) {
    struct TPick : TOpenChartDialog {
        int result;
        int32_t chart;
        TPick(int r, int32_t c) : result(r), chart(c) {}
        int ShowModal() override { return result; }
        int32_t GetChartNo() override { return chart; }
    };
    const std::string before = FileBytes(db_ / "Charts.cds");
    {
        TScriptedPrompt prompt;
        prompt.Answer(kMrNo);
        bool loaded = true;
        auto chart = Open(999, Settings(1, 10), loaded);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(chart->ChartRecord(), nullptr);
        EXPECT_EQ(chart->BarList(), nullptr);
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text,
                  "Could not find specified chart in your current Portfolio database.\n Do you want to select a "
                  "chart from your current portfolios?");
    }
    {
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        SetOpenChartDialogMaker([this] { return std::make_unique<TPick>(kMrOk, stock_); });
        bool loaded = false;
        auto chart = Open(999, Settings(1, 10), loaded);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(chart->ChartNumber(), stock_);
        EXPECT_EQ(chart->LastBarIndex(), 10);
    }
    {
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        SetOpenChartDialogMaker([] { return std::make_unique<TPick>(kMrCancel, 1); });
        bool loaded = true;
        auto chart = Open(999, Settings(1, 10), loaded);
        EXPECT_FALSE(loaded);
    }
    SetOpenChartDialogMaker(nullptr);
    EXPECT_EQ(FileBytes(db_ / "Charts.cds"), before);
}
