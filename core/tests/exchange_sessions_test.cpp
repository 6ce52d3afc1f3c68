// Tests of the exchange-session lookup over the session tables, and of the
// session it gives applied by the time converter around daylight-saving
// crossovers of northern and southern rules.
#include "core/exchange_sessions.h"

#include "common/civil_date.h"
#include "core/qv_table.h"
#include "core/table_schema.h"
#include "core/time_converter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// A whole serial day number, so a time from At can be added to it to make a date with a time.
double Date(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
double At(int h, int m) { return civil::SerialTime(h, m); }

// Stands in for the settings dialog. It records the symbol it was opened for and then runs the
// callback, which can change the tables in the way a user would before closing the dialog.
class ScriptedDialog : public ISymbolSettingsDialog {
public:
    explicit ScriptedDialog(std::function<void(const std::string&)> onShow = {}) : onShow_(std::move(onShow)) {}
    void ShowSymbolSettings(const std::string& symbol) override {
        shown.push_back(symbol);
        // Calling an empty std::function throws, so a dialog made without a callback only records
        // and leaves the tables as they were.
        if (onShow_) onShow_(symbol);
    }
    std::vector<std::string> shown;

private:
    std::function<void(const std::string&)> onShow_;
};

// Gives each test its own folder of session tables, named by process id and test name so that
// tests running side by side do not share one.
class ExchangeSessions : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = fs::temp_directory_path() /
              ("qv_sessions_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(db_);
        CreateInstallationTables(db_);
        // The arguments are code, name, base code, crossover rule, zone in hours and daylight
        // shift in minutes. Here that is five hours behind, with 60 minutes under rule 1.
        AddGroup(1, "US Stocks", "M", 1, -5, 60);
        // Rule 0 means no daylight time. The base code is left empty on purpose, to exercise the
        // default.
        AddGroup(2, "nse", "", 0, 5, 0);
        AddGroup(3, "ASX", "C", 2, 10, 60);
        AddSymbol("ES", 1);
        AddSymbol("INFY", 2);
        AddSymbol("BHP", 3);
        AddSymbol("LOST", 9);  // a group that is not there
        // Northern rule 1: March to November.
        for (int y : {2025, 2026}) AddCrossover(1, y, Date(y, 3, 8 + (y - 2025)), Date(y, 11, 1 + (y - 2025)));
        // Southern rule 2: each year's row starts in October and ends in April.
        for (int y : {2024, 2025, 2026, 2027}) AddCrossover(2, y, Date(y, 10, 5), Date(y, 4, 6));
    }
    void TearDown() override { fs::remove_all(db_); }

    // The database object lives only for this call, so no table is held open here when the lookup
    // reads the same folder, or when a dialog callback inserts a row in the middle of a lookup.
    void Insert(const char* table, const TFieldList& fields) {
        TTableDb db(db_, {table});
        db.InsertRow(db.Table(table), fields);
    }
    // Rule 0 still writes rule number 1 beside ObserveDST 0. Group 2 therefore points at a rule
    // that has crossover rows, and only the ObserveDST field tells the lookup to leave them alone.
    void AddGroup(int code, const std::string& name, const std::string& base, int rule, int zone, int dst) {
        Insert("SymbolGroups", TFieldList()
                                   .Add("Exchange_Code", int64_t{code})
                                   .Add("Name", name)
                                   .Add("Base_Code", base)
                                   .Add("OpenTime", At(9, 30))
                                   .Add("CloseTime", At(16, 0))
                                   .Add("TimeZoneOffset", int64_t{zone})
                                   .Add("ObserveDST", int64_t{rule != 0})
                                   .Add("DSTOffset", int64_t{dst})
                                   .Add("DaylightSavings_Number", int64_t{rule ? rule : 1})
                                   .Add("ALL_DAY", int64_t{code == 2}));
    }
    // The group code is not checked, which lets a test store a symbol whose group does not exist.
    void AddSymbol(const std::string& symbol, int code) {
        Insert("Symbols", TFieldList().Add("Symbol", symbol).Add("Exchange_Code", int64_t{code}));
    }
    // Both dates belong to one calendar year. For the southern rule the daylight date is the later
    // one, so a row does not describe one unbroken period.
    void AddCrossover(int rule, int year, double daylight, double standard) {
        Insert("Crossovers", TFieldList()
                                 .Add("daylightSavings_Number", int64_t{rule})
                                 .Add("Year", int64_t{year})
                                 .Add("Daylight_DateTime", daylight)
                                 .Add("Standard_DateTime", standard));
    }

    fs::path db_;
};

// The current period comes from the row for the year of the given date and the previous one from
// the row before. The symbol is passed in lower case to show that case does not matter.
TEST_F(ExchangeSessions, NorthernRuleGivesThisYearAndLastYear) {
    ScriptedDialog dialog;
    TExchangeSession s = GetExchangeSession(db_, "es", &dialog, Date(2026, 7, 1));
    // A dialog is supplied only to prove that a symbol with complete data never opens it.
    EXPECT_TRUE(dialog.shown.empty());
    ASSERT_TRUE(s.Found) << s.Message;
    EXPECT_EQ(s.Message, "");
    EXPECT_EQ(s.BaseCode, 'M');
    EXPECT_DOUBLE_EQ(s.OpenTime, At(9, 30));
    EXPECT_DOUBLE_EQ(s.CloseTime, At(16, 0));
    EXPECT_EQ(s.TimeZoneOffset, -5);
    EXPECT_EQ(s.NseOffset, 0);
    EXPECT_EQ(s.DstOffset, 60);
    EXPECT_FALSE(s.AllDay);
    // The fixture moves the northern dates by one day a year: 8 + (2026 - 2025) gives 9 March, and
    // 1 + 1 gives 2 November.
    EXPECT_DOUBLE_EQ(s.CurrentDstStart, Date(2026, 3, 9));
    EXPECT_DOUBLE_EQ(s.CurrentDstEnd, Date(2026, 11, 2));
    EXPECT_DOUBLE_EQ(s.PreviousDstStart, Date(2025, 3, 8));
    EXPECT_DOUBLE_EQ(s.PreviousDstEnd, Date(2025, 11, 1));
}

// A southern period takes its start from one row and its end from the row of the following year.
// The two dates below together use all four rows of rule 2, 2024 to 2027.
TEST_F(ExchangeSessions, SouthernRuleRunsIntoTheNextYear) {
    struct Case { double now; double curStart, curEnd, prevStart, prevEnd; };
    const Case kCases[] = {
        // 1 December: this October into next April; last October into this April.
        {Date(2026, 12, 1), Date(2026, 10, 5), Date(2027, 4, 6), Date(2025, 10, 5), Date(2026, 4, 6)},
        // 1 March: last October into this April; two years ago October into last April.
        {Date(2026, 3, 1), Date(2025, 10, 5), Date(2026, 4, 6), Date(2024, 10, 5), Date(2025, 4, 6)},
    };
    for (const auto& c : kCases) {
        TExchangeSession s = GetExchangeSession(db_, "BHP", nullptr, c.now);
        ASSERT_TRUE(s.Found) << s.Message;
        EXPECT_EQ(s.Message, "") << c.now;
        EXPECT_DOUBLE_EQ(s.CurrentDstStart, c.curStart) << c.now;
        EXPECT_DOUBLE_EQ(s.CurrentDstEnd, c.curEnd) << c.now;
        EXPECT_DOUBLE_EQ(s.PreviousDstStart, c.prevStart) << c.now;
        EXPECT_DOUBLE_EQ(s.PreviousDstEnd, c.prevEnd) << c.now;
    }
}

// A missing crossover row does not fail the lookup: the session is still found, the dates that row
// would give stay 0, and the message names the year.
TEST_F(ExchangeSessions, MissingCrossoverYearsAreNamedAndLeftZero) {
    TExchangeSession s = GetExchangeSession(db_, "ES", nullptr, Date(2027, 7, 1));
    EXPECT_TRUE(s.Found);
    EXPECT_EQ(s.Message, "Cannot find DST dates for \"ES\" for 2027");
    EXPECT_EQ(s.CurrentDstStart, 0);
    EXPECT_EQ(s.CurrentDstEnd, 0);
    // The previous period is filled independently of the current one, so the 2026 row is still
    // used.
    EXPECT_DOUBLE_EQ(s.PreviousDstStart, Date(2026, 3, 9));

    s = GetExchangeSession(db_, "ES", nullptr, Date(2028, 7, 1));  // both years missing, in lookup order
    // The two messages are joined without a separator, the current year first.
    EXPECT_EQ(s.Message, "Cannot find DST dates for \"ES\" for 2028Cannot find DST dates for \"ES\" for 2027");

    // Rule 2 has a row for 2027 but none for 2028, so the period has a start and no end.
    s = GetExchangeSession(db_, "BHP", nullptr, Date(2027, 12, 1));  // next year's end is missing
    EXPECT_TRUE(s.Found);
    EXPECT_EQ(s.Message, "Cannot find DST dates for \"BHP\" for 2028");
    EXPECT_DOUBLE_EQ(s.CurrentDstStart, Date(2027, 10, 5));
    EXPECT_EQ(s.CurrentDstEnd, 0);
    EXPECT_DOUBLE_EQ(s.PreviousDstEnd, Date(2027, 4, 6));
}

// Zero dates here show that ObserveDST decides, because the group's rule number 1 does have a row
// for 2026.
TEST_F(ExchangeSessions, GroupsWithoutDaylightTimeAndTheNseOffset) {
    TExchangeSession s = GetExchangeSession(db_, "Infy", nullptr, Date(2026, 7, 1));
    ASSERT_TRUE(s.Found);
    // Minutes on top of the 5 whole hours of the zone, which makes 5:30. The group row has no
    // field for them.
    EXPECT_EQ(s.NseOffset, 30);
    EXPECT_EQ(s.DstOffset, 0);
    EXPECT_EQ(s.CurrentDstStart, 0);
    EXPECT_EQ(s.PreviousDstEnd, 0);
    EXPECT_EQ(s.Message, "");
    EXPECT_EQ(s.BaseCode, 'O');  // an empty base code counts as O
    EXPECT_TRUE(s.AllDay);
}

// For an unknown symbol the lookup opens the dialog once and then looks again. If the symbol is
// still missing it gives up with a message and does not ask a second time.
TEST_F(ExchangeSessions, UnknownSymbolsAskTheUserOnce) {
    ScriptedDialog ignored;
    TExchangeSession s = GetExchangeSession(db_, "XYZ", &ignored, Date(2026, 7, 1));
    EXPECT_FALSE(s.Found);
    EXPECT_EQ(s.Message, "Exchange data for \"XYZ\" not available");
    EXPECT_EQ(ignored.shown, std::vector<std::string>{"XYZ"});

    // The callback inserts the symbol into group 1 while the lookup is waiting, so the second look
    // finds it.
    ScriptedDialog assigns([this](const std::string& symbol) { AddSymbol(symbol, 1); });
    s = GetExchangeSession(db_, "NQ", &assigns, Date(2026, 7, 1));
    EXPECT_TRUE(s.Found) << s.Message;
    EXPECT_EQ(assigns.shown.size(), 1u);

    // "ES" is in the table and begins with "E". With a null dialog there is nobody to ask, and the
    // message comes straight back.
    EXPECT_EQ(GetExchangeSession(db_, "E", nullptr, Date(2026, 7, 1)).Message,
              "Exchange data for \"E\" not available");  // never a prefix match
    // The symbol has a row, but its group 9 does not, and that counts as no exchange data.
    EXPECT_EQ(GetExchangeSession(db_, "LOST", nullptr, Date(2026, 7, 1)).Message,
              "Exchange data for \"LOST\" not available");
}

// The tables are removed one at a time, Symbols last, because the checks before it still need the
// symbol rows.
TEST_F(ExchangeSessions, DamagedTablesGiveUnexpectedError) {
    fs::remove(db_ / "Crossovers.cds");
    EXPECT_TRUE(GetExchangeSession(db_, "INFY", nullptr, Date(2026, 7, 1)).Found);  // not read without DST
    TExchangeSession s = GetExchangeSession(db_, "ES", nullptr, Date(2026, 7, 1));
    EXPECT_FALSE(s.Found);
    EXPECT_EQ(s.Message, "Unexpected error");
    // The group row with -5 could still be read, yet a failed lookup hands back none of it.
    EXPECT_EQ(s.TimeZoneOffset, 0);
    fs::remove(db_ / "Symbols.cds");
    EXPECT_EQ(GetExchangeSession(db_, "ES", nullptr, Date(2026, 7, 1)).Message, "Unexpected error");
}

// The session as the live-data code packs it, applied on both sides of the
// crossovers: bar times shift by the daylight minutes only inside a period.
TEST_F(ExchangeSessions, BarTimesShiftOnlyInsideDaylightTime) {
    // The converter's block takes the zone with its sign turned, so -5 becomes 5, and the daylight
    // minutes as a negative number whatever sign the table holds.
    auto block = [](const TExchangeSession& s) {
        TSessionBlock b;
        b.OffsetHours = -s.TimeZoneOffset;
        b.OffsetMinutes = s.NseOffset;
        b.DaylightMinutes = -std::abs(s.DstOffset);
        b.CurrentStart = s.CurrentDstStart;
        b.CurrentEnd = s.CurrentDstEnd;
        b.PreviousStart = s.PreviousDstStart;
        b.PreviousEnd = s.PreviousDstEnd;
        return b;
    };
    // The date in now picks the two periods the lookup returns; t is the bar time that is then
    // converted with them.
    struct Case { const char* symbol; double now; double t; bool shifted; };
    const Case kCases[] = {
        // Northern: daylight time from 9 March to 2 November 2026.
        {"ES", Date(2026, 7, 1), Date(2026, 3, 8) + At(23, 59), false},
        {"ES", Date(2026, 7, 1), Date(2026, 3, 9) + At(0, 1), true},
        {"ES", Date(2026, 7, 1), Date(2026, 11, 1) + At(23, 59), true},
        {"ES", Date(2026, 7, 1), Date(2026, 11, 2) + At(0, 1), false},
        {"ES", Date(2026, 7, 1), Date(2025, 8, 1), true},  // last year's period
        // Southern, seen in December: daylight time since 5 October.
        {"BHP", Date(2026, 12, 1), Date(2026, 10, 4) + At(12, 0), false},
        {"BHP", Date(2026, 12, 1), Date(2026, 10, 5) + At(12, 0), true},
        {"BHP", Date(2026, 12, 1), Date(2026, 4, 5) + At(12, 0), true},  // last period's end
        {"BHP", Date(2026, 12, 1), Date(2026, 4, 6) + At(12, 0), false},
        // Southern, seen in March: the period that began last October.
        {"BHP", Date(2026, 3, 1), Date(2026, 2, 1), true},
        {"BHP", Date(2026, 3, 1), Date(2026, 4, 7), false},
    };
    for (const auto& c : kCases) {
        TSessionBlock b = block(GetExchangeSession(db_, c.symbol, nullptr, c.now));
        // Inside a period the bar moves back an hour: 9 March 00:01 becomes 8 March 23:01.
        const double want = c.shifted ? c.t - 60 * kOneMinute : c.t;
        // The tolerance is in days, about a tenth of a millisecond, and absorbs the rounding of
        // the fractions.
        EXPECT_NEAR(ApplyDaylightSaving(false, b, c.t), want, 1e-9) << c.symbol << " at " << c.t;
    }
}

}  // namespace
