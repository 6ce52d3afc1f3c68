// Alerts: the bar-update tests, the confirmation road, firing once, the
// alert file and the feed dropping, over recording doubles of the host.
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "live/alerts.h"
#include "platform/tests/child_process_support.h"
#include "core/tests/chart_fixtures.h"
#include "studies/formula_clauses.h"
#include "studies/formula_table.h"
#include "studies/tests/date_alert_bars.h"
#include "studies/qv_analysis.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace alerts_test {

namespace fs = std::filesystem;

class AlertsLog : public TLog {
public:
    std::vector<std::string> lines;
    void AddLine(int, std::string_view text, bool) override { lines.emplace_back(text); }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TBar AlertsBar(double date, float close, float high = 0, float low = 0) {
    TBar b;
    b.Date = date;
    b.Open = close;
    b.High = high ? high : close + 1;
    b.Low = low ? low : close - 1;
    b.Close = close;
    return b;
}

std::unique_ptr<TChart> AlertsChart(const std::vector<float>& closes, char interval = 'D') {
    std::vector<TBar> bars;
    double day = 46000;
    for (float c : closes) bars.push_back(AlertsBar(day++, c));
    return TChart::CreateFromBars(interval, 2, bars);
}

class AlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qv_alerts_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin" / "SOUNDS");
        UseExeFolder((dir_ / "bin").string() + "/");
        previous_log_ = SetLog(&log_);
        host_.notify_alerts_changed = [this] { steps_.push_back("notify"); };
        host_.stop_auto_flip = [this] { steps_.push_back("stop flip"); };
        host_.flash_alert_button = [this] { steps_.push_back("flash"); };
        host_.alert_popup = [this] { return popup_; };
        host_.play_sound = [this](const std::string& path) { steps_.push_back("sound " + fs::path(path).filename().string()); };
        host_.send_email = [this](const std::string& symbol, const std::string&, const std::string& formula,
                                  const std::string& comment) {
            steps_.push_back("email " + symbol + " " + formula + " " + comment);
        };
    }
    void TearDown() override {
        SetLog(previous_log_);
        UseExeFolder("");
        fs::remove_all(dir_);
    }
    std::string Path() const { return (dir_ / "alerts.qv").string(); }
    TAlert* AddQuiet(TAlertList& list, int kind, const std::string& symbol, const std::string& formula,
                     const std::string& interval = "D") {
        TAlertRequest r;
        r.kind = kind;
        r.symbol = symbol;
        r.interval = interval;
        r.formula = formula;
        r.user_formula = formula;
        r.quiet = true;
        return list.AddAlert(r);
    }

    fs::path dir_;
    AlertsLog log_;
    TAlertHost host_;
    std::vector<std::string> steps_;
    bool popup_ = false;

private:
    TLog* previous_log_ = nullptr;
};

TEST_F(AlertsTest, BarUpdatesTestTheRightAlerts) {
    TAlertList list(host_, Path());
    TAlert* last_bar = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
    TAlert* chart_d = AddQuiet(list, kAlertFullChart, "es", "CL > 100", "D");
    ASSERT_TRUE(last_bar && chart_d);
    const auto daily = AlertsChart({95, 98, 100});
    // A close of exactly 100 is no hit: the value 0 is not above 0.
    list.CheckBarUpdate(false, "es", "D", AlertsBar(46010, 100), daily.get());
    list.FirePending();
    EXPECT_EQ(last_bar->Status, 0);
    EXPECT_EQ(chart_d->Status, 0);
    // A weekly chart tests the last-bar alert (symbols without regard to
    // case) but not the daily whole-chart one.
    const auto weekly = AlertsChart({95, 98, 101}, 'W');
    list.CheckBarUpdate(false, "ES", "W", AlertsBar(46011, 101), weekly.get());
    list.FirePending();
    EXPECT_EQ(last_bar->Status, 1);
    EXPECT_EQ(chart_d->Status, 0);
    // A bar without chart (the bridge) can fire last-bar alerts only.
    last_bar->Rearm();
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46012, 150), nullptr);
    list.FirePending();
    EXPECT_EQ(last_bar->Status, 1);
    EXPECT_EQ(chart_d->Status, 0);
    // The daily chart fires the whole-chart alert; its trigger time is the
    // hit bar's time, not the clock.
    const auto daily_up = AlertsChart({95, 98, 101});
    list.CheckBarUpdate(false, "ES", "d", AlertsBar(46012, 101), daily_up.get());
    list.FirePending();
    EXPECT_EQ(chart_d->Status, 1);
    EXPECT_DOUBLE_EQ(chart_d->TriggerTime, daily_up->GetLastBar().Date);
}

TEST_F(AlertsTest, FiresOncePerCrossingAndNeverTouchesADeletedAlert) {
    TAlertList list(host_, Path());
    TAlert* alert = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
    // Forming updates that keep crossing, and one completed bar delivered
    // twice, all before the queued firings run.
    for (float c : {101.f, 102.f, 103.f}) list.CheckBarUpdate(true, "ES", "D", AlertsBar(46001, c), nullptr);
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46001, 103), nullptr);
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46001, 103), nullptr);
    steps_.clear();
    list.FirePending();
    EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "flash"), 1);
    // A triggered alert is not tested again.
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46002, 104), nullptr);
    list.FirePending();
    EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "flash"), 1);

    // Deleted while its firing waits: the firing finds nothing.
    alert->Rearm();
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46003, 105), nullptr);
    list.DeleteAlert(alert);
    steps_.clear();
    list.FirePending();
    EXPECT_TRUE(steps_.empty() || std::find(steps_.begin(), steps_.end(), "flash") == steps_.end());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(AlertsTest, CompleteBarOnlyAndTheBarHighLowConfirmation) {
    TAlertList list(host_, Path());
    TAlert* alert = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
    alert->CompleteBarOnly = true;
    alert->RequireBarHighLow = true;
    // A forming bar is skipped while nothing is pending.
    list.CheckBarUpdate(true, "ES", "D", AlertsBar(46001, 101), nullptr);
    EXPECT_FALSE(alert->ConfirmationPending);
    // A complete bar's hit only arms the confirmation.
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46001, 101), nullptr);
    list.FirePending();
    EXPECT_TRUE(alert->ConfirmationPending);
    EXPECT_EQ(alert->Status, 0);
    // The hit set no crossover, so its break is bearish: a close below the
    // previous bar's low.
    const auto breaks = AlertsChart({101, 98});
    EXPECT_TRUE(TAlert::BreaksPreviousBar(*breaks, false));
    EXPECT_FALSE(TAlert::BreaksPreviousBar(*breaks, true));
    // Pending alerts are tested on forming bars too; through a whole-chart
    // alert the break is read on the chart given.
    TAlert* chart_alert = AddQuiet(list, kAlertFullChart, "NQ", "CL > 100");
    chart_alert->RequireBarHighLow = true;
    const auto hit = AlertsChart({99, 101});
    list.CheckBarUpdate(false, "NQ", "D", hit->GetLastBar(), hit.get());
    EXPECT_TRUE(chart_alert->ConfirmationPending);
    const auto no_break = AlertsChart({99, 101, 100.5f});
    list.CheckBarUpdate(true, "NQ", "D", no_break->GetLastBar(), no_break.get());
    list.FirePending();
    EXPECT_EQ(chart_alert->Status, 0);
    const auto broken = AlertsChart({99, 101, 98});   // close 98 below the previous low 100
    list.CheckBarUpdate(true, "NQ", "D", broken->GetLastBar(), broken.get());
    list.FirePending();
    EXPECT_EQ(chart_alert->Status, 1);
}

TEST_F(AlertsTest, FiringStepsInOrder) {
    std::ofstream(dir_ / "bin" / "SOUNDS" / "ding.wav") << "RIFF";
    TAlertList list(host_, Path());
    list.SetEmailEnabled(true);
    TAlert* alert = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
    alert->Sound = "ding.wav";
    alert->SendEmail = true;
    alert->Comment = "breakout";
    steps_.clear();
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46001, 101), nullptr);
    list.FirePending();
    EXPECT_EQ(steps_, (std::vector<std::string>{"notify", "sound ding.wav", "flash", "email ES CL > 100 breakout"}));
    EXPECT_EQ(alert->Status, 1);
    // The save after firing keeps the state.
    TAlertList again(host_, Path());
    ASSERT_TRUE(again.LoadFromFile(false));
    EXPECT_EQ(again.Item(0)->Status, 1);
    EXPECT_NE(again.Item(0)->TriggerTime, 0);

    // Pop-up on: the auto-flip stops and the alert window shows (none is
    // built here, so only the log says so); e-mail off in the list: none.
    popup_ = true;
    list.SetEmailEnabled(false);
    alert->Rearm();
    alert->Sound = "../../etc/passwd";   // only names in the sounds folder play
    steps_.clear();
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46002, 101), nullptr);
    list.FirePending();
    EXPECT_EQ(steps_, (std::vector<std::string>{"notify", "stop flip"}));
}

TEST_F(AlertsTest, FormulasAreNumberedInCompileOrderAndAChartBoxAlertIsNotKept) {
    TAlertList list(host_, Path());
    TAlert* a = AddQuiet(list, kAlertLastBar, "ES", "CL > 1");
    const int32_t n = AlertFormulaCounter();
    EXPECT_EQ(a->CompiledName(), "formula" + std::to_string(n));
    a->CompileFormula();
    EXPECT_EQ(a->CompiledName(), "formula" + std::to_string(n + 1));
    TAlertRequest r;
    r.kind = kAlertDualTimeFrame;
    r.symbol = "Dummy Symbol";
    r.interval = "Dummy Interval";
    r.formula = "x";
    r.quiet = true;
    struct NoPane : IBacktestPane {
        TChart* Chart() override { return nullptr; }
        TBacktestHitList& Hits() override { throw std::logic_error("no hits"); }
        void Repaint() override {}
    } box;
    r.chart_box = &box;
    EXPECT_EQ(list.AddAlert(r), nullptr);
    EXPECT_EQ(list.Count(), 1);
    // Without a setup dialog a non-quiet alert is not added.
    r.chart_box = nullptr;
    r.quiet = false;
    EXPECT_EQ(list.AddAlert(r), nullptr);
    EXPECT_TRUE(log_.Has("The alert setup dialog is not built yet"));
}

// Time and range alerts stored by earlier builds under each locale: the
// en_US slash date and the de_DE dotted date in their formulas, and the C
// locale's, whose condition could not be read then, stored with an empty
// formula. Loaded under each locale, each fires exactly on the first bar
// past its date (inside its range) and never outside the range.
TEST_F(AlertsTest, StoredDateAlertsOfEveryEarlierFormFireWhenTheirDatePasses) {
    using date_alert_bars::UserDateForms;
    using date_alert_bars::WrittenUnder;
    const double day = civil::SerialFromYmd(2027, 3, 14), end = civil::SerialFromYmd(2027, 3, 24);
    const std::vector<TBar> bars = fixtures::Weekdays(civil::SerialFromYmd(2027, 3, 1), 30);
    struct Stored { const char* writer; const char* time_formula; const char* range_formula; };
    const Stored stored[] = {
        {"en_US", "DT()>3/14/2027", "range(DT(),3/14/2027,3/24/2027)"},
        {"de_DE", "DT()>14.03.2027", "range(DT(),14.03.2027,24.03.2027)"},
        {"fr_FR", "DT()>14/03/2027", "range(DT(),14/03/2027,24/03/2027)"},
        {"C", "", ""},
    };
    const TDateLocale saved = CurrentDateLocale();
    for (const date_alert_bars::TUserDates& reader : UserDateForms()) {
        for (const Stored& form : stored) {
            const std::string what = std::string(form.writer) + " form read under " + reader.name;
            const TDateLocale* writer = nullptr;
            for (const auto& f : UserDateForms())
                if (std::string(f.name) == form.writer) writer = &f.locale;
            ASSERT_NE(writer, nullptr);
            {
                TAlertList list(host_, Path());
                TAlert* time = AddQuiet(list, kAlertFullChart, "ES", "1");
                TAlert* range = AddQuiet(list, kAlertFullChart, "ES", "1");
                ASSERT_TRUE(time && range);
                time->SyntaxFormula = clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                                      date_alert_bars::EarlierTimeClause(*writer, false, day);
                range->SyntaxFormula = date_alert_bars::EarlierTimeBetweenClause(*writer, "<", "<", false, day, end);
                time->Formula = form.time_formula;
                range->Formula = form.range_formula;
                time->UserFormula = range->UserFormula = "";
                ASSERT_TRUE(list.SaveToFile());
            }
            SetDateLocale(reader.locale);
            TAlertList list(host_, Path());
            list.LoadFromFile(false);
            ASSERT_EQ(list.Count(), 2) << what;
            // The bars arrive one by one; the first at which each fires.
            double time_fired = 0, range_fired = 0;
            for (size_t n = 1; n <= bars.size(); ++n) {
                const auto chart = TChart::CreateFromBars(
                    'D', 2, std::vector<TBar>(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(n)));
                list.CheckBarUpdate(false, "ES", "D", bars[n - 1], chart.get());
                list.FirePending();
                if (!time_fired && list.Item(0)->Status == 1) time_fired = bars[n - 1].Date;
                if (!range_fired && list.Item(1)->Status == 1) range_fired = bars[n - 1].Date;
            }
            EXPECT_EQ(time_fired, civil::SerialFromYmd(2027, 3, 15)) << what;
            EXPECT_EQ(range_fired, civil::SerialFromYmd(2027, 3, 15)) << what;
            // Past the range, the range alert stays quiet.
            list.Item(1)->Rearm();
            const auto whole = TChart::CreateFromBars('D', 2, bars);
            list.CheckBarUpdate(false, "ES", "D", bars.back(), whole.get());
            list.FirePending();
            EXPECT_EQ(list.Item(1)->Status, 0) << what;
            SetDateLocale(saved);
        }
    }
}

// A time alert whose clause holds a date of an order of day and month not
// known from the text itself (11/12/2026, 12 November under en_US, and
// 12/11/2026 under fr_FR), stored with the formula written year first beside
// it, and one stored with the clause's own text as its formula, read under
// every locale: the alert's dates are turned into the one form every locale
// reads, its clause, its formula and the condition shown name one day, and
// it fires on the first bar past that day. A formula written year first
// tells that day; the clause's own text is read in the reader's order, so
// under its writer's locale it keeps its day.
TEST_F(AlertsTest, AStoredSlashDateMeansOneDayUnderEveryLocale) {
    const double day = civil::SerialFromYmd(2026, 11, 12);
    const std::vector<TBar> bars = fixtures::Weekdays(civil::SerialFromYmd(2026, 11, 2), 30);
    struct Stored { const char* writer; const char* written; bool formula_year_first; };
    const Stored stored[] = {
        {"en_US", "11/12/2026", true}, {"fr_FR", "12/11/2026", true},
        {"en_US", "11/12/2026", false}, {"fr_FR", "12/11/2026", false},
    };
    const TDateLocale saved = CurrentDateLocale();
    for (const Stored& form : stored) {
        for (const date_alert_bars::TUserDates& reader : date_alert_bars::UserDateForms()) {
            const std::string what = std::string(form.writer) + (form.formula_year_first ? " " : " oldest ") +
                                     "form read under " + reader.name;
            const TDateLocale& writer = date_alert_bars::UserDatesOf(form.writer);
            {
                SetDateLocale(saved);
                TAlertList list(host_, Path());
                TAlert* time = AddQuiet(list, kAlertFullChart, "ES", "1");
                ASSERT_NE(time, nullptr);
                time->SyntaxFormula = clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                                      date_alert_bars::EarlierTimeClause(writer, false, day);
                ASSERT_NE(time->SyntaxFormula.find(form.written), std::string::npos) << what;
                time->Formula = std::string("DT()>") + (form.formula_year_first ? "2026/11/12" : form.written);
                time->UserFormula = std::string("time>") + form.written;
                ASSERT_TRUE(list.SaveToFile());
            }
            SetDateLocale(reader.locale);
            TAlertList list(host_, Path());
            list.LoadFromFile(false);
            ASSERT_EQ(list.Count(), 1) << what;
            TAlert* alert = list.Item(0);
            const clauses::TDecodedClauses shown = clauses::DecodeClauseText(alert->SyntaxFormula);
            EXPECT_EQ(shown.error, "") << what;
            EXPECT_EQ(alert->Formula, shown.formula) << what;
            // The condition shown follows the clause, in this user's short date.
            EXPECT_EQ(alert->UserFormula, shown.display) << what;
            const bool known = form.formula_year_first || reader.name == std::string(form.writer);
            if (!known) {
                SetDateLocale(saved);
                continue;
            }
            EXPECT_NE(alert->SyntaxFormula.find("2026/11/12"), std::string::npos) << what;
            EXPECT_EQ(alert->SyntaxFormula.find(form.written), std::string::npos) << what;
            EXPECT_EQ(shown.display, "time>" + clauses::ClauseDateText(day, false, false)) << what;
            EXPECT_EQ(alert->Formula, "DT()>2026/11/12") << what;
            double fired = 0;
            for (size_t n = 1; n <= bars.size(); ++n) {
                const auto chart = TChart::CreateFromBars(
                    'D', 2, std::vector<TBar>(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(n)));
                list.CheckBarUpdate(false, "ES", "D", bars[n - 1], chart.get());
                list.FirePending();
                if (!fired && alert->Status == 1) fired = bars[n - 1].Date;
            }
            EXPECT_EQ(fired, civil::SerialFromYmd(2026, 11, 13)) << what << ": the first bar past 12 November";
            // Saved again, the file holds the one form, which reads alike
            // under every locale.
            ASSERT_TRUE(list.SaveToFile());
            for (const date_alert_bars::TUserDates& next : date_alert_bars::UserDateForms()) {
                SetDateLocale(next.locale);
                TAlertList again(host_, Path());
                again.LoadFromFile(false);
                ASSERT_EQ(again.Count(), 1) << what;
                EXPECT_EQ(again.Item(0)->Formula, "DT()>2026/11/12") << what << ", then under " << next.name;
                EXPECT_EQ(again.Item(0)->SyntaxFormula, alert->SyntaxFormula) << what << ", then under " << next.name;
            }
            SetDateLocale(saved);
        }
    }
}

// A file of the earliest form, the formulas too in the writer's short date,
// whose time alert alone cannot tell 12 November from 11 December: a range
// alert of the same file ending on 20 November tells the writer's order, so
// under every locale the time alert means 12 November.
TEST_F(AlertsTest, AnEarliestFilesOtherDatesTellAnAmbiguousDatesDay) {
    const double day = civil::SerialFromYmd(2026, 11, 12), end = civil::SerialFromYmd(2026, 11, 20);
    const TDateLocale saved = CurrentDateLocale();
    for (const char* writer_name : {"en_US", "fr_FR"}) {
        const TDateLocale& writer = date_alert_bars::UserDatesOf(writer_name);
        const auto written = [&](double d) { return date_alert_bars::EarlierClauseDate(writer, d, false, false); };
        for (const date_alert_bars::TUserDates& reader : date_alert_bars::UserDateForms()) {
            const std::string what = std::string(writer_name) + " file read under " + reader.name;
            SetDateLocale(saved);
            {
                TAlertList list(host_, Path());
                TAlert* time = AddQuiet(list, kAlertFullChart, "ES", "1");
                TAlert* range = AddQuiet(list, kAlertFullChart, "ES", "1");
                ASSERT_TRUE(time && range);
                time->SyntaxFormula = clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                                      date_alert_bars::EarlierTimeClause(writer, false, day);
                time->Formula = "DT()>" + written(day);
                range->SyntaxFormula = date_alert_bars::EarlierTimeBetweenClause(writer, "<", "<", false, day, end);
                range->Formula = "range(DT()," + written(day) + "," + written(end) + ")";
                time->UserFormula = range->UserFormula = "";
                ASSERT_TRUE(list.SaveToFile());
            }
            SetDateLocale(reader.locale);
            TAlertList list(host_, Path());
            list.LoadFromFile(false);
            ASSERT_EQ(list.Count(), 2) << what;
            EXPECT_EQ(list.Item(0)->Formula, "DT()>2026/11/12") << what;
            EXPECT_EQ(list.Item(1)->Formula, "range(DT(),2026/11/12,2026/11/20)") << what;
            EXPECT_EQ(clauses::DecodeClauseText(list.Item(0)->SyntaxFormula).display,
                      "time>" + clauses::ClauseDateText(day, false, false))
                << what;
        }
    }
    SetDateLocale(saved);
}

// An alert made now keeps its clause's dates in the one form, and the
// condition shown is each reader's short date.
TEST_F(AlertsTest, AnAlertMadeUnderAnyLocaleReadsItsDateUnderEveryOther) {
    const double day = civil::SerialFromYmd(2026, 11, 12);
    const TDateLocale saved = CurrentDateLocale();
    for (const date_alert_bars::TUserDates& writer : date_alert_bars::UserDateForms()) {
        SetDateLocale(writer.locale);
        {
            TAlertList list(host_, Path());
            const std::string clause = clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                                       clauses::EncodeTimeClause(false, day);
            const clauses::TDecodedClauses decoded = clauses::DecodeClauseText(clause);
            TAlert* time = AddQuiet(list, kAlertFullChart, "ES", decoded.formula);
            ASSERT_NE(time, nullptr);
            time->SyntaxFormula = clause;
            time->UserFormula = decoded.display;
            ASSERT_TRUE(list.SaveToFile());
        }
        for (const date_alert_bars::TUserDates& reader : date_alert_bars::UserDateForms()) {
            const std::string what = std::string(writer.name) + " alert read under " + reader.name;
            SetDateLocale(reader.locale);
            TAlertList list(host_, Path());
            list.LoadFromFile(false);
            ASSERT_EQ(list.Count(), 1) << what;
            const clauses::TDecodedClauses shown = clauses::DecodeClauseText(list.Item(0)->SyntaxFormula);
            EXPECT_EQ(list.Item(0)->Formula, "DT()>2026/11/12") << what;
            EXPECT_EQ(shown.formula, "DT()>2026/11/12") << what;
            EXPECT_EQ(shown.display, "time>" + clauses::ClauseDateText(day, false, false)) << what;
            // The condition the Alerts window shows, in this user's short date.
            EXPECT_EQ(list.Item(0)->UserFormula, shown.display) << what;
        }
    }
    SetDateLocale(saved);
}

// An alert whose formula writes a number with a decimal comma inside a call
// does not fire; the log names the function and the comma.
TEST_F(AlertsTest, ADecimalCommaInACallIsLoggedByTheFunctionAndTheComma) {
    TAlertList list(host_, Path());
    TAlert* alert = AddQuiet(list, kAlertFullChart, "ES", "ABS(-1,5) > 1");
    ASSERT_NE(alert, nullptr);
    const auto daily = AlertsChart({95, 98, 100});
    list.CheckBarUpdate(false, "ES", "D", AlertsBar(46002, 100), daily.get());
    list.FirePending();
    EXPECT_EQ(alert->Status, 0);
    EXPECT_TRUE(log_.Has("ABS(-1,5) > 1 : Abs requires 1 parameters. It was given 2: a ',' separates parameters, "
                         "so the decimal point of a number is '.', as in 1.5."))
        << (log_.lines.empty() ? std::string("(no line)") : log_.lines.back());
}

// A Dual Time Frame alert stored with a long period of no multiple of its
// chart's minutes is not tested on slow bars of other bounds: it says so
// once, and keeps what was stored.
TEST_F(AlertsTest, ADualTimeFrameLongPeriodOfNoMultipleIsToldNotTested) {
    TAlertList list(host_, Path());
    TAlertRequest r;
    r.kind = kAlertDualTimeFrame;
    r.symbol = "ES";
    r.interval = "5";
    r.formula = "QV Dual Time Frame Momentum Alert";
    r.quiet = true;
    auto* dual = static_cast<TQVDualTimeFrameMomentumAlert*>(list.AddAlert(r));
    ASSERT_NE(dual, nullptr);
    dual->SetSlowLengths(3, 3, 2, 2, 20, 80);
    dual->SetFastLengths(3, 3, 2, 2, 20, 80);
    dual->SlowChartType = 'I';
    dual->SlowChartInterval = 7;
    std::vector<TBar> bars;
    for (int i = 0; i < 200; ++i) bars.push_back(AlertsBar(46000 + 0.5 + i * 5.0 / 1440, 100 + (i % 7)));
    const auto chart = TChart::CreateFromBars('I', 2, bars);
    for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(dual->EvaluateFormula(*chart));
    int told = 0;
    for (const auto& line : log_.lines)
        told += line.find("The Dual Time Frame alert of ES is not tested: its long period of 7 minute bars is no "
                          "multiple of the chart's 5 minutes.") != std::string::npos;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(dual->SlowChartInterval, 7) << "what was stored is kept";
    ASSERT_TRUE(list.SaveToFile());
    TAlertList again(host_, Path());
    again.LoadFromFile(false);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(static_cast<TQVDualTimeFrameMomentumAlert*>(again.Item(0))->SlowChartInterval, 7);
}

// A trigger time the user read under one locale (and an older file holds)
// reads back whole under that locale: the plain locale's short date names
// the month, the others run day and month in their own order.
TEST_F(AlertsTest, ATriggerTimeShownUnderEveryLocaleReadsBackWhole) {
    struct Case { const char* locale; const char* pattern; const char* shown; };
    const Case cases[] = {
        {"C", "d mmm yyyy", "11 Dec 2026 10:15:30"},
        {"en_US", "m/d/yyyy", "12/11/2026 10:15:30"},
        {"de_DE", "dd.mm.yyyy", "11.12.2026 10:15:30"},
        {"en_GB", "dd/mm/yyyy", "11/12/2026 10:15:30"},
        {"fr_FR", "dd/mm/yyyy", "11/12/2026 10:15:30"},
    };
    const TDateLocale saved = CurrentDateLocale();
    const double fired = fixtures::At(2026, 12, 11, 10, 15, 30);
    TAlertList list(host_, Path());
    TAlert* alert = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
    for (const Case& c : cases) {
        TDateLocale l = saved;
        l.ShortDateFormat = c.pattern;
        SetDateLocale(l);
        EXPECT_EQ(AlertTimeText(fired), c.shown) << c.locale;
        double back = 0;
        EXPECT_TRUE(ParseAlertTime(c.shown, back)) << c.locale;
        EXPECT_DOUBLE_EQ(back, fired) << c.locale;
        alert->SetTriggered(c.shown);
        EXPECT_DOUBLE_EQ(alert->TriggerTime, fired) << c.locale << ": not the time of opening";
        alert->SetTriggered("2026-12-11 10:15:30");
        EXPECT_DOUBLE_EQ(alert->TriggerTime, fired) << c.locale;
    }
    SetDateLocale(saved);
}

TEST_F(AlertsTest, FileRoundTripDefaultsAndBadInput) {
    {
        TAlertList list(host_, Path());
        list.SetEmailEnabled(true);
        TAlert* a = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
        a->Group = "G1";
        a->Comment = "c \"quoted\" <&>";
        a->SendEmail = true;
        a->SetTriggered("2026-12-14 10:15:30");
        AddQuiet(list, kAlertFullChart, "NQ", "CL < 50");
        TAlertRequest dual;
        dual.kind = kAlertDualTimeFrame;
        dual.symbol = "CL";
        dual.interval = "M";
        dual.formula = "QV Dual Time Frame Momentum Alert";
        dual.quiet = true;
        list.AddAlert(dual);
        TAlertRequest obos = dual;
        obos.kind = kAlertQVOscObOs;
        list.AddAlert(obos);
        ASSERT_TRUE(list.SaveToFile());
    }
    TAlertList back(host_, Path());
    ASSERT_TRUE(back.LoadFromFile(false));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_TRUE(back.EmailEnabled());
    EXPECT_EQ(back.Item(0)->Group, "G1");
    EXPECT_EQ(back.Item(0)->Comment, "c \"quoted\" <&>");
    EXPECT_EQ(back.Item(0)->Status, 1);
    EXPECT_EQ(back.Item(0)->GetTriggerTimeText(), "12/14/2026 10:15:30");
    EXPECT_EQ(back.Item(1)->GetKind(), kAlertFullChart);
    auto* dual = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(back.Item(2));
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->SlowChartType, 'Q');
    EXPECT_TRUE(dual->CompleteBarOnly);
    EXPECT_EQ(dynamic_cast<TQVOscOBorOSAlert*>(back.Item(3))->OBOSTrigger, 2);

    // Defaults for missing attributes, comments and instructions between
    // the elements, no properties, a trigger time in the older short form.
    std::ofstream(Path()) << "<?xml version=\"1.0\"?><QV6 version=\"6.01\"><alerts>\n"
                             "<!-- note --><barAlert symbol=\"ES\" formula=\"CL &gt; 1\" status=\"1\" "
                             "triggerTime=\"12/1/2026 9:30:00\" live=\"True\"/><?pi x?>\n"
                             "<DualTimeFrameAlert symbol=\"X\"/><indcatorAlert/><unknown/></alerts></QV6>";
    TAlertList defaults(host_, Path());
    ASSERT_TRUE(defaults.LoadFromFile(false));
    ASSERT_EQ(defaults.Count(), 2);
    EXPECT_FALSE(defaults.EmailEnabled());
    EXPECT_TRUE(defaults.Item(0)->Live);
    EXPECT_EQ(defaults.Item(0)->GetTriggerTimeText(), "12/1/2026 09:30:00");
    auto* d = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(defaults.Item(1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::vector<int>({d->SlowRSILength, d->SlowStochLength, d->SlowMA1Length, d->SlowMA2Length,
                                d->SlowLowerPct, d->SlowUpperPct, d->FastUpperPct, d->SlowChartInterval}),
              std::vector<int>({13, 8, 8, 5, 20, 80, 80, 60}));
    EXPECT_EQ(d->SlowChartType, 'D');

    // A file that does not read: the message says where and why, the list is empty.
    struct Damaged {
        const char* name;
        const char* text;
        const char* where;
    };
    const Damaged damaged[] = {
        {"not xml", "this is not xml <", ": line 1, column "},
        {"cut on its third line", "<?xml version=\"1.0\"?>\n<QV6 version=\"6.01\">\n<alerts><barAlert symbol=\"A",
         ": line 3, column "},
        {"a bad attribute", "<QV6>\n<alerts>\n\n<barAlert symbol=A/>", ": line 4, column "},
    };
    for (const Damaged& c : damaged) {
        std::ofstream(Path()) << c.text;
        TScriptedPrompt prompt;
        TAlertList broken(host_, Path());
        EXPECT_FALSE(broken.LoadFromFile(false)) << c.name;
        ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
        const std::string& told = prompt.messages[0];
        EXPECT_EQ(told.rfind("error in \"" + Path() + "\"" + c.where, 0), 0u) << c.name << ": " << told;
        EXPECT_GT(told.size(), told.find(": ", told.find("column")) + 3) << c.name << ": " << told << " says no why";
        EXPECT_EQ(broken.Count(), 0) << c.name;
    }
}

TEST_F(AlertsTest, ABadFormulaInTheMiddleKeepsEveryAlertAndABackup) {
    TScriptedPrompt prompt;
    const std::string text = "<?xml version=\"1.0\"?><QV6 version=\"6.01\"><properties emailEnabled=\"0\"/><alerts>"
                             "<barAlert symbol=\"A\" formula=\"CL &gt; 1\"/>"
                             "<barAlert symbol=\"B\" formula=\"CL &gt;&gt; (\" userFormula=\"broken\"/>"
                             "<barAlert symbol=\"C\" formula=\"CL &lt; 1\"/></alerts></QV6>";
    std::ofstream(Path()) << text;
    TAlertList list(host_, Path());
    EXPECT_FALSE(list.LoadFromFile(false));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.Item(1)->HasCompiledFormula());
    EXPECT_TRUE(list.Item(2)->HasCompiledFormula());
    // An uncompiled alert never hits.
    list.CheckBarUpdate(false, "B", "D", AlertsBar(46001, 5), nullptr);
    list.FirePending();
    EXPECT_EQ(list.Item(1)->Status, 0);
    // The first save keeps the old file aside and writes all three back.
    ASSERT_TRUE(list.SaveToFile());
    std::stringstream kept;
    kept << std::ifstream(Path() + ".bak").rdbuf();
    EXPECT_EQ(kept.str(), text);
    TAlertList again(host_, Path());
    again.LoadFromFile(false);
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again.Item(1)->Formula, "CL >> (");
    // The next unclean load keeps its file beside the first copy, not over it.
    std::stringstream second;
    second << std::ifstream(Path()).rdbuf();
    ASSERT_TRUE(again.SaveToFile());
    std::stringstream first_kept, second_kept;
    first_kept << std::ifstream(Path() + ".bak").rdbuf();
    second_kept << std::ifstream(Path() + ".bak2").rdbuf();
    EXPECT_EQ(first_kept.str(), text);
    EXPECT_EQ(second_kept.str(), second.str());
}

// ---- the feed dropping and coming back ----

class AlertsFeed : public IESignalFeed {
public:
    bool connected = true;
    std::vector<std::string> refuse;   // symbols the feed does not know
    std::map<int, TESignalBarCallback> live;
    int next = 1;
    bool FeedExists() const override { return connected; }
    bool ConfirmConnection() override { return connected; }
    TESignalRequestResult RequestData(const TESignalRequest& r) override {
        TESignalRequestResult result;
        if (!connected || std::find(refuse.begin(), refuse.end(), r.symbol) != refuse.end()) return result;
        result.handle = next++;
        live[result.handle] = r.on_quote;
        return result;
    }
    void CancelRequest(int handle) override { live.erase(handle); }
};

TEST_F(AlertsTest, AFeedDropLosesNothingAndRestartMakesEveryAlertListen) {
    AlertsFeed feed;
    IESignalFeed* previous_feed = SetESignalFeed(&feed);
    TListenerList listeners([] { return kDataFeedESignal; });
    TListenerList* previous_list = SetGlobalListenerList(&listeners);
    {
        TAlertList list(host_, Path());
        TAlert* es = AddQuiet(list, kAlertLastBar, "ES", "CL > 100");
        TAlert* nq = AddQuiet(list, kAlertLastBar, "NQ", "CL > 100");
        TAlert* zz = AddQuiet(list, kAlertLastBar, "ZZ", "CL > 100");
        for (TAlert* a : {es, nq, zz}) {
            a->Live = true;
            a->Subscribe(false);
        }
        EXPECT_FALSE(list.HasInactiveLiveAlert());

        feed.connected = false;
        feed.live.clear();
        NotifyFeedConnectionLost(kDataFeedESignal);
        EXPECT_TRUE(list.HasInactiveLiveAlert());   // "A?"
        ASSERT_TRUE(list.SaveToFile());
        EXPECT_EQ(list.Count(), 3);

        // Still down: the walk stops at once and nothing changes.
        list.RestartListeners();
        EXPECT_FALSE(es->IsListening());

        // Back, with one symbol the feed no longer knows: the others listen.
        feed.connected = true;
        feed.refuse = {"NQ"};
        list.RestartListeners();
        EXPECT_TRUE(es->IsListening());
        EXPECT_FALSE(nq->IsListening());
        EXPECT_TRUE(zz->IsListening());

        // A crossing on the first bar after the reconnect fires exactly once.
        steps_.clear();
        for (auto& [handle, on_quote] : std::map<int, TESignalBarCallback>(feed.live))
            on_quote(TESignalQuoteView{46001.5, 99, 102, 98, 101, 10});
        for (auto& [handle, on_quote] : std::map<int, TESignalBarCallback>(feed.live))
            on_quote(TESignalQuoteView{46001.6, 99, 102, 98, 101.5, 12});
        list.FirePending();
        EXPECT_EQ(es->Status, 1);
        EXPECT_EQ(zz->Status, 1);
        EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "flash"), 2);
    }
    TAlertList reloaded(host_, Path());
    reloaded.LoadFromFile(false);
    EXPECT_EQ(reloaded.Count(), 3);
    SetGlobalListenerList(previous_list);
    SetESignalFeed(previous_feed);
}

// ---- an analysis's alert ----

class AlertingAnalysis : public TQvAnalysis {
public:
    AlertingAnalysis() : TQvAnalysis(nullptr) {}
    bool SupportsAlert() const override { return true; }
    bool AlertTriggered() const override { return hit; }
    std::string GetAlertFormulaText() const override { return "ATR stop crossed"; }
    std::string GetAnalysisTag() const override { return "test"; }
    bool hit = false;
};

TEST_F(AlertsTest, AnAnalysisAndItsAlertGoTogetherOnce) {
    TAlertList list(host_, Path());
    IIndicatorAlertList* previous = IndicatorAlertList();
    SetIndicatorAlertList(&list);
    int released = 0;
    auto owned = std::make_unique<AlertingAnalysis>();
    owned->SetReleaseHandler([&](TQvAnalysis&) {
        ++released;
        owned.reset();
    });
    owned->CreateAlert();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0)->UserFormula, "ATR stop crossed");
    EXPECT_EQ(list.Item(0)->SyntaxFormula, "No Formula");
    // Its condition fires through the chart's updates.
    const auto chart = AlertsChart({1, 2, 3});
    owned->hit = true;
    list.CheckBarUpdate(false, "", "", chart->GetLastBar(), chart.get());
    list.FirePending();
    EXPECT_EQ(list.Item(0)->Status, 1);
    // Deleting the alert frees the analysis once.
    list.DeleteAlert(list.Item(0));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(owned, nullptr);

    // Freeing the analysis deletes its alert.
    auto second = std::make_unique<AlertingAnalysis>();
    second->CreateAlert();
    ASSERT_EQ(list.Count(), 1);
    second.reset();
    EXPECT_EQ(list.Count(), 0);
    // Analysis alerts are written empty and not read back.
    auto third = std::make_unique<AlertingAnalysis>();
    third->CreateAlert();
    list.SaveToFile();
    TAlertList back(host_, Path());
    back.LoadFromFile(false);
    EXPECT_EQ(back.Count(), 0);
    third.reset();
    SetIndicatorAlertList(previous);
}

TEST_F(AlertsTest, OscillatorExtremesByTrigger) {
    // After a sideways stretch a rise with no down close lifts the RSI bar by
    // bar, so its stochastic and both averages end at the top.
    std::vector<float> rising;
    for (int i = 0; i < 40; ++i) rising.push_back(50.f + (i % 2 ? 1.f : -1.f));
    for (int i = 1; i <= 40; ++i) rising.push_back(51.f + static_cast<float>(i));
    const auto chart = AlertsChart(rising);
    for (const auto& [trigger, hits] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}, {3, false}}) {
        TAlertList list(host_, Path());
        TAlertRequest r;
        r.kind = kAlertQVOscObOs;
        r.symbol = "ES";
        r.interval = "D";
        r.formula = "QV Oscillator Alert";
        r.quiet = true;
        auto* alert = static_cast<TQVOscOBorOSAlert*>(list.AddAlert(r));
        alert->OBOSTrigger = trigger;
        // A new alert has no numbers of its own until its dialog gives them.
        EXPECT_EQ(alert->RSILength, 0);
        alert->RSILength = 13, alert->StochLength = 8, alert->MA1Length = 8, alert->MA2Length = 5;
        alert->LowerPct = 20, alert->UpperPct = 80;
        EXPECT_EQ(alert->Check(chart.get()), hits) << trigger;
        EXPECT_EQ(alert->StateText, hits ? "Overbought" : "") << trigger;
    }
}

TEST_F(AlertsTest, AFailedSaveIsShownOnceUntilASaveSucceeds) {
    // A folder that is a file: no process, root included, can write there.
    std::ofstream(dir_ / "alerts") << "not a folder";
    TScriptedPrompt prompt;
    const std::string path = (dir_ / "alerts" / "alerts.qv").string();
    TAlertList list(host_, path);
    AddQuiet(list, kAlertLastBar, "ES", "C > 1");
    AddQuiet(list, kAlertLastBar, "NQ", "C > 1");
    const std::string message = "Unable to save Alert list. \"" + path + "\" could not be written: Not a directory";
    EXPECT_EQ(prompt.messages, std::vector<std::string>{message});
    int logged = 0;
    for (const auto& line : log_.lines) logged += line == message;
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(list.Count(), 2) << "the list in memory is kept";
}

// An alert file that did not read is copied aside before it is written over;
// when no copy can be kept (here the file is larger than the file-size limit
// lets any file be written, which stops root too) it is left as it is and the
// user is told why. Once a copy can be kept the list is written.
TEST_F(AlertsTest, ADamagedFileWhoseCopyCannotBeKeptIsLeftAsItIs) {
    const std::string damaged = "<?xml version=\"1.0\"?><QV6 version=\"6.01\"><alerts>"
                                "<barAlert symbol=\"A\" formula=\"CL &gt; 1\"/>" +
                                std::string(8000, '\x01');
    std::ofstream(Path(), std::ios::binary) << damaged;
    TScriptedPrompt prompt;
    TAlertList list(host_, Path());
    EXPECT_FALSE(list.LoadFromFile(false));
    const size_t told_at_load = prompt.messages.size();

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    AddQuiet(list, kAlertLastBar, "ES", "C > 1");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(child_process::FileText(Path()), damaged);
    EXPECT_FALSE(fs::exists(Path() + ".bak")) << "no part of a copy is left beside it";
    ASSERT_EQ(prompt.messages.size(), told_at_load + 1);
    EXPECT_EQ(prompt.messages.back(), "The alert list \"" + Path() +
                                          "\" was damaged when it was read, and no copy of it can be kept "
                                          "(File too large); it was not replaced.");
    EXPECT_EQ(list.Count(), 1) << "the list in memory is kept";

    AddQuiet(list, kAlertLastBar, "NQ", "C > 1");
    EXPECT_EQ(child_process::FileText(Path() + ".bak"), damaged);
    const std::string written = child_process::FileText(Path());
    EXPECT_NE(written.find("\"ES\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"NQ\""), std::string::npos) << written;
}

// On a full disk the message says so, and the file keeps the alerts saved before.
TEST_F(AlertsTest, ASaveOnAFullDiskNamesTheReasonAndKeepsTheFile) {
    child_process::TSmallDisk disk("alerts_full");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::string path = (disk.Folder() / "alerts.qv").string();
    TScriptedPrompt prompt;
    TAlertList list(host_, path);
    AddQuiet(list, kAlertLastBar, "ES", "C > 1");
    const std::string saved = child_process::FileText(path);
    ASSERT_NE(saved.find("ES"), std::string::npos);
    disk.Fill();
    AddQuiet(list, kAlertLastBar, "NQ", "C > 1");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Unable to save Alert list. \"" + path + "\" could not be written: No space left on device");
    EXPECT_EQ(child_process::FileText(path), saved);
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace alerts_test
