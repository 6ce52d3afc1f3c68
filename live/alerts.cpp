// alerts.cpp — see alerts.h.
#include "live/alerts.h"

#include "chart/line_xml.h"
#include "core/alert_interval.h"
#include "core/bar_list.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/iso_date_time.h"
#include "core/log.h"
#include "core/price_array.h"
#include "core/time_converter.h"
#include "core/text_utils.h"
#include "core/xml_attr.h"
#include "platform/file_lookup.h"
#include "studies/formula_clauses.h"
#include "studies/formula_table.h"
#include "studies/incremental_series.h"
#include "studies/qv_analysis.h"
#include "studies/qv_oscillator_state.h"
#include "studies/study.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Tests single alerts and carries them from hit to trigger, using one set of formula variables and
// a one-bar scratch chart that they share. A bar update comes in through CheckChart and feed data
// through Notify; both run the kind's Check and post a hit to the owning list, which later calls
// Trigger to mark, sound, mail, show and save. The formula kinds pass through
// EvaluateWithConfirmation, which can hold a hit back until a bar breaks the one before it.
// Because the variables are shared, one test must finish before the next begins. Backtest sends a
// growing copy of a chart through the same Check.
uint64_t next_alert_id = 1;
int32_t alert_formula_counter = 0;

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// One set of formula variables serves the alerts. It starts on the scratch chart at first use;
// after that a formula kind's Check points it at the chart it tests, so no code may rely on the
// chart another alert left there.
formula::TVariables& AlertVariables() {
    static formula::TVariables variables;
    static const bool bound = [] {
        variables.SetChart(&AlertScratchChart());
        return true;
    }();
    (void)bound;
    return variables;
}

TChart& AlertScratchChart() {
    // A chart of one daily bar with zero prices until the first ReplaceLastBar. It lives until the
    // program ends and is shared, so its last bar is whatever CheckBarUpdate or Notify put there
    // last.
    static const std::unique_ptr<TChart> chart = TChart::CreateFromBar('D', NowSerial(), 0, 0, 0, 0, 0, 0);
    return *chart;
}

void LoadAlertFormulaFolder(const std::string& folder) {
    try {
        AlertVariables().LoadFormulaFolder(folder);
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("The alerts' formula files were not loaded: ") + e.what());
    }
}

int32_t AlertFormulaCounter() { return alert_formula_counter; }

std::string AlertTimeText(double date_time) {
    std::string text = FormatDatePattern(CurrentDateLocale().ShortDateFormat, date_time);
    // A day before day 0 carries its time backwards (see civil::SerialDateTime).
    const double fraction = std::fabs(date_time - std::trunc(date_time));
    // Rounded to whole seconds: 0.75 of a day is 64800 seconds, shown as 18:00:00, and -1.25
    // leaves 0.25, shown as 06:00:00. The remainder keeps a fraction that rounds up to 86400 from
    // showing as 24:00:00; at midnight the date stands alone.
    const long seconds = std::lround(fraction * 86400.0) % 86400;
    if (seconds != 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        text += buf;
    }
    return text;
}

bool ParseAlertTime(const std::string& text, double& date_time) {
    if (ParseIsoDateTime(text, date_time)) return true;
    try {
        date_time = ParseDateTimeText(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Finds a cross of two lines from their last two values: a and b are the first line now and one
// bar before, c and d the second. An upward cross gives 1 if both earlier values were at or under
// lower_pct; a limit of 0 or less switches that condition off. With a lower limit of 20, a rise
// from 15 to 25 against one from 18 to 22 gives 1; had the second line come from 21, the result
// would be 0. Downward is the mirror image with upper_pct and -1.
int QVFastCrossover(float a, float b, float c, float d, int32_t lower_pct, int32_t upper_pct) {
    if (a > c && b <= d && (lower_pct <= 0 || (b <= lower_pct && d <= lower_pct))) return 1;
    if (a < c && b >= d && (upper_pct <= 0 || (b >= upper_pct && d >= upper_pct))) return -1;
    return 0;
}

// Pairs the slow state with the fast cross: "Bull" with 1 is bullish and "BullOB" with -1 bearish,
// while "Bull" with -1 gives an empty text, which the caller takes as no hit.
std::string DualTimeFrameReversal(const std::string& slow_state, int crossover) {
    if ((slow_state == "Bear" || slow_state == "BullOB") && crossover == -1) return "Bearish Reversal";
    if ((slow_state == "Bull" || slow_state == "BearOS") && crossover == 1) return "Bullish Reversal";
    return {};
}

// Tells whether slow bars of this type suit a chart of the interval: weekly ones suit a daily or
// intraday chart but not a weekly one, and minute bars suit intraday charts alone. An empty
// interval counts as daily.
bool SlowIntervalOffered(const std::string& interval, char slow) {
    char c = interval.empty() ? 'D' : static_cast<char>(std::toupper(static_cast<unsigned char>(interval[0])));
    if (c != 'D' && c != 'M' && c != 'W') c = 'I';
    switch (std::toupper(static_cast<unsigned char>(slow))) {
        case 'I':
        case 'D': return c == 'I';
        case 'W': return c == 'D' || c == 'I';
        case 'M': return c != 'M';
        default: return true;   // quarterly
    }
}

TOscillatorSettings ReadOscillatorSettings(const char* section, const std::string& prefix) {
    const TIniFile ini(GetMainIniPath());
    TOscillatorSettings values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = ini.ReadInteger(section, prefix + kOscillatorSettingKeys[i].key, kOscillatorSettingKeys[i].missing);
    return values;
}

namespace {

// A number that is 0 or less (no length nor band an oscillator is computed
// with) takes the QV.INI one, which the alert's window shows in its place.
void TakeShownForUnset(const TOscillatorNumbers& numbers, const char* section, const std::string& prefix) {
    if (std::none_of(numbers.begin(), numbers.end(), [](const int32_t* n) { return *n <= 0; })) return;
    const TOscillatorSettings shown = ReadOscillatorSettings(section, prefix);
    // Index i must mean the same setting in both arrays, so the numbers have to come in the order
    // of kOscillatorSettingKeys.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (*numbers[i] <= 0) *numbers[i] = shown[i];
}

}  // namespace

// ---- TAlert ----

TAlert::TAlert(TAlertList& owner) : owner_(owner), id_(next_alert_id++) {}

// The subscription ends first, so no new data reaches an alert that is going. The compiled formula
// sits in the shared variables, which live on, and must be deleted from there.
TAlert::~TAlert() {
    DropListener();
    if (compiled_) {
        AlertVariables().DeleteFormula(compiled_);
        compiled_ = nullptr;
    }
}

void TAlert::DropListener() {
    if (!listener_) return;
    listener_ = nullptr;
    if (TListenerList* list = GlobalListenerList()) list->Unsubscribe(*this);
}

std::string TAlert::CompiledName() const { return compiled_ ? compiled_->GetName() : std::string(); }

// Does nothing for an alert that is not live or has fired; hence Rearm must reset Status before it
// calls this.
void TAlert::Subscribe(bool ask_to_connect) {
    if (!Live || Status == 1) return;
    if (TListenerList* list = GlobalListenerList()) listener_ = list->Subscribe(*this, ask_to_connect);
}

// True also when no feed is needed, for an alert that is not live or has already fired. So false
// means a live, waiting alert without active data.
bool TAlert::IsListening() const { return !Live || Status == 1 || (listener_ && listener_->Active()); }

void TAlert::RequestData() {
    if (!Live || Status == 1) return;
    if (!listener_) {
        Subscribe(false);
        return;
    }
    if (!listener_->Active() && listener_->FeedConnected()) listener_->Request();
}

// Answers new data from the feed: the newest bar goes into the scratch chart, then the alert tests
// itself. Check gets null, so the whole-chart kinds answer false and a last-bar alert can hit.
// Status stays 0 until the posted Trigger runs, so more data may post again; Trigger ignores the
// repeats.
void TAlert::Notify() {
    if (!listener_ || CompleteBarOnly || Status == 1) return;
    TBar bar = AlertScratchChart().GetLastBar();
    if (!listener_->GetLastBar(bar)) return;
    AlertScratchChart().ReplaceLastBar(bar);
    if (Check(nullptr)) owner_.PostTrigger(*this);
}

void TAlert::CompileFormula() {
    if (Formula.empty()) return;
    formula::TVariables& variables = AlertVariables();
    if (compiled_) {
        variables.DeleteFormula(compiled_);
        // Null before AddFormula: if that throws, the alert is left without a formula and not with
        // a deleted one.
        compiled_ = nullptr;
    }
    ++alert_formula_counter;
    compiled_ = variables.AddFormula("formula" + std::to_string(alert_formula_counter) + " = " + Formula);
}

// HitBarTime becomes the trigger time in Trigger; HitBarIndex marks where the ConfirmHighLow of
// the dual time frame alert starts.
void TAlert::RecordHit(TChart& chart) {
    HitBarTime = chart.GetLastBar().Date;
    HitBarIndex = chart.LastBarIndex();
}

// Expects the shared variables to point at the chart already, which Check sees to. An exception is
// logged and counts as no hit, so one bad formula does not stop the walk over the other alerts.
bool TAlert::EvaluateFormula(TChart& chart) {
    if (!compiled_) return false;
    formula::TVariables& variables = AlertVariables();
    try {
        if (formula::TSeriesManager* series = variables.Series()) variables.SetCurrentBar(series->LastIndex());
        // Emptied first, so the text read after the hit comes from this formula and not from an
        // alert tested before.
        variables.SetCrossoverText({});
        // Written as a negated test so that a NaN result is no hit either.
        if (!(compiled_->GetValue() > 0)) return false;
        RecordHit(chart);
        CrossoverType = variables.CrossoverText();
        return true;
    } catch (const std::exception& e) {
        Log().LogError("Exception in Alert C.T.: " + UserFormula + " : " + e.what());
        return false;
    }
}

bool TAlert::ConfirmHighLow(TChart&) { return true; }

// A plain alert has no test: loaded from an "alert" tag, it is kept and saved but does not fire.
bool TAlert::Check(TChart*) { return false; }

bool TAlert::BreaksPreviousBar(TChart& chart, bool bullish) {
    try {
        const int last = chart.LastBarIndex();
        // Bars count from 1, so bar 2 is the first with a previous one. Bullish needs a close
        // above the previous high: over a high of 105, 105.5 breaks it and 105 does not.
        if (last < 2) return false;
        const TBar& bar = chart.GetBar(last);
        const TBar& previous = chart.GetBar(last - 1);
        return bullish ? bar.Close > previous.High : previous.Low > bar.Close;
    } catch (...) {
        return false;
    }
}

// With RequireBarHighLow a hit takes two steps. The formula's hit sets ConfirmationPending and
// returns false; later calls skip the formula and wait for a close beyond the previous bar. Say
// bar 50 hits bullishly with a high of 105: a close of 104 on bar 51 keeps it waiting, a close of
// 105.5 returns true if ConfirmHighLow agrees. If that refuses, the wait ends and the next call
// tests the formula afresh. Without the option the formula's answer is the result.
bool TAlert::EvaluateWithConfirmation(TChart& chart) {
    if (RequireBarHighLow && ConfirmationPending) {
        if (!BreaksPreviousBar(chart, IsBullish())) return false;
        if (!ConfirmHighLow(chart)) {
            ConfirmationPending = false;
            return false;
        }
        // The alert is dated by the bar that confirmed it; HitBarIndex keeps the bar of the first
        // hit.
        HitBarTime = chart.GetLastBar().Date;
        return true;
    }
    const bool hit = EvaluateFormula(chart);
    if (RequireBarHighLow) {
        ConfirmationPending = hit;
        return false;
    }
    if (hit) HitBarTime = chart.GetLastBar().Date;
    return hit;
}

// Tests the alert against one chart update. A last-bar alert goes by symbol alone; a whole-chart
// one needs its interval too, as its result depends on the chart's bars. A hit is posted and not
// fired, since the list is being walked.
bool TAlert::CheckChart(const std::string& symbol, const std::string& interval, TChart* chart) {
    if (Status == 1) return false;
    if (!SameTextNoCase(Symbol, symbol)) return false;
    if (IsWholeChartKind() && !SameAlertInterval(Interval, interval)) return false;
    if (!Check(chart)) return false;
    owner_.PostTrigger(*this);
    return true;
}

std::unique_ptr<IAlertSetupForm> TAlert::CreateSetupForm() {
    const auto& make = owner_.Host().create_setup_form;
    return make ? make(*this) : nullptr;
}

void TAlert::LoadSetupForm(IAlertSetupForm& form, bool triggered, bool read_only,
                           std::function<void(bool ok)> on_close) {
    form.LoadSetupForm(*this, triggered, read_only, std::move(on_close));
}

void TAlert::ReadSetupForm(IAlertSetupForm& form) {
    form.ReadSetupForm(*this);
    CompileFormula();
}

std::string TAlert::GetTriggerTimeText() const { return Status == 1 ? AlertTimeText(TriggerTime) : std::string(); }

void TAlert::SetTriggered(const std::string& text) {
    Status = 1;
    double t = 0;
    TriggerTime = ParseAlertTime(text, t) ? t : NowSerial();
}

// Status goes back to 0 before Subscribe, which refuses a fired alert. Trigger dropped the
// listener, so a live alert needs a new one, and the user may be asked to connect.
void TAlert::Rearm() {
    Status = 0;
    ConfirmationPending = false;
    TriggerTime = 0;
    if (Live && !listener_) Subscribe(true);
    owner_.SaveToFile();
    owner_.NotifyChanged();
}

bool TAlert::ScenarioChartOpen() const {
    const auto& has = owner_.Host().has_chart_window_with_id;
    return HasScenario() && has && has(Scenario);
}

void TAlert::ShowScenarioChart() const {
    const auto& show = owner_.Host().show_chart_window_with_id;
    if (HasScenario() && show) show(Scenario);
}

bool TAlert::IsChartOpen() const {
    const auto& has = owner_.Host().has_chart_window;
    return IsWholeChartKind() && has && has(Symbol, Interval);
}

bool TAlert::ShowSetupDialog(bool triggered, bool read_only) {
    std::unique_ptr<IAlertSetupForm> form = CreateSetupForm();
    if (!form) {
        Log().LogWarning("The alert setup dialog is not built yet");
        return false;
    }
    LoadSetupForm(*form, triggered, read_only, {});
    if (!form->ExecModal()) return false;
    ReadSetupForm(*form);
    ApplySetup();
    return true;
}

void TAlert::ShowAlertWindow(bool read_only) {
    if (!window_) window_ = CreateSetupForm();
    if (!window_) {
        Log().LogWarning("The alert window is not built yet");
        return;
    }
    TAlertList* list = &owner_;
    const uint64_t id = id_;
    LoadSetupForm(*window_, Status == 1, read_only, [list, id](bool ok) {
        if (!ok) return;
        // The window may outlive a deleted alert's turn: look it up again.
        TAlert* alert = list->FindById(id);
        if (!alert || !alert->window_) return;
        alert->ReadSetupForm(*alert->window_);
        alert->ApplySetup();
    });
    window_->ShowNonModal();
}

void TAlert::Trigger() {
    if (Status == 1) return;
    Status = 1;
    if (Live) DropListener();
    TriggerTime = HitBarTime != 0 ? HitBarTime : NowSerial();
    // Told before the sound, which the host plays to its end.
    owner_.NotifyChanged();
    const TAlertHost& host = owner_.Host();
    if (!Sound.empty() && host.play_sound) {
        // Only a file of the sounds folder: a stored name cannot reach
        // anywhere else.
        const std::string name = fs::path(Sound).filename().string();
        const fs::path path = platform::ResolvePathNoCase(fs::path(GetSoundsFolder()) / name);
        std::error_code ec;
        // A name with a folder part fails the comparison: "sub/ding.wav" has the file name
        // "ding.wav" and is not played. A missing file is passed over in silence.
        if (!name.empty() && name == Sound && fs::is_regular_file(path, ec)) host.play_sound(path.string());
    }
    if (SendEmail && owner_.EmailEnabled() && host.send_email) owner_.PostEmail(*this);
    if (host.alert_popup && host.alert_popup()) {
        if (host.stop_auto_flip) host.stop_auto_flip();
        ShowAlertWindow(false);
    } else if (host.flash_alert_button) {
        host.flash_alert_button();
    }
    // Writes Status 1 and the trigger time, so the alert does not fire again after a restart.
    owner_.SaveToFile();
}

// The tag picks the class in MakeAlertOfTag at the next load; a kind's own SaveToXml adds its
// attributes to the same element.
void TAlert::AddToXml(pugi::xml_node& parent) const {
    pugi::xml_node element = parent.append_child(GetTag());
    SaveToXml(element);
}

// ConfirmationPending is not stored: after a restart an alert that was waiting for its
// confirmation needs a new hit.
void TAlert::SaveToXml(pugi::xml_node& e) const {
    e.append_attribute("group") = Group.c_str();
    e.append_attribute("symbol") = Symbol.c_str();
    e.append_attribute("interval") = Interval.c_str();
    WriteXmlBool(e, "live", Live);
    e.append_attribute("status") = Status == 1 ? "1" : "0";
    e.append_attribute("syntaxFormula") = SyntaxFormula.c_str();
    e.append_attribute("formula") = Formula.c_str();
    e.append_attribute("userFormula") = UserFormula.c_str();
    WriteXmlBool(e, "completeBarOnly", CompleteBarOnly);
    WriteXmlBool(e, "hasBhlOption", HasBhlOption);
    e.append_attribute("scenario") = Scenario.c_str();
    e.append_attribute("comment") = Comment.c_str();
    e.append_attribute("sound") = Sound.c_str();
    e.append_attribute("triggerTime") = Status == 1 ? FormatIsoDateTime(TriggerTime).c_str() : "";
    WriteXmlBool(e, "sendEmail", SendEmail);
    WriteXmlBool(e, "requireBarHighLow", RequireBarHighLow);
    e.append_attribute("crossoverType") = CrossoverType.c_str();
}

// Reads the plain fields first, then settles the clause texts in a fixed order: the dates in
// SyntaxFormula, then UserFormula after them, and last Formula, decoded from the settled text. The
// list compiles the formula afterwards.
void TAlert::LoadFromXml(const pugi::xml_node& e) {
    Group = ReadXmlString(e, "group", "");
    Symbol = ReadXmlString(e, "symbol", "");
    Interval = ReadXmlString(e, "interval", "");
    Live = ReadXmlBool(e, "live", false);
    Status = ReadXmlInt(e, "status", 0) == 1 ? 1 : 0;
    SyntaxFormula = ReadXmlString(e, "syntaxFormula", "");
    Formula = ReadXmlString(e, "formula", "");
    UserFormula = ReadXmlString(e, "userFormula", "");
    CompleteBarOnly = ReadXmlBool(e, "completeBarOnly", false);
    HasBhlOption = ReadXmlBool(e, "hasBhlOption", false);
    Scenario = ReadXmlString(e, "scenario", "");
    Comment = ReadXmlString(e, "comment", "");
    Sound = ReadXmlString(e, "sound", "");
    TriggerTime = 0;
    const std::string trigger = ReadXmlString(e, "triggerTime", "");
    if (!trigger.empty() && !ParseAlertTime(trigger, TriggerTime)) {
        Log().LogError("Error converting Alert time");
        TriggerTime = 0;
    }
    SendEmail = ReadXmlBool(e, "sendEmail", false);
    RequireBarHighLow = ReadXmlBool(e, "requireBarHighLow", false);
    CrossoverType = ReadXmlString(e, "crossoverType", "");
    // The dates of the clauses are kept in the one form every locale reads
    // alike. Earlier builds kept them in the writer's short date, which
    // another locale may read as another day (11/12/2026): the formula
    // stored beside them, year first since, tells which day they meant, and
    // else the order the file's other dates show.
    // The condition's text, shown in the Alerts window, shows them in this
    // user's short date.
    if (!SyntaxFormula.empty()) {
        const clauses::TSettledClauses settled =
            clauses::SettleClauseDates(SyntaxFormula, Formula, owner_.LoadingSlashOrder());
        SyntaxFormula = settled.text;
        UserFormula = clauses::FollowClauseDates(UserFormula, settled.dates);
    }
    // A formula alert's formula is written from its clauses, which its
    // dialog shows and edits: read from them again, the two mean one thing.
    // One stored empty, its condition unread when it was made, never fired.
    // A formula the clauses cannot give is kept as stored.
    const bool formula_alert = GetKind() == kAlertLastBar || GetKind() == kAlertFullChart;
    if ((formula_alert || Trim(Formula).empty()) && !SyntaxFormula.empty()) {
        const clauses::TDecodedClauses decoded = clauses::DecodeClauseText(SyntaxFormula);
        if (decoded.error.empty() && !Trim(decoded.formula).empty()) {
            Formula = decoded.formula;
            if (Trim(UserFormula).empty()) UserFormula = decoded.display;
        }
    }
}

// ---- the backtest ----

void TAlert::BacktestChart(TChart& chart, TBacktestHitList& hits) {
    const int last = chart.LastBarIndex();
    // Bar 1 is the pattern for the copy and the tests begin at bar 2, so two bars are the least.
    if (last < 2) return;
    // A chart of the same interval that grows bar by bar, so the test sees
    // at each bar only what it would have seen live.
    const TBar& first = chart.GetBar(1);
    std::unique_ptr<TChart> copy = TChart::CreateFromBar(chart.GetIntervalCode(), first.Date, first.Open, first.High,
                                                         first.Low, first.Close, first.Volume, first.OpenInterest);
    TBarList* bars = copy->BarList();
    if (!bars) return;
    bars->ClearBars();
    bars->ReserveBars(last);
    // A wait left over from live tests would turn the first break of a bar into a hit; the same
    // reset after the loop keeps the backtest's wait out of the live tests.
    ConfirmationPending = false;
    for (int i = 2; i <= last; ++i) {
        bars->AddBar(chart.GetBar(i));
        if (Check(copy.get())) hits.AddHit(i, IsBullish());
    }
    ConfirmationPending = false;
}

TBacktestResult TAlert::Backtest(IAlertSetupForm& form, int bars, double percent) {
    if (!BacktestPane) return {};
    // Takes the controls as they stand, so the test runs on settings not yet confirmed with OK.
    ReadSetupForm(form);
    TBacktestHitList& hits = BacktestPane->Hits();
    hits.Clear();
    hits.Bars = bars;
    hits.Percent = percent;
    TChart* chart = BacktestPane->Chart();
    if (chart && chart->BarList()) {
        BacktestChart(*chart, hits);
        hits.Evaluate(*chart->BarList());
    }
    BacktestPane->Repaint();
    return {hits.HitCount(), hits.CompleteCount, hits.ReachedCount};
}

void TAlert::ClearBacktest() {
    if (!BacktestPane) return;
    BacktestPane->Hits().Clear();
    BacktestPane->Repaint();
}

// ---- the kinds ----

bool TLastBarAlert::Check(TChart*) {
    // The chart passed in is ignored: the test sees the one bar of the scratch chart, which
    // CheckBarUpdate or Notify replaces before the test.
    TChart& scratch = AlertScratchChart();
    AlertVariables().SetChart(&scratch);
    return EvaluateWithConfirmation(scratch);
}

bool TFullChartAlert::Check(TChart* chart) {
    if (!chart) return false;
    AlertVariables().SetChart(chart);
    return EvaluateWithConfirmation(*chart);
}

TIndicatorAlert::TIndicatorAlert(TAlertList& owner, TQvAnalysis& analysis)
    : TFullChartAlert(owner), analysis_(&analysis) {}

TIndicatorAlert::~TIndicatorAlert() {
    destroying_ = true;
    // The analysis goes with its alert unless it is the one removing it.
    if (analysis_ && !analysis_->RemovingAlert()) analysis_->AlertDestroyed();
    analysis_ = nullptr;
}

// Leaves the test to the analysis; the chart gives just the bar of the hit. Neither a compiled
// formula nor RequireBarHighLow has a part here.
bool TIndicatorAlert::Check(TChart* chart) {
    if (!chart || !analysis_) return false;
    if (!analysis_->IsAlertHit()) return false;
    RecordHit(*chart);
    return true;
}

std::unique_ptr<IAlertSetupForm> TIndicatorAlert::CreateSetupForm() {
    // The analysis stops testing while its settings are edited; ApplySetup starts it again.
    if (analysis_) analysis_->SuspendAlertTest();
    return TFullChartAlert::CreateSetupForm();
}

void TIndicatorAlert::ReadSetupForm(IAlertSetupForm& form) {
    form.ReadSetupForm(*this);
    if (!analysis_) return;
    // The analysis holds the settings; the alert keeps a copy that Trigger uses for its sound and
    // mail.
    const TAlertParameters& settings = analysis_->AlertSettings;
    TakeSettings(settings.Comment, settings.Sound, settings.Email);
}

void TIndicatorAlert::ApplySetup() {
    if (analysis_) analysis_->ResumeAlertTest();
}

void TIndicatorAlert::RefreshFromAnalysis() {
    if (!analysis_) return;
    UserFormula = analysis_->GetAlertFormulaText();
    Comment = analysis_->AlertSettings.Comment;
    Owner().NotifyChanged();
}

void TIndicatorAlert::TakeSettings(const std::string& comment, const std::string& sound, bool email) {
    if (Comment == comment && Sound == sound && SendEmail == email) return;
    Comment = comment;
    Sound = sound;
    SendEmail = email;
    // The alert windows show the comment as it is now.
    Owner().NotifyChanged();
}

TQVDualTimeFrameMomentumAlert::TQVDualTimeFrameMomentumAlert(TAlertList& owner) : TFullChartAlert(owner) {}

TQVDualTimeFrameMomentumAlert::~TQVDualTimeFrameMomentumAlert() = default;

void TQVDualTimeFrameMomentumAlert::SetSlowTypeFromInterval() {
    const char first = Interval.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(Interval[0])));
    SlowChartType = first == 'D' ? 'W' : first == 'W' ? 'M' : (first == 'M' || first == 'Q') ? 'Q' : 'I';
    SlowChartInterval = 60;
    CrossoverType.clear();
}

// 0 stands for unset; TakeShownForUnset puts the QV.INI number in its place when settings are
// copied.
void TQVDualTimeFrameMomentumAlert::ClearLengths() {
    SetSlowLengths(0, 0, 0, 0, 0, 0);
    SetFastLengths(0, 0, 0, 0, 0, 0);
}

// Mind the order: lower comes before upper here, while SlowNumbers and FastNumbers list upper
// first.
void TQVDualTimeFrameMomentumAlert::SetSlowLengths(int32_t rsi, int32_t stoch, int32_t ma1, int32_t ma2,
                                                   int32_t lower, int32_t upper) {
    std::tie(SlowRSILength, SlowStochLength, SlowMA1Length, SlowMA2Length, SlowLowerPct, SlowUpperPct) =
        std::tie(rsi, stoch, ma1, ma2, lower, upper);
}

void TQVDualTimeFrameMomentumAlert::SetFastLengths(int32_t rsi, int32_t stoch, int32_t ma1, int32_t ma2,
                                                   int32_t lower, int32_t upper) {
    std::tie(FastRSILength, FastStochLength, FastMA1Length, FastMA2Length, FastLowerPct, FastUpperPct) =
        std::tie(rsi, stoch, ma1, ma2, lower, upper);
}

void TQVDualTimeFrameMomentumAlert::TakeSettingsOf(const TAlert& from) {
    const auto* copied = dynamic_cast<const TQVDualTimeFrameMomentumAlert*>(&from);
    if (!copied) return;
    const TQVDualTimeFrameMomentumAlert& c = *copied;
    SetSlowLengths(c.SlowRSILength, c.SlowStochLength, c.SlowMA1Length, c.SlowMA2Length, c.SlowLowerPct, c.SlowUpperPct);
    SetFastLengths(c.FastRSILength, c.FastStochLength, c.FastMA1Length, c.FastMA2Length, c.FastLowerPct, c.FastUpperPct);
    TakeShownForUnset(SlowNumbers(), kDualTimeFrameAlertSection, "");
    TakeShownForUnset(FastNumbers(), kDualTimeFrameAlertSection, "Crossover");
    // Slow bars no longer than this chart's would build no slow chart: the
    // interval of its own chart stays then.
    if (!SlowIntervalOffered(Interval, copied->SlowChartType)) return;
    SlowChartType = copied->SlowChartType;
    const int chart_minutes = AlertIntervalMinutes(Interval);
    // The copied minutes must be a multiple of the chart's: 90 on a 60-minute chart leaves 30
    // over, so the present value stays; 120 is taken.
    if (chart_minutes <= 0 || copied->SlowChartInterval % chart_minutes == 0)
        SlowChartInterval = copied->SlowChartInterval;
}

TOscillatorNumbers TQVDualTimeFrameMomentumAlert::SlowNumbers() {
    return {&SlowRSILength, &SlowStochLength, &SlowMA1Length, &SlowMA2Length, &SlowUpperPct, &SlowLowerPct};
}

TOscillatorNumbers TQVDualTimeFrameMomentumAlert::FastNumbers() {
    return {&FastRSILength, &FastStochLength, &FastMA1Length, &FastMA2Length, &FastUpperPct, &FastLowerPct};
}

void TQVDualTimeFrameMomentumAlert::DropSlowData() {
    slow_chart_.reset();
    for (auto* a : {&slow_stoch_, &slow_ma1_, &slow_ma2_, &fast_stoch_, &fast_ma1_, &fast_ma2_}) a->reset();
    tested_bar_count_ = 0;
}

// Replaces the compiled formula with a test on two time frames: the oscillator state of the slow
// bars and the cross of the fast lines on the chart's own bars. The slow chart and the series are
// kept between calls, so a new bar extends them and does not rebuild them.
bool TQVDualTimeFrameMomentumAlert::EvaluateFormula(TChart& chart) {
    try {
        // 1. Another chart: start over.
        if (tested_chart_id_ == 0) {
            tested_chart_id_ = chart.ChartId();
        } else if (tested_chart_id_ != chart.ChartId()) {
            DropSlowData();
            tested_chart_id_ = chart.ChartId();
        }
        TBarList* bars = chart.BarList();
        if (!bars) return false;
        // Minute bars of the slow chart are whole numbers of the chart's
        // bars: on other bounds they would be built of bars that straddle
        // them. A stored long period of no multiple is told, not tested.
        const int chart_minutes = AlertIntervalMinutes(Interval);
        // 60-minute slow bars on a 45-minute chart leave 15 over, so the alert is not tested; on a
        // 15-minute chart they fit. The message is logged once, not at each update.
        if (SlowChartType == 'I' && chart_minutes > 0 && SlowChartInterval % chart_minutes != 0) {
            if (!multiple_told_)
                Log().LogError("The Dual Time Frame alert of " + Symbol + " is not tested: its long period of " +
                               std::to_string(SlowChartInterval) + " minute bars is no multiple of the chart's " +
                               std::to_string(chart_minutes) + " minutes.");
            multiple_told_ = true;
            return false;
        }
        // 2. The slow chart, converted once and then extended.
        const int last = chart.LastBarIndex();
        if (!slow_chart_) {
            slow_chart_ = std::make_unique<TChart>();
            slow_chart_->SetBarList(TBarList::CreateConverted(*bars, SlowChartInterval, SlowChartType));
        } else if (last > tested_bar_count_ && slow_chart_->BarList()) {
            // Adds just the bars not converted yet: with 200 tested and 203 in the chart, it
            // starts at 201.
            slow_chart_->BarList()->AppendConverted(*bars, tested_bar_count_ + 1, SlowChartInterval);
        }
        tested_bar_count_ = last;
        // 3. Enough slow bars.
        const int n = slow_chart_->LastBarIndex();
        // With lengths 13, 8, 8 and 5 at least 35 slow bars are needed.
        if (n < SlowRSILength + SlowStochLength + SlowMA1Length + SlowMA2Length + 1) return false;
        // 4. The slow state over the complete slow bars.
        for (auto* a : {&slow_stoch_, &slow_ma1_, &slow_ma2_}) EnsurePriceArray(*a, n);
        std::string state;
        // Reads bar n - 1, as slow bar n may still be growing.
        GetQVOscillatorStateFromSeries(*slow_chart_, *slow_stoch_, *slow_ma1_, *slow_ma2_, n - 1, SlowRSILength,
                                       SlowStochLength, SlowMA1Length, SlowMA2Length, SlowUpperPct, SlowLowerPct,
                                       state);
        if (state.empty() || state == "NA") return false;
        // 5. The fast crossover at the chart's last bar.
        int crossover = 0;
        const int i = last;
        if (i >= FastRSILength + FastStochLength + FastMA1Length + FastMA2Length) {
            for (auto* a : {&fast_stoch_, &fast_ma1_, &fast_ma2_}) EnsurePriceArray(*a, i);
            if (!ExtendQVOscillatorSeries(chart, *fast_stoch_, *fast_ma1_, *fast_ma2_, FastRSILength, i,
                                          FastStochLength, FastMA1Length, FastMA2Length))
                return false;
            // The values go in as first line now and before, then second line now and before. With
            // lengths 13, 8, 8 and 5 this needs bar 34 or later; with fewer bars crossover stays 0
            // and no kind comes out below.
            crossover = QVFastCrossover(fast_ma1_->GetValue(i), fast_ma1_->GetValue(i - 1), fast_ma2_->GetValue(i),
                                        fast_ma2_->GetValue(i - 1), FastLowerPct, FastUpperPct);
        }
        // 6. State and crossover agree.
        const std::string kind = DualTimeFrameReversal(state, crossover);
        if (kind.empty()) return false;
        CrossoverType = kind;
        RecordHit(chart);
        return true;
    } catch (const std::exception& e) {
        Log().LogError("Exception in Alert C.T.: " + UserFormula + " : " + e.what());
        return false;
    }
}

bool TQVDualTimeFrameMomentumAlert::ConfirmHighLow(TChart& chart) {
    // The check starts one bar after the hit: a hit on bar 50 with the chart at 53 passes 51 and
    // 53.
    return CheckQVOscillatorReversal(chart, HitBarIndex + 1, chart.LastBarIndex(), FastRSILength, FastStochLength,
                                     FastMA1Length, FastMA2Length, FastUpperPct, FastLowerPct, CrossoverType);
}

void TQVDualTimeFrameMomentumAlert::LoadFromXml(const pugi::xml_node& e) {
    TFullChartAlert::LoadFromXml(e);
    SlowRSILength = ReadXmlInt(e, "slowCrossOverRSILength", 13);
    SlowStochLength = ReadXmlInt(e, "slowCrossOverStochLength", 8);
    SlowMA1Length = ReadXmlInt(e, "slowCrossOverMA1Length", 8);
    SlowMA2Length = ReadXmlInt(e, "slowCrossOverMA2Length", 5);
    SlowLowerPct = ReadXmlInt(e, "slowCrossOverLowerPct", 20);
    SlowUpperPct = ReadXmlInt(e, "slowCrossOverUpperPct", 80);
    FastRSILength = ReadXmlInt(e, "fastCrossOverRSILength", 13);
    FastStochLength = ReadXmlInt(e, "fastCrossOverStochLength", 8);
    FastMA1Length = ReadXmlInt(e, "fastCrossOverMA1Length", 8);
    FastMA2Length = ReadXmlInt(e, "fastCrossOverMA2Length", 5);
    FastLowerPct = ReadXmlInt(e, "fastCrossOverLowerPct", 20);
    FastUpperPct = ReadXmlInt(e, "fastCrossOverUpperPct", 80);
    SlowChartType = ReadXmlChar(e, "slowChartType", 'D');
    SlowChartInterval = ReadXmlInt(e, "slowChartInterval", 60);
    // A file's minutes of no intraday bar (0, negative, beyond a day) build
    // no slow chart: the alert takes the default.
    if (SlowChartInterval < 1 || SlowChartInterval > 1440) SlowChartInterval = 60;
}

void TQVDualTimeFrameMomentumAlert::SaveToXml(pugi::xml_node& e) const {
    TFullChartAlert::SaveToXml(e);
    const std::pair<const char*, int32_t> values[] = {
        {"slowCrossOverRSILength", SlowRSILength}, {"slowCrossOverStochLength", SlowStochLength},
        {"slowCrossOverMA1Length", SlowMA1Length}, {"slowCrossOverMA2Length", SlowMA2Length},
        {"slowCrossOverLowerPct", SlowLowerPct},   {"slowCrossOverUpperPct", SlowUpperPct},
        {"fastCrossOverRSILength", FastRSILength}, {"fastCrossOverStochLength", FastStochLength},
        {"fastCrossOverMA1Length", FastMA1Length}, {"fastCrossOverMA2Length", FastMA2Length},
        {"fastCrossOverLowerPct", FastLowerPct},   {"fastCrossOverUpperPct", FastUpperPct}};
    for (const auto& [name, value] : values) e.append_attribute(name) = value;
    const char type[2] = {SlowChartType, '\0'};
    e.append_attribute("slowChartType") = type;
    e.append_attribute("slowChartInterval") = SlowChartInterval;
}

// Tests whether the oscillator is in an extreme state at the last bar, not whether it has just
// entered it, so a backtest files a hit for each bar that stays there. It does not go through
// EvaluateWithConfirmation, so RequireBarHighLow has no effect on it.
bool TQVOscOBorOSAlert::Check(TChart* chart) {
    if (!chart) return false;
    std::string state;
    GetQVOscillatorExtremeState(*chart, chart->LastBarIndex(), RSILength, StochLength, MA1Length, MA2Length, UpperPct,
                                LowerPct, state);
    // OBOSTrigger 0 fires on overbought, 1 on oversold, 2 on either: BearOS with 0 is no hit.
    const bool hit = (state == "BullOB" && (OBOSTrigger == 0 || OBOSTrigger == 2)) ||
                     (state == "BearOS" && (OBOSTrigger == 1 || OBOSTrigger == 2));
    if (!hit) {
        StateText.clear();
        return false;
    }
    StateText = state == "BullOB" ? "Overbought" : "Oversold";
    RecordHit(*chart);
    return true;
}

void TQVOscOBorOSAlert::TakeSettingsOf(const TAlert& from) {
    const auto* copied = dynamic_cast<const TQVOscOBorOSAlert*>(&from);
    if (!copied) return;
    const TQVOscOBorOSAlert& c = *copied;
    std::tie(RSILength, StochLength, MA1Length, MA2Length, UpperPct, LowerPct) =
        std::tie(c.RSILength, c.StochLength, c.MA1Length, c.MA2Length, c.UpperPct, c.LowerPct);
    TakeShownForUnset(Numbers(), kQVOscillatorAlertSection, "");
    OBOSTrigger = c.OBOSTrigger;
}

void TQVOscOBorOSAlert::LoadFromXml(const pugi::xml_node& e) {
    TFullChartAlert::LoadFromXml(e);
    RSILength = ReadXmlInt(e, "RSILength", 13);
    StochLength = ReadXmlInt(e, "StochLength", 8);
    MA1Length = ReadXmlInt(e, "MA1Length", 8);
    MA2Length = ReadXmlInt(e, "MA2Length", 5);
    LowerPct = ReadXmlInt(e, "LowerPct", 20);
    UpperPct = ReadXmlInt(e, "UpperPct", 80);
    OBOSTrigger = ReadXmlInt(e, "OBOSTrigger", 2);
}

void TQVOscOBorOSAlert::SaveToXml(pugi::xml_node& e) const {
    TFullChartAlert::SaveToXml(e);
    const std::pair<const char*, int32_t> values[] = {{"RSILength", RSILength}, {"StochLength", StochLength},
                                                      {"MA1Length", MA1Length}, {"MA2Length", MA2Length},
                                                      {"LowerPct", LowerPct},   {"UpperPct", UpperPct},
                                                      {"OBOSTrigger", OBOSTrigger}};
    // The names must be those LoadFromXml reads, or a saved number comes back as the default.
    for (const auto& [name, value] : values) e.append_attribute(name) = value;
}
