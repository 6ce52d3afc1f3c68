// Automatic update: a file chart picks up bars appended to its data file, and
// waits while another program has the file open for writing.
#include "chart/auto_update.h"

#include "core/chart.h"
#include "core/log.h"
#include "core/table_schema.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "chart/tests/writer_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fixtures::Day;
using fixtures::Weekdays;

namespace {

class TLines : public TLog {
public:
    std::vector<std::string> errors;
    void AddLine(int level, std::string_view text, bool) override {
        if (level == kLogError) errors.emplace_back(text);
    }
};

class AutoUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("qv_autoupdate_" + std::to_string(std::random_device{}()));
        fs::create_directories(base_);
        previous_ = SetLog(&lines_);
    }
    void TearDown() override {
        SetLog(previous_);
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    void Append(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::app) << text;
    }
    // The chart "Acme" over a CSI folder holding the bars; nullptr when it does not load.
    std::unique_ptr<TChart> OpenAcme(const std::vector<TBar>& bars) {
        csi::WriteFolder(base_ / "data", {{"ACME", "ACME", bars}});
        return OpenChart("Acme", "CSI", base_ / "data", "ACME");
    }
    // A daily chart of the vendor's item in the folder, its last bars as a
    // chart window asks for them; nullptr when it does not load.
    std::unique_ptr<TChart> OpenChart(const char* name, const char* vendor, const fs::path& data, const char* file) {
        const fs::path db = base_ / "db";
        CreateInstallationTables(db);
        TChartRec rec;
        rec.SetName(name);
        rec.Type = 'D';
        rec.Vendor = vendor;
        rec.Dir = data.string();
        rec.File = file;
        rec.Insert(db);
        TBarListSettings settings;
        settings.LoadMode = 1;
        settings.BarCount = 15700;
        bool loaded = false;
        auto chart = TChart::CreateFromRecord(rec.GetKey(), settings, loaded, db);
        if (!loaded) return nullptr;
        return chart;
    }
    fs::path base_;
    TLines lines_;
    TLog* previous_ = nullptr;
};

}  // namespace

TEST_F(AutoUpdate, PicksUpBarsAppendedToTheDataFile) {
    const fs::path data = base_ / "data";
    const std::vector<TBar> all = Weekdays(Day(2020, 1, 6), 25);
    auto chart = OpenAcme({all.begin(), all.begin() + 20});
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->LastBarIndex(), 20);

    csi::WriteFolder(data, {{"ACME", "ACME", all}});   // the vendor's program added five days
    TAutoUpdate update;
    bool reloaded = false;
    EXPECT_EQ(update.UpdateChart(*chart, reloaded), TAutoUpdate::TStep::kReload);
    EXPECT_TRUE(reloaded);
    ASSERT_EQ(chart->LastBarIndex(), 25);
    EXPECT_DOUBLE_EQ(chart->GetLastBar().Date, all.back().Date);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Close, all.back().Close);
}

// A growing price file whose writer stopped in the middle of a line: the
// line is no bar (a bar from 11 to 111 would be one no market traded, and
// could set off an alert); the update leaves it until it has its end, and
// then takes it.
TEST_F(AutoUpdate, AHalfWrittenLastLineWaitsForItsEnd) {
    const fs::path data = base_ / "q";
    fs::create_directories(data);
    const fs::path file = data / "ES.csv";
    Append(file, "ES,D\nDate,Time,Open,High,Low,Close,Vol\n"
                 "01/06/2020,,100,110,90,105,1\n01/07/2020,,105,112,101,110.5,1\n");
    auto chart = OpenChart("Minis", "QLK", data, "ES");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->LastBarIndex(), 2);

    TAutoUpdate update;
    bool reloaded = false;
    // No program holds the file: each update reads it, grown or not.
    auto settle = [&] { return update.UpdateChart(*chart, reloaded) == TAutoUpdate::TStep::kReload; };
    for (const char* part : {"01/08/2020,,110,111,1", "09,11", "0.25,1"}) {
        Append(file, part);
        ASSERT_TRUE(settle()) << part;
        EXPECT_TRUE(reloaded) << part;
        EXPECT_EQ(chart->LastBarIndex(), 2) << "the line without its end is left: " << part;
        EXPECT_FLOAT_EQ(chart->GetLastBar().Close, 110.5f) << part;
    }
    Append(file, "\n");
    ASSERT_TRUE(settle());
    ASSERT_EQ(chart->LastBarIndex(), 3);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Low, 109.0f);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Close, 110.25f);
    EXPECT_TRUE(lines_.errors.empty()) << lines_.errors.front();
}

// A price file whose writer is done with it, though it gave its last line no
// line end: the chart shows that bar when it opens, and keeps it at every
// update while the file stays as it was. A line added whole by its columns
// is a bar at the first update that sees it.
TEST_F(AutoUpdate, AWholeLastLineWithoutItsEndStaysAtEveryUpdate) {
    const fs::path data = base_ / "q";
    fs::create_directories(data);
    // The vendor's file: a heading, then date, time, open, high, low, close,
    // volume; its layout has an open interest column the lines leave out.
    const fs::path file = data / "ES.csv";
    Append(file, "ES,D\r\nDate,Time,Open,High,Low,Close,Vol\r\n"
                 "01/06/2020,,100,110,90,105,1\r\n01/07/2020,,105,112,101,110.5,1\r\n01/08/2020,,110,111,109,110.25,1");
    auto chart = OpenChart("Minis", "QLK", data, "ES");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->LastBarIndex(), 3);

    TAutoUpdate update;
    for (int tick = 0; tick < 3; ++tick) {
        bool reloaded = false;
        ASSERT_EQ(update.UpdateChart(*chart, reloaded), TAutoUpdate::TStep::kReload) << "tick " << tick;
        EXPECT_TRUE(reloaded) << "tick " << tick;
        ASSERT_EQ(chart->LastBarIndex(), 3) << "tick " << tick;
        EXPECT_FLOAT_EQ(chart->GetLastBar().Close, 110.25f) << "tick " << tick;
    }

    // Comma-separated daily lines of date, open, high, low, close, volume and
    // open interest: a line with all seven is whole.
    const fs::path other = base_ / "csf";
    fs::create_directories(other);
    const fs::path cl = other / "CL.CSF";
    Append(cl, "200106,60,62,59,61,10,5\r\n200107,61,63,60,62,10,5\r\n");
    auto crude = OpenChart("Crude", "CSF", other, "CL.CSF");
    ASSERT_NE(crude, nullptr);
    ASSERT_EQ(crude->LastBarIndex(), 2);
    TAutoUpdate crude_update;
    Append(cl, "200108,62,64,61,63.5,10,5");
    bool reloaded = false;
    EXPECT_EQ(crude_update.UpdateChart(*crude, reloaded), TAutoUpdate::TStep::kReload);
    EXPECT_TRUE(reloaded);
    ASSERT_EQ(crude->LastBarIndex(), 3);
    EXPECT_FLOAT_EQ(crude->GetLastBar().Close, 63.5f);
    EXPECT_TRUE(lines_.errors.empty()) << lines_.errors.front();
}

// A conversion factor under which no price can be shown: a chart that is
// open when its factor turns so keeps its bars and is told once for the run
// of updates, naming the data file and the factor; opened afresh, the chart
// does not open as a flat line of zeros, and says why.
TEST_F(AutoUpdate, AFactorUnderWhichNoPriceShowsIsToldOnceNamingTheFile) {
    const fs::path data = base_ / "data";
    const std::vector<TBar> all = Weekdays(Day(2020, 1, 6), 20);
    auto chart = OpenAcme(all);
    ASSERT_NE(chart, nullptr);
    // The factor is the master record's two characters at offset 29.
    {
        std::fstream master(data / "qmaster", std::ios::in | std::ios::out | std::ios::binary);
        master.seekp(29);
        master.write("23", 2);
    }
    TAutoUpdate update;
    for (int tick = 0; tick < 3; ++tick) {
        bool reloaded = true;
        EXPECT_EQ(update.UpdateChart(*chart, reloaded), TAutoUpdate::TStep::kReload);
        EXPECT_FALSE(reloaded) << "tick " << tick;
        ASSERT_EQ(chart->LastBarIndex(), 20) << "tick " << tick;
        EXPECT_FLOAT_EQ(chart->GetLastBar().Close, all.back().Close) << "tick " << tick;
    }
    const std::string told = (data / "f001.dta").string() + ": the conversion factor 23 ";
    ASSERT_EQ(lines_.errors.size(), 1u);
    EXPECT_NE(lines_.errors[0].find(told), std::string::npos) << lines_.errors[0];

    TChartRec rec;
    rec.SetName("Acme again");
    rec.Type = 'D';
    rec.Vendor = "CSI";
    rec.Dir = data.string();
    rec.File = "ACME";
    rec.Insert(base_ / "db");
    TBarListSettings settings;
    settings.LoadMode = 1;
    settings.BarCount = 100;
    bool loaded = true;
    auto again = TChart::CreateFromRecord(rec.GetKey(), settings, loaded, base_ / "db");
    EXPECT_FALSE(loaded);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->LastBarIndex(), 0);
    EXPECT_EQ(again->LoadErrorText().rfind(told, 0), 0u) << again->LoadErrorText();
}

// The file is in use only while another program has it open for writing:
// not while it grows between two looks, nor while a reader holds it. Where
// no lease can be taken, a writer is known by its lock; the lock test alone
// is tried here, since this process may take a lease on any file.
TEST_F(AutoUpdate, AFileIsInUseOnlyWhileAnotherProgramHasItOpenForWriting) {
    const fs::path file = base_ / "acme.txt";
    Append(file, "01/02/2020,1,2,0.5,1.5\n");
    TAutoUpdate update;
    EXPECT_EQ(update.Check(file), TAutoUpdate::TStep::kReload);
    Append(file, "01/03/2020,1,2,0.5,1.5\n");
    EXPECT_FALSE(FileInUseByWriter(file));
    EXPECT_EQ(update.Check(file), TAutoUpdate::TStep::kReload) << "grown since the last look, and closed";

    using H = TWriterProcess::THold;
    struct Case {
        const char* name;
        H hold;
        bool in_use, locked;
    };
    const Case cases[] = {
        {"open for reading", H::kRead, false, false},
        {"open for appending", H::kWrite, true, false},
        {"open for writing with a range lock", H::kWriteRangeLocked, true, true},
        {"open for reading with a whole-file lock", H::kReadFileLocked, false, true},
    };
    for (const Case& c : cases) {
        TWriterProcess other;
        ASSERT_TRUE(other.Hold(file.string(), c.hold)) << c.name;
        EXPECT_EQ(FileInUseByWriter(file), c.in_use) << c.name;
        EXPECT_EQ(FileLockedByWriter(file), c.locked) << c.name;
        EXPECT_EQ(update.Check(file), c.in_use ? TAutoUpdate::TStep::kRetry : TAutoUpdate::TStep::kReload) << c.name;
        other.Stop();
        EXPECT_FALSE(FileInUseByWriter(file)) << c.name << ", once the other program has ended";
        EXPECT_FALSE(FileLockedByWriter(file)) << c.name << ", once the other program has ended";
        EXPECT_EQ(update.Check(file), TAutoUpdate::TStep::kReload) << c.name;
        EXPECT_EQ(update.RetryCount, 0) << c.name;
    }
    EXPECT_TRUE(FileInUseByWriter(base_ / "gone.txt")) << "a file that cannot be opened fails the test";
    EXPECT_TRUE(lines_.errors.empty()) << lines_.errors.front();
}

// The system tells the holder of a lease when a writer opens the file, by a
// signal that would end the program by default; a writer opening the file
// again and again while the update tests it must cost nothing.
TEST_F(AutoUpdate, AWriterOpeningTheFileWhileItIsTestedCostsNothing) {
    const fs::path file = base_ / "busy.txt";
    Append(file, "x\n");
    TWriterProcess writer;
    writer.Append(file.string(), std::vector<std::string>(100000, ""), {});
    int tests = 0, in_use = 0;
    for (; tests < 20000 && writer.Running(); ++tests)
        if (FileInUseByWriter(file)) ++in_use;
    EXPECT_GT(tests, 0);
    EXPECT_GT(in_use, 0) << "some tests found the writer at work";
}

TEST_F(AutoUpdate, GivesUpWithOneErrorAfterFiveRetries) {
    const fs::path missing = base_ / "gone.txt";
    TAutoUpdate update;
    std::vector<TAutoUpdate::TStep> steps;
    for (int i = 0; i < 7; ++i) steps.push_back(update.Check(missing));
    using S = TAutoUpdate::TStep;
    EXPECT_EQ(steps, (std::vector<S>{S::kRetry, S::kRetry, S::kRetry, S::kRetry, S::kRetry, S::kGiveUp, S::kRetry}));
    EXPECT_EQ(lines_.errors, std::vector<std::string>{"Cannot update. File is in use by another application."});
}

TEST_F(AutoUpdate, FileWatchedByVendor) {
    fs::create_directories(base_ / "q");
    std::ofstream(base_ / "q" / "ES.csv") << "x";
    std::ofstream(base_ / "q" / "spx.txt") << "x";
    std::ofstream(base_ / "q" / "ACME.inf") << "x";
    struct Case { const char* vendor; const char* file; fs::path watched; };
    const Case cases[] = {
        {"qlk", "ES", base_ / "q" / "ES.csv"},
        {"TXT", "SPX.TXT", base_ / "q" / "spx.txt"},   // found without regard to case
        {"TXT", "Spx", base_ / "q" / "spx.txt"},       // the extension the layout adds
        {"CSI", "ACME", {}},                           // a database folder: no single file
        {"TXT", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileToWatch(c.vendor, (base_ / "q").string(), c.file), c.watched) << c.vendor << " " << c.file;
}

// A data file that stays unreadable costs one error line for the run of
// failed updates, not one a tick; the bars stay, and after a good reload the
// next failure is reported again.
TEST_F(AutoUpdate, AnUnreadableFileKeepsTheBarsAndIsReportedOnce) {
    const fs::path data = base_ / "data";
    const std::vector<TBar> all = Weekdays(Day(2020, 1, 6), 30);
    auto chart = OpenAcme(all);
    ASSERT_NE(chart, nullptr);

    TAutoUpdate update;
    bool reloaded = true;
    fs::remove(data / "f001.dta");
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(update.UpdateChart(*chart, reloaded), TAutoUpdate::TStep::kReload);
        EXPECT_FALSE(reloaded);
        EXPECT_EQ(chart->LastBarIndex(), 30) << "tick " << tick;
    }
    ASSERT_EQ(lines_.errors.size(), 1u);
    EXPECT_EQ(lines_.errors[0].rfind("Unable to reload \"Acme\": ", 0), 0u) << lines_.errors[0];

    csi::WriteFolder(data, {{"ACME", "ACME", all}});
    update.UpdateChart(*chart, reloaded);
    EXPECT_TRUE(reloaded);
    fs::resize_file(data / "f001.dta", 0);
    update.UpdateChart(*chart, reloaded);
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(chart->LastBarIndex(), 30);
    EXPECT_EQ(lines_.errors.size(), 2u);
}
