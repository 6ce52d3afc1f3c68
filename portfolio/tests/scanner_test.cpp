// The trade scanner's scan over fixture portfolios: which charts are
// scanned, the daily and weekly scan bars, "N/A" rows, failures, several and
// failing items, formula items, real setup studies, and the check lists with
// their states in QvDesk.Ini.
#include "core/date_locale.h"
#include "core/ini_access.h"
#include "portfolio/scan_lists.h"
#include "portfolio/scanner.h"
#include "portfolio/tests/scanner_fixture.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/study.h"
#include "studies/tests/date_alert_bars.h"
#include "studies/tests/unreadable_condition.h"
#include "live/scan_utilities.h"

#include "common/civil_date.h"

namespace scanner_test {

using fixtures::Day;
using scanner_fixture::TRecordingItem;
using scanner_fixture::TSeen;

// Runs trade scans over small portfolios built on disk and checks the result rows, the bars handed
// to each item and the failures reported. Most tests fill a check list, put the day to scan into a
// request and call the fixture's Scan, which sends rows to the grid member and failures to the
// shown member. Recording items write what they were asked into a vector the test owns, so that
// vector has to outlive the list. Other tests evaluate formula items directly on charts made in
// memory, or build the check lists and compare them with the settings and formula files. Both grid
// and shown are fresh for each test but carry over between scans within one.
class ScannerTest : public scanner_fixture::TScannerBase {
protected:
    // A list of one ticked recording item per name.
    static TScanCheckList Items(std::vector<TRecordingItem*>& made, std::vector<TSeen>* seen,
                                std::initializer_list<const char*> names) {
        // The heading takes entry 0, so the items start at entry 1. Pointers are appended to made
        // without clearing it: a second call with the same vector puts its items after those of
        // the first.
        TScanCheckList list;
        list.AddHeading("GROUP");
        for (const char* name : names) {
            auto item = std::make_unique<TRecordingItem>(name, seen);
            // The raw pointer is taken before the item is moved into the list, which then owns it.
            // It stays usable only while that list lives.
            made.push_back(item.get());
            list.AddItem(std::string("    ") + name, std::move(item));
            // The item just added is the last entry, and it has to be ticked here because the scan
            // passes over unticked items.
            list.Entry(list.Count() - 1).checked = true;
        }
        return list;
    }
    // Scans the portfolio; the failures shown are kept.
    bool Scan(int32_t portfolio, const std::string& name, TScanCheckList& daily, TScanCheckList& weekly,
              const TScanRequest& request) {
        // Each call makes a new scanner, so nothing inside the scanner carries over from one scan
        // to the next. The shower appends one vector of messages per call, which lets a test tell
        // one report with two messages from two reports.
        TScanner scanner(charts_->db);
        scanner.SetPortfolio(portfolio, name);
        scanner.SetFailuresShower([this](const std::vector<std::string>& f) { shown.push_back(f); });
        grid.SetColumns(lists_columns);
        return scanner.ScanPortfolio(grid, daily, weekly, request);
    }
    // Loads up to 500 daily records and gives the date of the last one, or 0 when the chart cannot
    // be loaded.
    double LastDate(int32_t chart_no) const {
        TScanner scanner(charts_->db);
        auto chart = scanner.LoadChart(chart_no, 500, 'D');
        return chart ? chart->GetLastBar().Date : 0;
    }
    // Collects the first column from row 1 on, as row 0 holds the column titles. Cell takes the
    // column first and the row second.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int r = 1; r < grid.Table().RowCount(); ++r) out.push_back(grid.Table().Cell(0, r));
        return out;
    }

    // The columns Scan gives the grid. They start as the six of the setup study list; a test that
    // builds real lists replaces them before scanning.
    std::vector<TScanColumn> lists_columns = [] {
        std::vector<TScanColumn> c;
        TBuildStudyScanList().BuildColumns(c);
        return c;
    }();
    TScanResultGrid grid;
    // One element per call of the failures shower, each holding the messages of that call.
    std::vector<std::vector<std::string>> shown;
};

// Four kinds of chart meet in one scan: Beta has a bar on the scan date, Gamma ends before it,
// Alpha and Intra are not daily, and Missing has no data file. Only the first two give rows; only
// the last is reported as a failure.
TEST_F(ScannerTest, OnlyDailyChartsAreScannedAndFailuresListedOnce) {
    AddChart(charts_->demo, "Intra", 'I', fixtures::Weekdays(Day(2022, 1, 3), 400, 30, 0.1f));
    AddMissingChart(charts_->demo, "Missing");
    std::vector<TRecordingItem*> made;
    std::vector<TSeen> seen;
    TScanCheckList daily = Items(made, &seen, {"Rec"});
    made[0]->hit_all = true;
    TScanCheckList weekly;
    TScanRequest request;
    // The argument 3 is Beta's chart number, so this relies on the order in which the demo charts
    // are inserted.
    request.scan_date = LastDate(3);   // Beta's last day, after Gamma's last
    ASSERT_TRUE(Scan(charts_->demo, "Demo", daily, weekly, request));

    EXPECT_EQ(grid.period_text, "Daily Scan");
    ASSERT_EQ(Names(), (std::vector<std::string>{"Beta", "Gamma"})) << "Alpha is weekly, Intra intraday";
    EXPECT_EQ(grid.Table().Row(1), (std::vector<std::string>{"Beta", ScanDateTimeText(request.scan_date), "Rec",
                                                              "Cat-Rec", "bRec", "sRec"}));
    // Row 2 is Gamma. The item would hit on any bar, yet its name column stays empty, because a
    // chart without a bar on the scan date is never handed to the items. The single entry in seen
    // confirms it.
    EXPECT_EQ(grid.Table().Cell(1, 2), "N/A");
    EXPECT_EQ(grid.Table().Cell(2, 2), "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].chart, "Beta");
    EXPECT_EQ(seen[0].bar, seen[0].last_bar);
    // Bars are numbered from 1, so the last index equals the number of bars: asking for 500
    // records of a 400-bar file gives 400.
    EXPECT_EQ(seen[0].last_bar, 400) << "the last 500 records of a 400-bar file";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Unable to open chart: Missing"}));
}

TEST_F(ScannerTest, ASaturdayGivesNAForEveryChart) {
    std::vector<TRecordingItem*> made;
    std::vector<TSeen> seen;
    TScanCheckList daily = Items(made, &seen, {"Rec"}), weekly;
    made[0]->hit_all = true;
    TScanRequest request;
    request.scan_date = Day(2022, 6, 4);
    // Days of the week count from Sunday as 1, which makes Thursday 5 and Saturday 7. The check
    // guards the premise of the test.
    ASSERT_EQ(civil::DayOfWeek(request.scan_date), 7);
    ASSERT_TRUE(Scan(charts_->demo, "Demo", daily, weekly, request));
    ASSERT_EQ(Names(), (std::vector<std::string>{"Beta", "Gamma"}));
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(grid.Table().Cell(1, r), "N/A");
    // The item was set to hit everywhere, so an empty record shows that it was not asked at all. A
    // day without a bar is also not a failure, hence nothing shown.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ScannerTest, TwoHitsGiveTwoRowsAndAFailingItemLetsTheOthersRun) {
    std::vector<TRecordingItem*> made;
    std::vector<TSeen> seen;
    TScanCheckList daily = Items(made, &seen, {"One", "Bad", "Two"}), weekly;
    made[0]->hit_all = made[2]->hit_all = true;
    // Bad throws for Beta only. On Gamma it runs normally and returns false, so it adds no row
    // there either.
    made[1]->throws_on = {"Beta"};
    // An unticked item never runs.
    daily.AddItem("    Off", std::make_unique<TRecordingItem>("Off", &seen));
    // AddItem leaves the new entry unticked. It would hit on every bar, so running it by mistake
    // would add both rows and records.
    static_cast<TRecordingItem*>(daily.Entry(daily.Count() - 1).item.get())->hit_all = true;
    TScanRequest request;
    request.scan_date = Day(2022, 6, 3);
    ASSERT_TRUE(Scan(charts_->demo, "Demo", daily, weekly, request));
    ASSERT_EQ(Names(), (std::vector<std::string>{"Beta", "Beta", "Gamma", "Gamma"}));
    EXPECT_EQ(grid.Table().Cell(2, 1), "One");
    EXPECT_EQ(grid.Table().Cell(2, 2), "Two");
    // A recording item notes the bar before it throws, so Bad's failed call on Beta is counted
    // too: 3 items times 2 charts gives 6.
    EXPECT_EQ(seen.size(), 6u) << "three ticked items on two charts";
    ASSERT_EQ(shown.size(), 1u);
    // The message is the exception's own text followed directly by the scanner's sentence, so the
    // space between them comes from the end of "Bad value. ".
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Bad value. Unable to compute indicator for Beta"}));
}

TEST_F(ScannerTest, WeeklyScansRunTheWeeklyListOnWeeklyBars) {
    // 1,000 weekdays whose last one is a Thursday.
    std::vector<TBar> bars = fixtures::Weekdays(Day(2019, 1, 3), 1000, 50, 0.1f);
    while (civil::DayOfWeek(bars.back().Date) != 5) bars.pop_back();
    // A portfolio of its own keeps the demo charts out, so each scan evaluates exactly one chart.
    const int32_t portfolio = AddPortfolio(charts_->db, "Weeks");
    AddChart(portfolio, "Thu", 'D', bars);
    std::vector<TRecordingItem*> made;
    std::vector<TSeen> seen_daily, seen_weekly;
    TScanCheckList daily = Items(made, &seen_daily, {"Day"});
    // The same made vector serves both lists: made[0] is the daily item and made[1] the weekly
    // one.
    TScanCheckList weekly = Items(made, &seen_weekly, {"Week"});
    made[1]->hit_all = true;
    TScanRequest request;
    request.weekly = true;
    request.scan_date = bars.back().Date;
    ASSERT_TRUE(Scan(portfolio, "Weeks", daily, weekly, request));
    EXPECT_EQ(grid.period_text, "Weekly Scan");
    EXPECT_TRUE(seen_daily.empty());
    ASSERT_EQ(seen_weekly.size(), 1u);
    const TSeen open_week = seen_weekly[0];
    // 500 daily records at five a week make 100 weeks, and a partly covered week at either end can
    // add to that, so a small range is accepted.
    EXPECT_GE(open_week.last_bar, 100);
    EXPECT_LE(open_week.last_bar, 102) << "weeks of the last 500 daily records";
    // The scan date is a Thursday, so the last weekly bar still lacks its Friday. The scan steps
    // back to the bar before it.
    EXPECT_EQ(open_week.bar, open_week.last_bar - 1) << "the week still running is not used";

    // With this flag the unfinished week counts as complete, and the same date now leads to the
    // last weekly bar.
    request.assume_weekly_complete = true;
    // Starts the second scan with an empty grid, so that row 1 below belongs to that scan.
    grid = {};
    ASSERT_TRUE(Scan(portfolio, "Weeks", daily, weekly, request));
    ASSERT_EQ(seen_weekly.size(), 2u);
    EXPECT_EQ(seen_weekly[1].bar, seen_weekly[1].last_bar);
    EXPECT_EQ(grid.Table().Cell(1, 1), ScanDateTimeText(seen_weekly[1].date));
}

TEST_F(ScannerTest, AFormulaItemHitsWhereItsFormulaIsTrueButNeverAtTheFirstBar) {
    // Up days (close above open) on odd bars only, the first included.
    std::vector<TBar> bars = fixtures::Weekdays(Day(2022, 1, 3), 30, 50, 0.5f);
    // Index i is bar i + 1, so swapping open and close at odd indexes turns the even bars into
    // down days. Index 1, for instance, is bar 2.
    for (size_t i = 0; i < bars.size(); ++i)
        if (i % 2 == 1) std::swap(bars[i].Open, bars[i].Close);
    TFormulaList formulas(GetFormulasFolder() + kDailyScanFile);
    formulas.Add(TFormulaItem("Up Day", "", "Days", clauses::EncodeFixedStringClause("CL>OP", "up"), false, false, ""));
    // The item stands for entry 0 of the list and takes its name, category and formula from there.
    TFormulaChartScanner item(formulas, 0);
    EXPECT_EQ(item.FormulaText(), "CL>OP");
    EXPECT_EQ(item.GetName(), "Up Day");
    EXPECT_EQ(item.GetCategory(), "Days");
    auto chart = TChart::CreateFromBars('D', 2, bars);
    EXPECT_FALSE(item.Evaluate(*chart, 1)) << "the first bar is up but never a hit";
    // The expected result follows the bar number: bar 3 closes above its open and hits, bar 4 does
    // not.
    for (int bar = 2; bar <= 30; ++bar) EXPECT_EQ(item.Evaluate(*chart, bar), bar % 2 == 1) << bar;
}

// A scan formula with a date clause, written into the scan file under each
// locale, now and as earlier builds wrote it (the writer's short date), and
// scanned under each: a hit exactly on the bars past its date.
TEST_F(ScannerTest, AFormulaItemWithADateHitsPastItsDateUnderEveryLocale) {
    const std::vector<TBar> bars = fixtures::Weekdays(Day(2027, 3, 1), 30);
    const auto chart = TChart::CreateFromBars('D', 2, bars);
    // 14 March 2027 is a Sunday, so no weekday bar falls on it. The first bar expected to hit is
    // that of Monday the 15th.
    const double day = Day(2027, 3, 14);
    // The date locale is shared state. Each round sets the reader's and puts this one back, so the
    // next clause is not written under a leftover locale.
    const TDateLocale saved = CurrentDateLocale();
    for (const auto& writer : date_alert_bars::UserDateForms()) {
        for (const auto& reader : date_alert_bars::UserDateForms()) {
            for (const bool earlier : {false, true}) {
                const std::string what = std::string(writer.name) + (earlier ? " earlier" : "") + " file scanned under " +
                                         reader.name;
                // The list is made anew in each round and never saved here, so the formula added
                // below is its entry 0.
                TFormulaList formulas(GetFormulasFolder() + kDailyScanFile);
                // The date clause comes either from the helper for the earlier form or from
                // today's encoder run under the writer's locale. Both have to read back as the
                // same day.
                const std::string date_clause = earlier ? date_alert_bars::EarlierTimeClause(writer.locale, false, day)
                                                        : date_alert_bars::WrittenUnder(writer.locale, [&] {
                                                              return clauses::EncodeTimeClause(false, day);
                                                          });
                // Three clauses are joined into one condition: the bar's date, the comparison and
                // the day. Together they read as DT()>2027/03/14.
                formulas.Add(TFormulaItem("After", "", "Dates",
                                          clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                                              date_clause,
                                          false, false, ""));
                // The switch comes after the clause is written and before the item is made, so
                // that writing and reading happen under different locales.
                SetDateLocale(reader.locale);
                TFormulaChartScanner item(formulas, 0);
                EXPECT_EQ(item.FormulaText(), "DT()>2027/03/14") << what;
                // Starts at bar 2 because a formula item never hits on the first bar.
                for (int bar = 2; bar <= chart->LastBarIndex(); ++bar)
                    EXPECT_EQ(item.Evaluate(*chart, bar), chart->GetBar(bar).Date > day) << what << " bar " << bar;
                SetDateLocale(saved);
            }
        }
    }
}

// A formula whose clauses cannot be read (a price clause written "41,63" by
// an earlier build) is reported by the scan rather than tested, also after
// its editor handed it back unchanged; an edit to a formula that reads ends that.
TEST_F(ScannerTest, AnUnreadableFormulaStaysReportedAfterAnEditThatKeepsIt) {
    const std::string unreadable = unreadable_condition::CommaPriceClauseText();
    TFormulaList formulas(GetFormulasFolder() + kDailyScanFile);
    formulas.Add(TFormulaItem("Old", "", "Days", unreadable, false, false, ""));
    TFormulaChartScanner item(formulas, 0);
    auto chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2022, 1, 3), 10, 50, 0.5f));
    struct Edit { const char* name; std::string clause_text, formula_text; bool reported; };
    // The order matters, as both edits go through the same item: the first must leave it reported,
    // the second must then clear that state.
    const Edit edits[] = {
        {"kept", unreadable, "", true},
        {"rewritten", clauses::EncodeFixedStringClause("CL>OP", "up"), "CL>OP", false},
    };
    EXPECT_THROW(item.Evaluate(*chart, 5), std::runtime_error);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Stands in for the editor dialog: it hands back the texts of this edit, and returning
        // true accepts them. The lambda refers to locals of the loop, so the previous runner is
        // put back before the round ends.
        const TFormulaEditRunner previous =
            SetFormulaEditRunner([&](QWidget*, std::string& clause_text, std::string& formula_text) {
                clause_text = e.clause_text;
                formula_text = e.formula_text;
                return true;
            });
        ASSERT_TRUE(item.Edit(nullptr));
        SetFormulaEditRunner(previous);
        // The accepted clause text reaches the list in both cases, even when it cannot be read.
        EXPECT_EQ(formulas.GetSyntaxFormula(0), e.clause_text);
        if (e.reported) EXPECT_THROW(item.Evaluate(*chart, 5), std::runtime_error);
        else EXPECT_NO_THROW(item.Evaluate(*chart, 5));
    }
}

TEST_F(ScannerTest, RealSetupStudiesGiveTheirCategoryAndReferences) {
    // The last bar is the narrowest of four: a narrow-range setup there.
    std::vector<TBar> bars = fixtures::Weekdays(Day(2022, 1, 3), 120, 50, 0.1f);
    TBar& last = bars.back();
    // The close is 62.90, so the bar runs from 62.65 to 63.15. These are the two prices expected
    // as references in the row below.
    last.High = last.Close + 0.25f;
    last.Low = last.Close - 0.25f;
    last.Open = last.Close;
    const int32_t portfolio = AddPortfolio(charts_->db, "Setups");
    AddChart(portfolio, "Narrow", 'D', bars);
    TScanLists lists;
    lists.Build(false);
    // Scan fills the grid with lists_columns, so the columns of the lists actually scanned have to
    // be set before the call.
    lists_columns = lists.Columns();
    for (int i = 0; i < lists.Daily().Count(); ++i) {
        TScanListEntry& e = lists.Daily().Entry(i);
        // Headings carry no item, so the pointer is tested before the name is read. Two studies
        // are ticked, but only NR is expected to hit.
        if (e.item && (e.item->GetName() == "NR" || e.item->GetName() == "KRD")) e.checked = true;
    }
    TScanRequest request;
    request.scan_date = last.Date;
    ASSERT_TRUE(Scan(portfolio, "Setups", lists.Daily(), lists.Weekly(), request));
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0][0]);
    // The count includes the title row, so 2 means a single hit.
    ASSERT_EQ(grid.Table().RowCount(), 2);
    const std::vector<std::string>& row = grid.Table().Row(1);
    EXPECT_EQ(row[0], "Narrow");
    EXPECT_EQ(row[1], ScanDateTimeText(last.Date));
    EXPECT_EQ(row[2], "NR");
    EXPECT_EQ(row[3], "STB");
    EXPECT_EQ(row[4], "63.15") << "the bar's high";
    EXPECT_EQ(row[5], "62.65") << "the bar's low";
}

TEST_F(ScannerTest, TheSwingsAreAttachedForItemsThatNeedThem) {
    std::vector<TRecordingItem*> made;
    std::vector<TSeen> seen;
    TScanCheckList daily = Items(made, &seen, {"Plain", "Swung"}), weekly;
    made[1]->needs_swings = true;
    TScanRequest request;
    request.scan_date = Day(2022, 6, 3);
    ASSERT_TRUE(Scan(charts_->demo, "Demo", daily, weekly, request));
    // Charts form the outer loop and items the inner one: Plain and Swung on Beta, then Plain and
    // Swung on Gamma.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].had_swings) << "no item asked for them yet";
    EXPECT_TRUE(seen[1].had_swings);
    EXPECT_FALSE(seen[2].had_swings) << "the next chart gets them when an item asks";
    EXPECT_TRUE(seen[3].had_swings);
}

TEST_F(ScannerTest, TheProgressStepSeesEveryChartAndCanStopTheScan) {
    std::vector<TRecordingItem*> made;
    std::vector<TSeen> seen;
    TScanCheckList daily = Items(made, &seen, {"Rec"}), weekly;
    // The scanner is set up by hand because the Scan helper installs no progress step.
    TScanner scanner(charts_->db);
    scanner.SetPortfolio(charts_->demo, "Demo");
    std::vector<std::string> steps;
    scanner.SetProgress([&](int n, int total, const std::string& name) {
        steps.push_back(std::to_string(n) + "/" + std::to_string(total) + " " + name);
        // Returning false stops the scan, which happens here at the third chart.
        return n < 3;
    });
    TScanRequest request;
    request.scan_date = Day(2022, 6, 3);
    EXPECT_FALSE(scanner.ScanPortfolio(grid, daily, weekly, request));
    // Weekly Alpha is counted and reported too, so the step runs before charts are sorted out by
    // type. It also runs before a chart is evaluated: Gamma is announced, but only Beta reaches
    // the item.
    EXPECT_EQ(steps, (std::vector<std::string>{"1/3 Alpha", "2/3 Beta", "3/3 Gamma"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].chart, "Beta");
}

// ---- the check lists ----

TEST_F(ScannerTest, TheSetupListsHoldEveryStudyOfTheThreeGroups) {
    TScanLists lists;
    lists.Build(false);
    const TScanCheckList& daily = lists.Daily();
    std::vector<std::string> headings, names;
    for (int i = 0; i < daily.Count(); ++i) {
        const TScanListEntry& e = daily.Entry(i);
        if (e.heading) headings.push_back(e.text);
        else names.push_back(e.item->GetName() + ":" + e.item->GetCategory());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"TREND CONTINUATION OR SHORT-TERM BREAKOUT SET-UPS",
                                                  "TREND REVERSAL SET-UPS", "TREND CONTINUATION SET-UPS"}));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "BOOM:STB", "HVR:STB", "HVR/IBNR:STB", "HVR/WR:STB", "IB/NR:STB", "NR:STB", "WRR:TR",
                         "GI:TR", "LIZ:TR", "SOUP:TR", "RD:TR", "KRD:TR", "OSRD:TR", "OSKRD:TR", "SD:TR",
                         "SBRD:TR", "RCD:TR", "GP:TC", "180s:TC", "IBNR/TC:TC", "OSD/TC:TC", "SLING:TC", "EB:TC",
                         "EP:TC", "HVR/TBO:TC"}));
    EXPECT_EQ(daily.Entry(1).text, "    BOOM - BOOMERS [tm]");
    EXPECT_EQ(lists.Weekly().Count(), daily.Count());
    // Each list's studies keep their options in the list's own section.
    auto section = [](TScanCheckList& list) {
        // Entry 6 is NR: the first heading is entry 0 and the six studies of its group follow. If
        // either cast fails, the lambda returns "none" and the comparisons below fail instead of
        // crashing.
        auto* item = dynamic_cast<TStudyChartScanner*>(list.Entry(6).item.get());
        auto* study = item ? dynamic_cast<TOptionStudy*>(&item->Study()) : nullptr;
        return study && study->IniFile() ? study->IniFile()->Section() : std::string("none");
    };
    EXPECT_EQ(section(lists.Daily()), "ScanOptions Daily");
    EXPECT_EQ(section(lists.Weekly()), "ScanOptions Weekly");
    EXPECT_EQ(lists.Columns().size(), 6u);
}

TEST_F(ScannerTest, CheckStatesSurviveARestartApartForDailyAndWeekly) {
    {
        // The inner scope destroys the first lists, so the ticks found later can only come from
        // the settings file.
        TScanLists lists;
        lists.Build(false);
        EXPECT_FALSE(lists.AnyChecked());
        lists.Daily().Entry(6).checked = true;    // NR
        lists.Weekly().Entry(8).checked = true;   // WRR
        lists.Weekly().Entry(0).checked = true;   // a heading is never stored
        lists.StoreChecks();
    }
    // A tick is stored as "1" under the item's name, in the section of its own list.
    EXPECT_TRUE(ReadIniString("QvDesk.Ini", "ScanOptions Daily", "NR", "") == "1");
    TScanLists lists;
    lists.Build(false);
    std::vector<int> daily, weekly;
    // One index serves both lists, as they hold the same studies in the same order.
    for (int i = 0; i < lists.Daily().Count(); ++i) {
        if (lists.Daily().Entry(i).checked) daily.push_back(i);
        if (lists.Weekly().Entry(i).checked) weekly.push_back(i);
    }
    EXPECT_EQ(daily, (std::vector<int>{6}));
    EXPECT_EQ(weekly, (std::vector<int>{8}));
    // Ticking everything passes over headings: entry 0 stays unticked while entry 1, the first
    // study, is ticked.
    lists.Weekly().SetAllChecked(true);
    EXPECT_FALSE(lists.Weekly().Entry(0).checked);
    EXPECT_TRUE(lists.Weekly().Entry(1).checked);
}

TEST_F(ScannerTest, AlertListsComeFromTheScanFormulaFilesAndEditsAreWrittenBack) {
    {
        TFormulaList daily(GetFormulasFolder() + kDailyScanFile);
        daily.Add(TFormulaItem("Up Day", "", "Days", clauses::EncodeFixedStringClause("CL>OP", "up"), false, false, ""));
        daily.Add(TFormulaItem("Down Day", "", "Days", clauses::EncodeFixedStringClause("CL<OP", "dn"), false, false, ""));
        daily.Add(TFormulaItem("Wide", "", "Ranges", clauses::EncodeFixedStringClause("HI-LO>2", "w"), false, false, ""));
        // The file has to be saved before the lists are built, since Build reads the formulas from
        // disk.
        daily.SaveToFile();
    }
    WriteIniString("QvDesk.Ini", "ScanOptions Daily", "Wide", "1");
    TScanLists lists;
    lists.Build(true);
    std::vector<std::string> texts;
    for (int i = 0; i < lists.Daily().Count(); ++i) texts.push_back(lists.Daily().Entry(i).text);
    // Each category becomes a heading followed by its formulas, which puts Up Day at entry 1 and
    // Wide at entry 4.
    EXPECT_EQ(texts, (std::vector<std::string>{"Days", "    Up Day", "    Down Day", "Ranges", "    Wide"}));
    EXPECT_TRUE(lists.Daily().Entry(4).checked) << "keyed by the formula's caption";
    EXPECT_EQ(lists.Weekly().Count(), 0) << "no weekly file: an empty list";
    std::vector<TScanColumn> columns = lists.Columns();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2].title, "Alert");
    EXPECT_EQ(columns[2].width, 190);

    // An edit through the dialog is kept in the file when the lists are built again.
    const TFormulaEditRunner previous =
        SetFormulaEditRunner([](QWidget*, std::string& clause_text, std::string& formula_text) {
            clause_text = clauses::EncodeFixedStringClause("CL>OP+1", "up more");
            formula_text = "CL>OP+1";
            return true;
        });
    ASSERT_TRUE(lists.Daily().Entry(1).item->Edit(nullptr));
    SetFormulaEditRunner(previous);
    EXPECT_EQ(static_cast<TFormulaChartScanner*>(lists.Daily().Entry(1).item.get())->FormulaText(), "CL>OP+1");
    // Building again reads the file afresh. The test saves nothing after the edit, so the new
    // formula can only be there if the edit itself wrote it.
    lists.Build(true);
    EXPECT_EQ(static_cast<TFormulaChartScanner*>(lists.Daily().Entry(1).item.get())->FormulaText(), "CL>OP+1");
}

TEST_F(ScannerTest, TheResultGridFillsTheColumnsItHas) {
    TScanResultGrid alerts;
    std::vector<TScanColumn> columns;
    TBuildAlertScanList(kWeeklyScanFile).BuildColumns(columns);
    alerts.SetColumns(columns);
    EXPECT_EQ(alerts.DataRows(), 0);
    // The two references are passed in, but the alert columns have no place for them. They are
    // dropped, and the row keeps four cells.
    alerts.AddResultRow("Beta", "Up Day", Day(2022, 6, 3), "Days", "by", "sl");
    EXPECT_EQ(alerts.Table().Row(0), (std::vector<std::string>{"Chart Name", "Date", "Alert", "Category"}));
    EXPECT_EQ(alerts.Table().Row(1), (std::vector<std::string>{"Beta", "6/3/2022", "Up Day", "Days"}));
    EXPECT_EQ(alerts.DataRows(), 1);
}

}  // namespace scanner_test
