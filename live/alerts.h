// alerts.h — alerts on one symbol (and for most kinds one interval) that fire
// once when their condition holds on the newest bar: a formula tested on the
// newest bar alone, a formula tested over a whole chart, an alert owned by a
// chart analysis, the dual-time-frame momentum alert and the QV oscillator's
// overbought/oversold alert. The one alert list owns them, keeps them in
// alerts.qv and is tested from live notifications (live alerts) and from
// bar updates of chart windows and the trading-platform bridge (all alerts).
//
// A hit never fires inside the test that found it: the test posts the
// alert's id to the main thread, where the firing looks the alert up, so an
// alert deleted meanwhile is never touched, and a second hit of the same
// crossing finds the alert already triggered.
#pragma once
#include "live/alert_host.h"
#include "live/listeners.h"
#include "studies/analysis_alerts.h"
#include "studies/formula_clauses.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBacktestHitList;
class TChart;
class TPriceArray;
class TQvAnalysis;
class TAlertList;
namespace formula {
class TFormula;
class TVariables;
}  // namespace formula

// The formulas of every formula alert, bound in turn to the chart each test
// reads, and the one-bar chart that live and bridge bars are copied into.
formula::TVariables& AlertVariables();
TChart& AlertScratchChart();
// Loads the formula files of the formulas folder into AlertVariables (at
// start-up); a failure is logged and ignored.
void LoadAlertFormulaFolder(const std::string& folder);
// The running number of compiled alert formulas ("formula<n>"); never reused.
int32_t AlertFormulaCounter();

// The trigger time as the user reads it: the short date, then the time
// unless it is midnight.
std::string AlertTimeText(double date_time);
// Reads "yyyy-mm-dd hh:nn:ss" first, then the short date and time of older
// files; false when neither reads.
bool ParseAlertTime(const std::string& text, double& date_time);

// The chart pane a dual-time-frame dialog backtests on: its chart, the hit
// list it draws, and its repaint. The window side wraps the real pane.
class IBacktestPane {
public:
    virtual ~IBacktestPane() = default;
    virtual TChart* Chart() = 0;
    virtual TBacktestHitList& Hits() = 0;
    virtual void Repaint() = 0;
};

// What one backtest found: the hits, those with enough later bars, and
// those that reached the goal.
struct TBacktestResult {
    int hits = 0;
    int complete = 0;
    int reached = 0;
};

// The dual-time-frame rule in two steps. The fast crossover at a bar from
// line 1 now (a) and before (b) and line 2 now (c) and before (d): +1 up from
// at or below `lower_pct`, -1 down from at or above `upper_pct`, else 0; a
// limit of 0 or less lifts its zone condition.
int QVFastCrossover(float a, float b, float c, float d, int32_t lower_pct, int32_t upper_pct);
// The slow state and the crossover together: "Bullish Reversal",
// "Bearish Reversal", or empty for no hit.
std::string DualTimeFrameReversal(const std::string& slow_state, int crossover);

// Whether a dual-time-frame alert on a chart of interval `interval` may build
// its slow chart of the interval letter `slow`: only of bars longer than the
// chart's. The chart's first letter counts; one other than "D", "W" and "M"
// (minutes, "I", "Q") counts as intraday, an empty interval as daily.
bool SlowIntervalOffered(const std::string& interval, char slow);

// The QV.INI sections in which the dual-time-frame and QV oscillator dialogs
// keep the numbers a new alert of their kind starts with.
inline constexpr const char* kDualTimeFrameAlertSection = "DualTimeFrameMomentumAlert";
inline constexpr const char* kQVOscillatorAlertSection = "QVOscillatorOBOSAlert";
// One oscillator's six numbers as QV.INI keeps them: the key (after a
// section's prefix) and the value when the key is missing, in the order RSI,
// Stoch, MA 1 and MA 2 length, upper and lower band.
struct TOscillatorSettingKey {
    const char* key;
    int32_t missing;
};
inline constexpr TOscillatorSettingKey kOscillatorSettingKeys[6] = {
    {"RSILength", 13}, {"StochLength", 8}, {"MA1Length", 5}, {"MA2Length", 5}, {"UpperPct", 80}, {"LowerPct", 20}};
using TOscillatorSettings = std::array<int32_t, 6>;
// The six numbers of `section` with its keys prefixed by `prefix`.
TOscillatorSettings ReadOscillatorSettings(const char* section, const std::string& prefix);
// An alert's six numbers of one oscillator, in the same order.
using TOscillatorNumbers = std::array<int32_t*, 6>;

enum TAlertKind : int { kAlertBase = 0, kAlertLastBar = 1, kAlertFullChart = 4, kAlertIndicator = 5,
                        kAlertDualTimeFrame = 6, kAlertQVOscObOs = 7 };

class TAlert : public TResponder {
public:
    explicit TAlert(TAlertList& owner);
    ~TAlert() override;
    TAlert(const TAlert&) = delete;
    TAlert& operator=(const TAlert&) = delete;

    // ---- the settings (stored in alerts.qv) ----
    bool Live = false;
    std::string Group;
    std::string Symbol;
    std::string Interval;
    std::string SyntaxFormula;
    std::string Formula;
    std::string UserFormula;
    bool CompleteBarOnly = false;
    bool HasBhlOption = false;
    std::string Comment;
    std::string Sound;
    std::string Scenario;
    int Status = 0;   // 0 armed, 1 triggered
    double HitBarTime = 0;
    double TriggerTime = 0;
    int32_t HitBarIndex = 0;
    bool SendEmail = false;
    std::string CrossoverType;
    bool RequireBarHighLow = false;
    bool ConfirmationPending = false;
    // Set only while a setup dialog opened for a backtest is shown.
    IBacktestPane* BacktestPane = nullptr;

    // ---- virtual operations ----
    void Notify() override;
    std::string GetSymbol() const override { return Symbol; }
    // Compiles Formula into AlertVariables as "formula<n> = ..." (a formula
    // that does not compile leaves none and raises the compiler's error).
    virtual void CompileFormula();
    virtual bool EvaluateFormula(TChart& chart);
    virtual bool IsBullish() const { return CrossoverType == "Bullish Reversal"; }
    virtual bool ConfirmHighLow(TChart& chart);
    // The kind's test; `chart` may be null.
    virtual bool Check(TChart* chart);
    virtual std::unique_ptr<IAlertSetupForm> CreateSetupForm();
    virtual void LoadSetupForm(IAlertSetupForm& form, bool triggered, bool read_only,
                               std::function<void(bool ok)> on_close);
    virtual void ApplySetup() { Rearm(); }
    // Copies the dialog into the alert and compiles its formula again (a
    // formula that does not compile raises to the dialog's caller).
    virtual void ReadSetupForm(IAlertSetupForm& form);
    std::string GetTriggerTimeText() const;
    virtual const char* GetTag() const { return "alert"; }
    virtual void LoadFromXml(const pugi::xml_node& element);
    virtual void RefreshFromAnalysis() {}
    // A pasted alert takes the settings of its kind the copied alert `from`
    // holds (an alert of another kind gives none).
    virtual void TakeSettingsOf(const TAlert& /*from*/) {}
    // The firing: see TAlertList. Nothing when already triggered.
    void Trigger();
    virtual void SaveToXml(pugi::xml_node& element) const;
    // When the symbol (and for whole-chart kinds the interval) matches and
    // the test hits, posts the firing. True when it did.
    virtual bool CheckChart(const std::string& symbol, const std::string& interval, TChart* chart);
    virtual int GetKind() const { return kAlertBase; }
    // Whole-chart kinds compare intervals too.
    virtual bool IsWholeChartKind() const { return false; }

    // ---- the rest ----
    uint64_t Id() const { return id_; }
    TAlertList& Owner() const { return owner_; }
    bool HasCompiledFormula() const { return compiled_ != nullptr; }
    std::string CompiledName() const;
    // Subscribes a live alert to the listener list; a fired alert waits
    // for no data (it is tested again only once it is armed again).
    void Subscribe(bool ask_to_connect);
    // True for an alert that is not live or has fired, else whether its
    // listener gets live data.
    bool IsListening() const;
    // Asks for the data of a live armed alert again; a fired alert asks for none.
    void RequestData();
    void SetTriggered(const std::string& text);
    void Rearm();
    bool HasScenario() const { return !Scenario.empty(); }
    bool ScenarioChartOpen() const;
    void ShowScenarioChart() const;
    bool IsChartOpen() const;
    // The modal setup dialog; true when closed with OK (and applied).
    bool ShowSetupDialog(bool triggered, bool read_only);
    // The kept alert window, shown without waiting.
    void ShowAlertWindow(bool read_only);
    IAlertSetupForm* AlertWindow() const { return window_.get(); }
    // Tests with the bar high/low confirmation when it is asked for.
    bool EvaluateWithConfirmation(TChart& chart);
    static bool BreaksPreviousBar(TChart& chart, bool bullish);
    void AddToXml(pugi::xml_node& parent) const;

    // ---- the backtest of the dual-time-frame dialog ----
    // Replays the chart bar by bar on a copy and adds a hit for each bar the
    // alert's test hits on (bullish by IsBullish).
    void BacktestChart(TChart& chart, TBacktestHitList& hits);
    // Reads the dialog into the alert, refills the pane's hit list with the
    // goal (`bars`, `percent`), scores it and repaints the pane. Nothing
    // without a backtest pane.
    TBacktestResult Backtest(IAlertSetupForm& form, int bars, double percent);
    void ClearBacktest();

protected:
    void RecordHit(TChart& chart);
    void DropListener();
    formula::TFormula* compiled_ = nullptr;

private:
    friend class TAlertList;
    TAlertList& owner_;
    uint64_t id_;
    TListener* listener_ = nullptr;
    std::unique_ptr<IAlertSetupForm> window_;
};

class TLastBarAlert : public TAlert {
public:
    using TAlert::TAlert;
    bool Check(TChart* chart) override;
    const char* GetTag() const override { return "barAlert"; }
    int GetKind() const override { return kAlertLastBar; }
};

class TFullChartAlert : public TAlert {
public:
    using TAlert::TAlert;
    bool Check(TChart* chart) override;
    const char* GetTag() const override { return "chartAlert"; }
    int GetKind() const override { return kAlertFullChart; }
    bool IsWholeChartKind() const override { return true; }

protected:
    uint32_t tested_chart_id_ = 0;
};

// Owned by a chart analysis: the analysis's own condition, no formula.
class TIndicatorAlert : public TFullChartAlert, public IIndicatorAlert {
public:
    TIndicatorAlert(TAlertList& owner, TQvAnalysis& analysis);
    ~TIndicatorAlert() override;
    void CompileFormula() override {}
    bool Check(TChart* chart) override;
    std::unique_ptr<IAlertSetupForm> CreateSetupForm() override;
    // The analysis's window wrote the comment, sound and e-mail choice into
    // the analysis: the alert takes them from there.
    void ReadSetupForm(IAlertSetupForm& form) override;
    void ApplySetup() override;
    void RefreshFromAnalysis() override;
    const char* GetTag() const override { return "indcatorAlert"; }
    void SaveToXml(pugi::xml_node&) const override {}
    int GetKind() const override { return kAlertIndicator; }
    TQvAnalysis* Analysis() const { return analysis_; }
    // IIndicatorAlert
    bool IsTriggered() const override { return Status == 1; }
    double TriggeredAt() const override { return Status == 1 ? TriggerTime : 0; }
    std::string TriggerTimeText() const override { return GetTriggerTimeText(); }
    void TakeSettings(const std::string& comment, const std::string& sound, bool email) override;
    void Rearm() override { TAlert::Rearm(); }
    void SetTriggered(const std::string& trigger_time) override { TAlert::SetTriggered(trigger_time); }
    bool IsDestroying() const override { return destroying_; }

private:
    TQvAnalysis* analysis_;
    bool destroying_ = false;
};

class TQVDualTimeFrameMomentumAlert : public TFullChartAlert {
public:
    explicit TQVDualTimeFrameMomentumAlert(TAlertList& owner);
    ~TQVDualTimeFrameMomentumAlert() override;
    void CompileFormula() override {}
    bool EvaluateFormula(TChart& chart) override;
    bool ConfirmHighLow(TChart& chart) override;
    const char* GetTag() const override { return "DualTimeFrameAlert"; }
    void LoadFromXml(const pugi::xml_node& element) override;
    void SaveToXml(pugi::xml_node& element) const override;
    int GetKind() const override { return kAlertDualTimeFrame; }
    // The slow chart's letter from the alert's interval.
    void SetSlowTypeFromInterval();
    // A new alert's twelve numbers are 0 until its dialog fills them (a
    // loaded alert takes the file's, or the read defaults below).
    void ClearLengths();
    void SetSlowLengths(int32_t rsi, int32_t stoch, int32_t ma1, int32_t ma2, int32_t lower, int32_t upper);
    void SetFastLengths(int32_t rsi, int32_t stoch, int32_t ma1, int32_t ma2, int32_t lower, int32_t upper);
    // The copied alert's twelve numbers and its slow interval where this
    // alert's chart offers it (else its own); a number of the copied one
    // that is 0 or less is QV.INI's, as this alert's window would show it.
    void TakeSettingsOf(const TAlert& from) override;
    TOscillatorNumbers SlowNumbers();
    TOscillatorNumbers FastNumbers();

    char SlowChartType = 'D';
    int32_t SlowChartInterval = 60;
    int32_t SlowRSILength = 13, SlowStochLength = 8, SlowMA1Length = 8, SlowMA2Length = 5;
    int32_t SlowLowerPct = 20, SlowUpperPct = 80;
    int32_t FastRSILength = 13, FastStochLength = 8, FastMA1Length = 8, FastMA2Length = 5;
    int32_t FastLowerPct = 20, FastUpperPct = 80;

private:
    void DropSlowData();
    std::unique_ptr<TChart> slow_chart_;
    std::unique_ptr<TPriceArray> slow_stoch_, slow_ma1_, slow_ma2_, fast_stoch_, fast_ma1_, fast_ma2_;
    int32_t tested_bar_count_ = 0;
    bool multiple_told_ = false;   // a long period of no multiple of the chart's is logged once
};

class TQVOscOBorOSAlert : public TFullChartAlert {
public:
    using TFullChartAlert::TFullChartAlert;
    void CompileFormula() override {}
    bool Check(TChart* chart) override;
    const char* GetTag() const override { return "QVOscObOs"; }
    void LoadFromXml(const pugi::xml_node& element) override;
    void SaveToXml(pugi::xml_node& element) const override;
    int GetKind() const override { return kAlertQVOscObOs; }

    // A new alert's six numbers are 0 until its dialog fills them.
    void ClearLengths() { RSILength = StochLength = MA1Length = MA2Length = LowerPct = UpperPct = 0; }
    TOscillatorNumbers Numbers() { return {&RSILength, &StochLength, &MA1Length, &MA2Length, &UpperPct, &LowerPct}; }
    // The copied alert's six numbers and its choice of extreme; a number of
    // the copied one that is 0 or less is QV.INI's, as this alert's window
    // would show it.
    void TakeSettingsOf(const TAlert& from) override;

    int32_t RSILength = 13, StochLength = 8, MA1Length = 8, MA2Length = 5, LowerPct = 20, UpperPct = 80;
    int OBOSTrigger = 2;
    std::string StateText;   // "Overbought" or "Oversold" at the last hit
};

// What AddAlert is given.
struct TAlertRequest {
    int kind = kAlertLastBar;
    std::string symbol, interval;
    bool live = false;
    std::string syntax_formula, formula, user_formula, scenario;
    bool complete_bar_only = false, has_bhl_option = false;
    std::string comment;
    bool quiet = false, read_only = false;
    TQvAnalysis* analysis = nullptr;
    IBacktestPane* chart_box = nullptr;   // the backtest's pane: the alert is not kept
    // A pasted alert's copied alert: the new alert takes the settings of its
    // kind from it (TAlert::TakeSettingsOf).
    const TAlert* settings_of = nullptr;
};

class TAlertList : public IIndicatorAlertList {
public:
    // Bound to `path` (the alerts folder's alerts.qv when empty); not loaded.
    explicit TAlertList(TAlertHost host = {}, std::string path = {});
    ~TAlertList() override;
    TAlertList(const TAlertList&) = delete;
    TAlertList& operator=(const TAlertList&) = delete;

    // ---- the file ----
    // Reads the file when it exists. False when it did not load cleanly
    // (then the next save keeps the old file as "alerts.qv.bak" first, and
    // refuses to replace it when no copy can be kept).
    bool LoadFromFile(bool ask_to_connect);
    void LoadAlerts(const pugi::xml_node& alerts, bool ask_to_connect);
    // Writes the whole list. A failure is logged every time and shown in a
    // message box once, until a save succeeds again (saves follow every
    // firing, so a full disk would otherwise pile up boxes).
    bool SaveToFile();
    const std::string& Path() const { return path_; }
    // While a file loads: the order of day and month its slash dates show,
    // for the dates of its alerts that do not show it themselves.
    clauses::TSlashOrder LoadingSlashOrder() const { return loading_slash_order_; }

    // ---- the alerts ----
    int Count() const { return static_cast<int>(alerts_.size()); }
    TAlert* Item(int i) const { return alerts_[static_cast<std::size_t>(i)].get(); }
    TAlert* FindById(uint64_t id) const;
    std::unique_ptr<TAlert> CreateAlert(const TAlertRequest& request);
    TAlert* AddAlert(const TAlertRequest& request);
    void DeleteAlert(TAlert* alert);
    void RemoveAlert(TAlert* alert);
    void DeleteAll();
    void DeleteTriggered();
    bool HasTriggered() const;
    bool HasInactiveLiveAlert() const;
    void RestartListeners();
    void CheckBarUpdate(bool bar_forming, const std::string& symbol, const std::string& interval, const TBar& bar,
                        TChart* chart);
    void ShowAlertWindow(TAlert* alert);
    void NotifyChanged();
    bool EmailEnabled() const { return email_enabled_; }
    void SetEmailEnabled(bool value);

    // ---- firing ----
    // Queues the firing of the alert, and its e-mail, by the alert's id.
    void PostTrigger(const TAlert& alert);
    void PostEmail(const TAlert& alert);
    // Runs the firings queued while no host queue is set (tests).
    void FirePending();
    void FireById(uint64_t id);
    const TAlertHost& Host() const { return host_; }

    // IIndicatorAlertList
    IIndicatorAlert* AddIndicatorAlert(const TIndicatorAlertRequest& request, TQvAnalysis& analysis) override;
    void DeleteAlert(IIndicatorAlert& alert) override;

private:
    void Post(std::function<void()> call);
    void TellSaveFailed(const std::string& message);

    TAlertHost host_;
    std::string path_;
    clauses::TSlashOrder loading_slash_order_ = clauses::TSlashOrder::kUnknown;
    std::vector<std::unique_ptr<TAlert>> alerts_;
    bool email_enabled_ = false;
    bool keep_backup_before_save_ = false;
    bool save_failure_shown_ = false;
    std::vector<std::function<void()>> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
