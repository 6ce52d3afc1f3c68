#include "core/bar_reader.h"

#include "core/bar_list.h"
#include "core/price_format.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/recording_log.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace fixtures;

namespace {

class BarReader : public ::testing::Test {
protected:
    void SetUp() override {
        bars_ = Weekdays(Day(2005, 1, 3), 1000);
        source_.files["F1000"] = FileOf(bars_);
    }
    int32_t Read(TBarList& list, const std::string& file, int32_t n, double start, uint8_t mode) {
        return ReadBarsIntoList(list, "/data", file, n, start, mode, "CSI");
    }
    std::vector<TBar> bars_;
    TMemorySource source_;
    TSourceScope scope_{&source_};
};

}  // namespace

TEST_F(BarReader, LoadModesTakeTheBarsAsked) {
    struct Case { uint8_t mode; int32_t n; int start_bar; int first; int count; };
    // start_bar: the file bar whose date is the start date (0: none).
    const Case cases[] = {
        {0, 100, 0, 1, 100},
        {1, 100, 0, 901, 100},
        {2, 100, 500, 901, 100},
        {2, 100, 950, 950, 51},
        {2, 100, 1000, 1000, 1},
        {0, 5000, 0, 1, 1000},
        {1, 5000, 0, 1, 1000},
        {7, 10, 0, 1, 10},
        // No count sets no limit where the loop starts at the file's start.
        {0, 0, 0, 1, 1000},
        {0, -5, 0, 1, 1000},
        {7, 0, 0, 1, 1000},
        {1, 0, 0, 0, 0},
        {2, 0, 500, 0, 0},
    };
    for (const auto& c : cases) {
        TBarList list;
        const double start = c.start_bar ? bars_[c.start_bar - 1].Date : 0;
        EXPECT_EQ(Read(list, "F1000", c.n, start, c.mode), c.count) << "mode " << int(c.mode) << " n " << c.n;
        ASSERT_EQ(list.EntryCount(), c.count);
        if (c.count == 0) continue;
        EXPECT_EQ(list.GetBar(1).Date, bars_[c.first - 1].Date) << "mode " << int(c.mode);
        EXPECT_EQ(list.GetBar(1).Close, bars_[c.first - 1].Close);
        EXPECT_EQ(list.GetBar(c.count).Number, c.count);
        EXPECT_EQ(list.GetBar(c.count).Date, bars_[c.first + c.count - 2].Date);
        EXPECT_EQ(list.IntervalLetter(), 'D');
        EXPECT_EQ(list.PriceType(), 2);
    }
    EXPECT_EQ(source_.opens, source_.closes);
}

TEST_F(BarReader, RoundsTimesScalesAndTranslatesCodes) {
    TMemoryFile f;
    TMarketBar m;
    m.Date = At(2009, 7, 6, 10, 14) + 45.0 / 86400;
    m.Open = 1.25f;
    m.High = 1.5f;
    m.Low = 1.0f;
    m.Close = 1.375f;
    m.Volume = 700;
    f.bars = {m};
    f.price_type = 15;
    f.periodicity = 'T';
    source_.files["SCALED"] = f;
    TBarList list;
    ASSERT_EQ(Read(list, "SCALED", 10, 0, 1), 1);
    EXPECT_NEAR(list.GetBar(1).Date, At(2009, 7, 6, 10, 15), 1e-9);
    EXPECT_FLOAT_EQ(list.GetBar(1).Open, 125);
    EXPECT_FLOAT_EQ(list.GetBar(1).Close, 137.5f);
    EXPECT_FLOAT_EQ(list.GetBar(1).Volume, 700) << "volume is not scaled";
    EXPECT_EQ(list.PriceType(), 3);
    EXPECT_EQ(list.IntervalLetter(), 'I');

    f.price_type = -10;
    f.periodicity = 'D';
    source_.files["T32"] = f;
    ASSERT_EQ(Read(list, "T32", 10, 0, 1), 1);
    EXPECT_EQ(list.PriceType(), 32);
}

TEST_F(BarReader, PassesTickOptionsAndFailures) {
    TBarList list;
    list.Settings().DaySession = true;
    list.Settings().BarsPerDay = true;
    list.Settings().Bars = 12;
    list.Settings().ExtendPercent = 0x1FF;
    EXPECT_EQ(Read(list, "missing", 10, 0, 1), -10);
    EXPECT_EQ(source_.last_info.Bars, 12);
    EXPECT_EQ(source_.last_info.DaySession, 1);
    EXPECT_EQ(source_.last_info.EveningSession, 0);
    EXPECT_EQ(source_.last_info.BarsPerDay, 1);
    EXPECT_EQ(source_.last_info.ExtendPercent, 0xFF);
    EXPECT_EQ(source_.closes, 1) << "a failed open is closed";

    // A file that ends before its announced count gives what it has.
    TMemoryFile short_file = FileOf(Weekdays(Day(2009, 1, 5), 5));
    short_file.announced = 50;
    source_.files["SHORT"] = short_file;
    EXPECT_EQ(Read(list, "SHORT", 100, 0, 0), 5);

    // A bar dated outside the calendar ends the bars: those before it are shown.
    TMemoryFile damaged = FileOf(Weekdays(Day(2009, 1, 5), 4));
    damaged.bars[1].Date = std::numeric_limits<double>::quiet_NaN();
    damaged.bars[2].Date = 1e300;
    source_.files["DAMAGED"] = damaged;
    ASSERT_EQ(Read(list, "DAMAGED", 100, 0, 0), 1);
    EXPECT_DOUBLE_EQ(list.GetBar(1).Date, Day(2009, 1, 5));

    TMemoryFile empty;
    source_.files["EMPTY"] = empty;
    TBarList untouched;
    EXPECT_EQ(Read(untouched, "EMPTY", 100, 0, 1), 0);
    EXPECT_EQ(untouched.EntryCount(), 0);

    // Texts longer than the library takes are refused, not cut.
    EXPECT_EQ(ReadBarsIntoList(list, "/data", std::string(61, 'F'), 10, 0, 1, "CSI"), -1);
    EXPECT_EQ(ReadBarsIntoList(list, "/data", "F1000", 10, 0, 1, std::string(17, 'C')), -1);
}

TEST(BarReaderLock, LocksOnlyFilesOthersWrite) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_lock_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Feed.CSV") << "x\n";
    TVendorFileLock lock;
    EXPECT_FALSE(LockVendorFile("CSI", dir.string(), "Feed", lock, 1));
    EXPECT_TRUE(LockVendorFile("qlk", dir.string(), "feed", lock, 1)) << "found without regard to case";
    EXPECT_GE(lock.Handle(), 0);
    TVendorFileLock missing;
    EXPECT_TRUE(LockVendorFile("QVI", dir.string(), "absent", missing, 1));
    EXPECT_LT(missing.Handle(), 0);
    std::filesystem::remove_all(dir);
}

TEST(BarReaderText, ResultCodeTexts) {
    struct Case { int32_t code; const char* text; };
    const Case cases[] = {
        {0, "Successful"},      {-1, "Invalid Param"},        {-2, "Can't access data file"},
        {-10, "File Not Found"}, {-12, "Object Not Created"}, {-21, "Truncated Match Found"},
        {-22, "Unknown"},       {5, "Unknown"},               {-257, "Invalid Param"},
        {-256, "Successful"},   {INT32_MIN, "Successful"},
    };
    for (const auto& c : cases) EXPECT_EQ(MarketErrorText(c.code), c.text) << c.code;
}

// A bar whose date is no date, or falls before the bar ahead of it, is damage:
// the bars before it are shown, none from it on, and the user is told the file
// and the place once.
TEST_F(BarReader, DamageEndsTheBarsAndIsTold) {
    struct Case {
        const char* name;
        int damaged;      // the bar (from 1) that is damaged
        double date;      // its date
        uint8_t mode;
        int32_t n;
        int first, count;  // the file bars the list gets
    };
    const double before = Day(2005, 1, 3) - 10;
    const Case cases[] = {
        {"ZEROED", 500, 0.0, 0, 1000, 1, 499},
        {"EARLIER", 700, before, 0, 1000, 1, 699},
        {"AT-1899", 1, 0.25, 0, 1000, 1, 0},
        // The last bars asked for lay past the damage: the last ones before it.
        {"LAST", 500, 0.0, 1, 100, 400, 100},
        {"LAST-FEW", 50, 0.0, 2, 100, 1, 49},
    };
    for (const auto& c : cases) {
        TRecordingLog log;
        TMemoryFile f = FileOf(bars_);
        f.bars[static_cast<size_t>(c.damaged - 1)].Date = c.date;
        f.path = std::string("/data/") + c.name + ".DAT";
        source_.files[c.name] = f;
        TBarList list;
        EXPECT_EQ(Read(list, c.name, c.n, 0, c.mode), c.count) << c.name;
        ASSERT_EQ(list.EntryCount(), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(list.GetBar(1).Date, bars_[static_cast<size_t>(c.first - 1)].Date) << c.name;
            EXPECT_EQ(list.GetBar(c.count).Date, bars_[static_cast<size_t>(c.first + c.count - 2)].Date) << c.name;
        }
        const std::string told = std::string("/data/") + c.name + ".DAT: the file is damaged at record " +
                                 std::to_string(c.damaged) + "; no bar from there on is shown";
        if (c.count == 0) {
            // No bar at all: the damage is why, told by the one who opened
            // the file instead of a file that cannot be opened.
            EXPECT_TRUE(log.lines.empty()) << c.name;
            EXPECT_EQ(MarketOpenProblem(), told) << c.name;
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.lines[0].second, told);
        EXPECT_EQ(MarketOpenProblem(), "") << c.name;
    }
    EXPECT_EQ(source_.opens, source_.closes);
}

// A tick file's bars keep the order they come in: only a date that is no date
// ends them.
TEST_F(BarReader, TicksKeepTheOrderTheyComeIn) {
    TMemoryFile f = FileOf(Weekdays(Day(2009, 1, 5), 4), 2, 'T');
    f.bars[2].Date = f.bars[0].Date - 1;
    source_.files["TICKS"] = f;
    TBarList list;
    EXPECT_EQ(Read(list, "TICKS", 100, 0, 0), 4);
    source_.files["TICKS"].bars[3].Date = 0;
    EXPECT_EQ(Read(list, "TICKS", 100, 0, 0), 3);
}

// What the user is told of an open beyond its code: the source's own words,
// or that the file holds no bars, naming the file the source read.
TEST_F(BarReader, OpenProblemsNameTheFile) {
    TMemoryFile empty;
    empty.path = "/data/EMPTY.DTA";
    source_.files["EMPTY"] = empty;
    TMemoryFile locked;
    locked.open_result = -2;
    locked.failure_text = "The security is locked by another user. Held by Ann. Program: Feeder.";
    source_.files["LOCKED"] = locked;
    TMemoryFile unnamed;
    source_.files["UNNAMED"] = unnamed;
    struct Case { const char* file; const char* told; };
    const Case cases[] = {
        {"EMPTY", "The data file holds no bars: /data/EMPTY.DTA"},
        {"LOCKED", "The security is locked by another user. Held by Ann. Program: Feeder."},
        {"UNNAMED", "The data file holds no bars: /data/UNNAMED"},
        {"F1000", ""},
        {"missing", ""},
    };
    for (const auto& c : cases) {
        TBarList list;
        Read(list, c.file, 10, 0, 1);
        EXPECT_EQ(MarketOpenProblem(), c.told) << c.file;
    }
    ForgetUnopenedMarketFile();
    EXPECT_EQ(MarketOpenProblem(), "");
}

// A price that is no number, or one no market reaches (also once scaled by
// the file's code), is damage like a date that is no date: the bars end
// there, and the file and the place are told once.
TEST_F(BarReader, PricesThatAreNoPricesEndTheBarsAndAreTold) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; float TMarketBar::*field; float value; int32_t price_type; };
    const Case cases[] = {
        {"NAN-HIGH", &TMarketBar::High, nan, 2},
        {"INF-LOW", &TMarketBar::Low, -inf, 2},
        {"HUGE-CLOSE", &TMarketBar::Close, 1.7e38f, 2},
        {"HUGE-OPEN", &TMarketBar::Open, -2e15f, 2},
        {"SCALED", &TMarketBar::High, 2e13f, 15},  // 100 times as shown: 2e15
        {"NAN-VOLUME", &TMarketBar::Volume, nan, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingLog log;
        TMemoryFile f = FileOf(Weekdays(Day(2009, 1, 5), 5), c.price_type);
        f.bars[2].*c.field = c.value;
        f.path = std::string("/data/") + c.name + ".DAT";
        source_.files[c.name] = f;
        TBarList list;
        EXPECT_EQ(Read(list, c.name, 100, 0, 0), 2);
        ASSERT_EQ(list.EntryCount(), 2);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, f.path + ": the file is damaged at record 3; no bar from there on is shown");
    }
    // A large volume is a count, no price.
    TMemoryFile counts = FileOf(Weekdays(Day(2009, 1, 5), 3));
    counts.bars[1].Volume = 1e20f;
    source_.files["COUNTS"] = counts;
    TBarList list;
    EXPECT_EQ(Read(list, "COUNTS", 100, 0, 0), 3);
}

// A price-format code the program cannot show prices in (every price would
// be blank) is told once, and the code that suits the size of the prices is
// used; a code it knows is used as it stands.
TEST_F(BarReader, AnUnknownPriceCodeIsToldAndOneThatSuitsThePricesIsUsed) {
    struct Case { int32_t code; int32_t used; bool told; };
    const Case cases[] = {
        {-9, 3, true}, {-12, 3, true}, {-45, 3, true}, {-32768, 3, true}, {INT32_MIN, 3, true},
        {-11, -11, false}, {-24, -24, false}, {-8, -8, false}, {7, 7, false}, {8, 8, false}, {INT32_MAX, INT32_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TRecordingLog log;
        const std::string name = "CODE" + std::to_string(c.code);
        TMemoryFile f = FileOf(Weekdays(Day(2009, 1, 5), 3), c.code);  // prices about 100: code 3
        f.path = "/data/" + name + ".DAT";
        source_.files[name] = f;
        TBarList list;
        ASSERT_EQ(Read(list, name, 100, 0, 0), 3);
        EXPECT_EQ(list.PriceType(), c.used);
        EXPECT_EQ(log.lines.size(), c.told ? 1u : 0u);
        if (c.told && !log.lines.empty()) {
            EXPECT_EQ(log.lines[0].second, f.path + ": the file gives the price format code " + std::to_string(c.code) +
                                               ", which the program does not know; its prices are shown in code 3 instead");
        }
        EXPECT_FALSE(FormatPrice(list.PriceType(), false, false, 101.5f).empty());
    }
}

// A file that must be locked against writers and cannot be names itself and why.
TEST(BarReaderLock, AFileThatCannotBeLockedIsNamedWithWhy) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_nolock_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TBarList list;
    EXPECT_EQ(ReadBarsIntoList(list, dir.string(), "GONE", 10, 0, 1, "QLK"), -1);
    EXPECT_EQ(MarketOpenProblem(), (dir / "GONE.csv").string() + ": the file is missing or cannot be read");
    std::filesystem::remove_all(dir);
}
