// chart_box.cpp — the chart pane: loading its chart, its scale, colours,
// paint order, hot bar and marker services, and the cross-hair.
#include "chart/ui/chart_box.h"

#include "common/number_text.h"

#include "chart/chart_overlay.h"
#include "chart/chart_reload.h"
#include "chart/line_set.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/hot_bar.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "common/civil_date.h"
#include "common/item_name.h"
#include "core/bar_reader.h"
#include "core/chart_rec.h"
#include "core/chart_open_failure.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/pivot.h"
#include "core/time_converter.h"
#include "core/ui/ini_controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>

#include <charconv>
#include <exception>
#include <filesystem>
#include <string_view>
#include <cstdio>

namespace {
// The hourglass while a chart loads.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so nested waits pair up, and the destructor takes this
    // one off on every way out of the scope, early returns and exceptions included.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
}  // namespace

TQvChartBox::TQvChartBox(QWidget* parent) : TQVGraphBox(parent) {
    // The main window's chart keys act while the pane holds the keyboard
    // focus: a click in the pane gives it back after any other control had it.
    setFocusPolicy(Qt::ClickFocus);
    // No chart is loaded yet, so the state starts as for a chart that is not intraday. ResetState
    // does it again from the chart itself.
    state_.Reset(false);
    hot_bar_ = std::make_unique<THotBar>(*this);
    marker_ = std::make_unique<TMarkee>(*this);
    marker_->AddListener([this](int bar) { RepaintFromMarker(bar); }, this);
    lines_ = std::make_unique<TLineSet>(view_);
    overlays_ = std::make_unique<TChartOverlayList>();
    // These two steps are the pane's own work put into the replaceable slots. DrawContent and
    // BarsUpdated have no other fallback for them, so clearing either slot drops that work.
    steps_[static_cast<int>(TPaintStage::kOverlays)] = [this](TCanvas& canvas) { PaintOverlays(canvas); };
    bars_updated_[static_cast<int>(TBarsUpdatedStep::kPreviousDayLines)] = [this] { AddPreviousDayLines(); };
    // Asked once, here: a maker registered after the pane was built gives it no matrix cycles. The
    // wave bands differ, being made at first use.
    if (MatrixCyclesMaker()) matrix_cycles_ = MatrixCyclesMaker()(*this);
    SetChartBox(this);
    // Leaves swings_ null when no swings maker is registered, which is why the methods below test
    // the pointer before using it.
    UseAutoSwings();
    LoadColors();
    // After LoadColors, since it takes the Period1 colour just read.
    CurrentPeriodColor = ColorFromWindows(colors_.Period1);
}

TQvChartBox::~TQvChartBox() {
    // The label box can outlive the pane, and its painter must not be called for a pane that is
    // gone.
    if (price_label_box_) price_label_box_->SetLabelPainter(nullptr);
    if (marker_) marker_->RemoveListener(1);
    if (swings_) swings_->AttachChart(nullptr);
}

// Takes ownership of the chart. A null or empty chart is accepted: AttachChart then returns at
// once and the pane has nothing to paint.
void TQvChartBox::SetChart(std::unique_ptr<TChart> chart) {
    // The swings let go of the old chart before it is freed.
    if (swings_) swings_->AttachChart(nullptr);
    chart_ = std::move(chart);
    AttachChart();
    Invalidate();
}

void TQvChartBox::ResetState() { state_.Reset(IsIntraday()); }

void TQvChartBox::LoadFonts() {
    TFontSettings font_settings;
    LoadFontFromIni(font_settings, "chart font");
    PaneFont = FontFromSettings(font_settings);
    // Matches TCanvas, which turns text antialiasing off on its painter.
    PaneFont.setStyleStrategy(QFont::NoAntialias);
    PaneFontColor = ColorFromWindows(font_settings.color);
    TFontSettings date_font;
    LoadFontFromIni(date_font, "Bar Date font");
    BarDateFont = FontFromSettings(date_font);
    BarDateFontColor = ColorFromWindows(date_font.color);
}

// ---- loading ----

void TQvChartBox::GetBarRequest(bool date_given, uint8_t& load_mode, int32_t& bar_count) const {
    // Read from the ini at each request, so a changed setting counts from the next load on. 15700
    // applies when the key is absent.
    bar_count = ReadMainIniInteger("Cutoff", "Auto", 15700);
    load_mode = date_given ? 2 : 1;
}

// Remembers what was asked for in Request, where LoadBars and CreateChart read it again, then
// loads up to the present moment. Returns 0 when the chart is on the pane and -1 otherwise.
// Request is filled in before the number is checked, so it changes even when the number is
// refused.
int TQvChartBox::OpenChart(int32_t chart_number, char chart_type, const TSpreadRequest& spread) {
    Request.chart_number = chart_number;
    Request.chart_type = chart_type;
    Request.spread = spread;
    Request.live = false;
    if (chart_number <= 0) {
        ShowMessageBox("System Error: Trying to create Scenario; Bad ChartNo.");
        return -1;
    }
    uint8_t mode = 1;
    int32_t count = 0;
    GetBarRequest(false, mode, count);
    TWaitCursor wait;
    const int result = CreateChart(chart_number, chart_type, mode, count, NowSerial());
    if (result != 0) Log().LogError(ChartOpenFailureText(chart_number, GetDbFolder()));
    return result;
}

// Loads the chart in Request again from the given date; a start date of 0 stands for no date and
// selects load mode 1 instead of 2.
int TQvChartBox::LoadBars(double start_date) {
    uint8_t mode = 1;
    int32_t count = 0;
    GetBarRequest(start_date != 0, mode, count);
    const int result = CreateChart(Request.chart_number, Request.chart_type, mode, count, start_date);
    // The user may have chosen another chart while the record was missing.
    if (result == 0 && chart_ && chart_->ChartNumber() != Request.chart_number)
        Request.chart_number = chart_->ChartNumber();
    return result;
}

// Turns Request and the arguments into the settings for the record loader, then hands the outcome
// to AfterLoad. An exception from the loader is logged and treated as a failed load, so callers
// only have to look at the result.
int TQvChartBox::CreateChart(int32_t chart_number, char chart_type, uint8_t load_mode, int32_t bar_count,
                             double date) {
    // Cleared first, and set again by AttachChart from the bars really loaded, so a failed load
    // does not leave the flag of the chart before.
    Request.tick_chart = false;
    TBarListSettings s;
    s.TargetLetter = chart_type;
    s.LoadMode = load_mode;
    s.BarCount = bar_count;
    s.StartDate = date;
    const TSpreadRequest& sp = Request.spread;
    s.Spread = sp.is_spread;
    s.SpreadFolder = sp.dir;
    s.SpreadFile = sp.file;
    s.SpreadName = sp.chart_name;
    s.SpreadVendor = sp.vendor;
    // '*' product, '-' spread, '+' sum; any other operation is the ratio.
    s.SpreadOperator = std::string_view("*+-/").find(sp.operation) != std::string_view::npos ? sp.operation : '/';
    // The numbering is shifted by one: factor1 scales the result, factor2 the first chart and
    // factor3 the second, the same reading that GetChartCaption shows.
    s.ResultFactor = sp.factor1;
    s.FirstFactor = sp.factor2;
    s.SecondFactor = sp.factor3;
    const TTickBarSettings& t = Request.tick_bars;
    s.DaySession = t.day_session;
    s.EveningSession = t.evening_session;
    s.BarsPerDay = t.bars_per_day;
    s.Bars = t.bars;
    s.ExtendPercent = t.extend_percent;
    bool loaded = false;
    std::unique_ptr<TChart> chart;
    // What an earlier load left behind is dropped, so that LoadFailure speaks of this attempt
    // alone.
    ForgetUnopenedMarketFile();
    failed_chart_.clear();
    failed_why_.clear();
    try {
        chart = TChart::CreateFromRecord(chart_number, s, loaded, GetDbFolder());
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        // The loader may have set the flag before it threw. The chart pointer is still null here,
        // because the assignment never took place.
        loaded = false;
    }
    // Before AfterLoad, which takes the chart over and frees it when the load failed.
    if (!loaded) NoteLoadFailure(chart.get());
    return AfterLoad(std::move(chart), loaded);
}

// The chart tried is the record's, which the user may have chosen when the
// number asked for had none. A file the reader could not open is named: the
// library's own words, else the file it names, else the record's.
void TQvChartBox::NoteLoadFailure(const TChart* chart) {
    const TChartRec* rec = chart ? chart->ChartRecord() : nullptr;
    if (rec) failed_chart_ = rec->GetName();
    if (chart) failed_why_ = chart->LoadErrorText();
    // The text from the chart stands when there is no record to name a file from, or when the
    // market library has given its own words.
    if (!rec || !MarketOpenProblem().empty()) return;
    std::string missing = UnopenedMarketFile();
    // The record's own path is used only when the reader named no file and the error is the one
    // for code -2. Other errors do not point to a file that would not open, so their text is left
    // as it is.
    if (missing.empty() && failed_why_ == MarketErrorText(-2) && !rec->Dir.empty())
        missing = (std::filesystem::path(rec->Dir) / ShownItemName(rec->File)).string();
    if (!missing.empty()) failed_why_ = "Unable to open file. It may be missing or corrupted: " + missing;
}

// Builds the sentence from what NoteLoadFailure kept. With "Gold" tried, "Silver" asked for and
// the reason "no bars", it is: Gold (chosen in place of "Silver"): no bars. Without a reason the
// part after the colon is left out.
std::string TQvChartBox::LoadFailure(const std::string& asked) const {
    // Without a chart record (none asked for, none chosen) the caller's name
    // is all there is to tell.
    if (failed_chart_.empty()) return {};
    std::string text = failed_chart_;
    if (!asked.empty() && failed_chart_ != asked) text += " (chosen in place of \"" + asked + "\")";
    return failed_why_.empty() ? text : text + ": " + failed_why_;
}

// A failed load leaves the pane without a chart, as a chart it could not
// read would be one it cannot show either.
int TQvChartBox::AfterLoad(std::unique_ptr<TChart> chart, bool loaded) {
    // A restored element still waiting for broker history belongs to the chart being replaced;
    // kept, it would be read into the new one.
    awaited_element_.reset();
    if (swings_) swings_->AttachChart(nullptr);
    if (!chart || !loaded) {
        chart_.reset();
        Invalidate();
        return -1;
    }
    chart_ = std::move(chart);
    AttachChart();
    Invalidate();
    return 0;
}

// Only the operation and the factors are taken from the spread, while its file and names are
// emptied. Returns 0 or -1, as OpenChart does.
int TQvChartBox::OpenLiveChart(const TLiveChartRequest& request, const TSpreadRequest& spread) {
    Request.spread.dir.clear();
    Request.spread.file.clear();
    Request.spread.chart_name.clear();
    Request.spread.vendor.clear();
    Request.spread.operation = spread.operation;
    Request.spread.factor1 = spread.factor1;
    Request.spread.factor2 = spread.factor2;
    Request.spread.factor3 = spread.factor3;
    Request.live = true;
    Request.chart_type = request.chart_type;
    Request.request_by_days = request.request_by_days;
    Request.number_of_days = request.number_of_days;
    TWaitCursor wait;
    const int result = CreateLiveChart(request);
    if (result != 0) LogCannotAccessDataFile();
    return result;
}

// A feed whose live charts are not built here opens nothing and says so in
// the log; the pane never shows a stand-in text.
int TQvChartBox::CreateLiveChart(const TLiveChartRequest& request) {
    TLiveChartFactory* factory = LiveChartFactory();
    // Returns before AfterLoad, so a feed that is not served leaves the present chart on the pane.
    // A factory that tries and fails goes through AfterLoad, which removes that chart.
    if (!factory || !factory->ServesFeed(request.data_feed)) {
        Log().LogError("Live charts of data feed " + std::to_string(request.data_feed) +
                       " are not available: " + request.symbol + " was not opened");
        return -1;
    }
    // Starts as a failure, so a factory that returns without setting it does not pass for a
    // success.
    int result = -1;
    std::unique_ptr<TChart> chart;
    try {
        chart = factory->CreateLiveChart(request, live_window_, result);
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        result = -1;
    }
    return AfterLoad(std::move(chart), result == 0);
}

// The broker counterpart of OpenLiveChart. A result of 0 means that the chart was taken over, not
// that it has bars: these come later, through BrokerHistoryArrived.
int TQvChartBox::OpenBrokerChart(const TBrokerContract& contract, const std::string& request) {
    Request.live = true;
    Request.request_by_days = false;
    Request.number_of_days = 1;
    TWaitCursor wait;
    const int result = CreateBrokerChart(contract, request);
    if (result != 0) LogCannotAccessDataFile();
    return result;
}

int TQvChartBox::CreateBrokerChart(const TBrokerContract& contract, const std::string& request) {
    TLiveChartFactory* factory = LiveChartFactory();
    if (!factory || !factory->ServesFeed(kFeedBroker)) {
        Log().LogError("Live charts of data feed " + std::to_string(kFeedBroker) + " are not available: " +
                       request + " was not opened");
        return -1;
    }
    int result = -1;
    std::unique_ptr<TChart> chart;
    try {
        // The callback holds a bare pointer to this pane, so it may only be called while the pane
        // exists.
        chart = factory->CreateBrokerChart(contract, request, [this] { BrokerHistoryArrived(); }, live_window_,
                                           result);
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        result = -1;
    }
    return TakeBrokerChart(std::move(chart), result);
}

// Makes the chart again from its saved element. An exception is not logged here but returned in
// why for the caller to tell; why stays empty when the feed is not served, since that is already
// in the log.
int TQvChartBox::RestoreBrokerChart(const pugi::xml_node& chartbox, const TLiveChartRequest& live, std::string& why) {
    why.clear();
    TLiveChartFactory* factory = LiveChartFactory();
    if (!factory || !factory->ServesFeed(kFeedBroker)) {
        Log().LogError("Live charts of data feed " + std::to_string(kFeedBroker) + " are not available: " +
                       live.symbol + " was not opened");
        return -1;
    }
    int result = -1;
    std::unique_ptr<TChart> chart;
    try {
        chart = factory->RestoreBrokerChart(chartbox, live.symbol, live.interval, [this] { BrokerHistoryArrived(); },
                                            live_window_, result);
    } catch (const std::exception& e) {
        // Told once, with the chart it kept from opening.
        why = e.what();
        result = -1;
    }
    return TakeBrokerChart(std::move(chart), result);
}

// Takes over a chart that may have no bars yet, so it neither attaches it nor asks for a repaint;
// BrokerHistoryArrived does both. Unlike AfterLoad, it leaves the present chart in place when the
// new one failed.
int TQvChartBox::TakeBrokerChart(std::unique_ptr<TChart> chart, int result) {
    awaited_element_.reset();
    if (!chart || result != 0) return -1;
    if (swings_) swings_->AttachChart(nullptr);
    chart_ = std::move(chart);  // its bars arrive later; the feed attaches them then
    // What the element says of the chart: the letter of its bars.
    if (chart_->BarList()) Request.chart_type = chart_->BarList()->IntervalLetter();
    return 0;
}

// The order matters. OnRestoredHistory is called first, while the element is still waiting; then
// the bars are attached, because reading the element needs them; the repaint comes last, when
// everything is in place.
void TQvChartBox::BrokerHistoryArrived() {
    if (awaited_element_ && OnRestoredHistory) OnRestoredHistory();
    AttachChart();
    if (awaited_element_) {
        // The element's parts need the bars: read them now, once.
        const std::unique_ptr<pugi::xml_document> element = std::move(awaited_element_);
        // The move above has emptied awaited_element_, so a further arrival of history does not
        // read the element again, and the local pointer keeps the document alive during the
        // reading.
        ReadElementAfterLoad(element->first_child());
    }
    Invalidate();
}

// Ties a chart with bars to the parts that follow it. Without a chart, or before its first bar, it
// does nothing, so it can be called at any stage of loading.
void TQvChartBox::AttachChart() {
    if (!chart_ || chart_->LastBarIndex() < 1) return;
    Request.tick_chart = chart_->BarList() && chart_->BarList()->IsTickData();
    // Bar 1 exists, as the test above made sure.
    hot_bar_->SetBar(&chart_->GetBar(1));
    // The link runs both ways: the swings read the chart's bars and the chart knows its swings.
    // SetSwingsManager keeps the same pair in step when the swings are what changes.
    if (swings_) {
        swings_->AttachChart(chart_.get());
        chart_->AttachSwings(swings_.get());
    }
    if (HasPrimarySwings())
        marker_->SetFromPivot(swings_->GetLastPrimaryPivot());
}

// The swings are detached first because they would otherwise refer to a freed chart. No repaint is
// requested here.
void TQvChartBox::FreeChart() {
    awaited_element_.reset();
    if (swings_) swings_->AttachChart(nullptr);
    chart_.reset();
}

// Puts a function in the step's slot; an empty one clears it. For the drawn objects that brings
// back the pane's own recalculation. A step outside the table is ignored.
void TQvChartBox::SetBarsUpdatedStep(TBarsUpdatedStep step, std::function<void()> fn) {
    const int i = static_cast<int>(step);
    if (i >= 0 && i < static_cast<int>(bars_updated_.size())) bars_updated_[i] = std::move(fn);
}

// Brings everything computed from bars up to date after they changed. The swings come first, so
// that the steps after them work with swings that already fit the new date range.
void TQvChartBox::BarsUpdated() {
    if (!chart_ || chart_->LastBarIndex() < 1) return;
    if (swings_) swings_->RecomputeAndClip(chart_->GetFirstBarDate(), chart_->GetLastBar().Date);
    auto run = [&](TBarsUpdatedStep step) {
        if (const auto& fn = bars_updated_[static_cast<int>(step)]) fn();
    };
    // A step set here replaces the recalculation of the pane's own lines; it does not run in
    // addition to it.
    if (const auto& fn = bars_updated_[static_cast<int>(TBarsUpdatedStep::kDrawnObjects)])
        fn();
    else
        lines_->Recalculate();
    if (state_.PreviousDayLinesShown()) run(TBarsUpdatedStep::kPreviousDayLines);
    run(TBarsUpdatedStep::kAnalyses);
    run(TBarsUpdatedStep::kDayStudy);
    run(TBarsUpdatedStep::kRhythmZones);
    hot_bar_->SetBar(&chart_->GetLastBar());
}

bool TQvChartBox::ReloadBars() { return chart_ && ReloadChartBars(*chart_); }

bool TQvChartBox::ReloadBarCount(int n) { return chart_ && ReloadChartBarCount(*chart_, n); }

// Only ever lowers the number: with training at bar 120 and a chart that ends at 100 it becomes
// 100, while 80 stays 80.
void TQvChartBox::LowerTrainingLastBar() {
    if (chart_ && Request.training_last_bar > chart_->LastBarIndex())
        Request.training_last_bar = chart_->LastBarIndex();
}

int TQvChartBox::ReloadWithCount(int n) {
    TWaitCursor wait;
    if (!ReloadBarCount(n)) return -1;
    LowerTrainingLastBar();
    return 0;
}

// Moves the end of the training chart by n bars, back when n is negative. A step that would leave
// no bar counts as done without any reload: at bar 5, a step of -5 returns true and bar 5 stays.
bool TQvChartBox::StepTraining(int n) {
    if (Request.training_last_bar + n <= 0) return true;
    if (!ReloadBarCount(Request.training_last_bar + n)) return false;
    // Raised only after the reload succeeded, so a failure leaves the old position. It is then
    // limited to the bars there are: from 100 by 10 on a chart that ends at 104 gives 104.
    Request.training_last_bar += n;
    LowerTrainingLastBar();
    return true;
}

// The plain chart name, or for a spread its formula with factors of 1 left out. Operation '-' with
// factors 1, 1 and 2.5 on charts A and B gives: Spread - (A, 2.5*B).
std::string TQvChartBox::GetChartCaption() const {
    const std::string name = chart_ ? chart_->GetName() : std::string();
    const TSpreadRequest& sp = Request.spread;
    if (!sp.is_spread) return name;
    auto factor = [](double f) -> std::string {
        if (f == 1) return "";
        return numtext::General(f) + "*";
    };
    const char* kind = sp.operation == '*' ? "Product" : sp.operation == '-' ? "Spread" : "Ratio";
    return std::string(kind) + " - " + factor(sp.factor1) + "(" + factor(sp.factor2) + name + ", " +
           factor(sp.factor3) + sp.chart_name + ")";
}

// The x value of a date in the units of the present axis: the date itself when calendar days are
// shown, otherwise the number of its bar. -1 means no chart, or a date before its first bar.
float TQvChartBox::PointXValue(double date) const {
    if (!chart_ || date < chart_->GetFirstBarDate()) return -1;
    if (state_.IsCalendarDays()) return static_cast<float>(date);
    return static_cast<float>(chart_->FindBarIndex(date));
}

// ---- swings, hot bar, marker ----

void TQvChartBox::SetSwingsManager(std::unique_ptr<TChartBoxSwings> swings) {
    // The old swings are untied from the chart on both sides before the assignment below destroys
    // them, so neither is left pointing at the other.
    if (swings_) swings_->AttachChart(nullptr);
    if (chart_) chart_->AttachSwings(nullptr);
    swings_ = std::move(swings);
    if (swings_) swings_->SetChangedListener([this] { SwingsChanged(); });
    // A chart still without bars is skipped here; AttachChart makes the same link once the bars
    // are there.
    if (swings_ && chart_ && chart_->LastBarIndex() > 0) {
        swings_->AttachChart(chart_.get());
        chart_->AttachSwings(swings_.get());
    }
    // Told even when the new manager is null, so that listeners drop what they took from the old
    // one.
    SwingsChanged();
}

void TQvChartBox::SetSwingsChangedStep(TSwingsChangedStep step, std::function<void()> fn) {
    const int i = static_cast<int>(step);
    if (i >= 0 && i < static_cast<int>(swings_changed_.size())) swings_changed_[i] = std::move(fn);
}

void TQvChartBox::SwingsChanged() {
    // Copies: a step may set the steps again while it runs.
    for (const std::function<void()>& step : swings_changed_)
        if (step) step();
}

// One table shared by all panes and built at first use. Its hooks may be empty, so the callers
// test a hook before calling it.
TChartBoxSwingsKinds& ChartBoxSwingsKinds() {
    static TChartBoxSwingsKinds kinds;
    return kinds;
}

// Does nothing when the swings are already automatic, and without a maker the present swings stay.
// It asks nothing about unsaved pivots; that question is in MayReplaceSwings.
void TQvChartBox::UseAutoSwings() {
    if (swings_ && swings_->GetKind() == kAutoSwingsKind) return;
    if (!ChartBoxSwingsKinds().make) return;
    SetSwingsManager(ChartBoxSwingsKinds().make(*this, kAutoSwingsKind));
}

// Null when no maker could supply automatic swings, so the result has to be tested.
TChartBoxSwings* TQvChartBox::GetAutoSwings() {
    UseAutoSwings();
    return HasAutoSwings() ? swings_.get() : nullptr;
}

void TQvChartBox::UseManualSwings() {
    if (swings_ && swings_->GetKind() == kManualSwingsKind) {
        // Passing the swings to their own setter is deliberate in effect: the move empties swings_
        // before the body runs, so the same object is attached afresh and the changed steps run.
        SetSwingsManager(std::move(swings_));
        return;
    }
    if (!ChartBoxSwingsKinds().make) return;
    SetSwingsManager(ChartBoxSwingsKinds().make(*this, kManualSwingsKind));
    MarkerToLastPivot();
}

TChartBoxSwings* TQvChartBox::GetManualSwings() {
    UseManualSwings();
    return HasManualSwings() ? swings_.get() : nullptr;
}

// Every kind other than manual counts as automatic here. Without swings both this and
// HasManualSwings are false.
bool TQvChartBox::HasAutoSwings() const { return swings_ && swings_->GetKind() != kManualSwingsKind; }
bool TQvChartBox::HasManualSwings() const { return swings_ && swings_->GetKind() == kManualSwingsKind; }

// Goes over to manual swings first, because the numbered sets are chosen there. The marker follows
// the primary pivots, so it moves along with the choice; SelectReferenceSwings leaves it where it
// is.
void TQvChartBox::SelectPrimarySwings(int n) {
    if (!HasManualSwings()) UseManualSwings();
    if (!swings_) return;
    swings_->SelectPrimary(n);
    MarkerToLastPivot();
    Invalidate();
}

void TQvChartBox::SelectReferenceSwings(int n) {
    if (!HasManualSwings()) UseManualSwings();
    if (!swings_) return;
    swings_->SelectReference(n);
    Invalidate();
}

void TQvChartBox::ClearPrimarySwings() {
    if (swings_) swings_->ClearPrimary();
    Invalidate();
}

void TQvChartBox::ClearReferenceSwings() {
    if (!swings_) return;
    // The marker may stand on a reference pivot drawn by the transient overlay.
    if (swings_->HasReferenceSwings()) marker_->Erase();
    swings_->ClearReference();
    Invalidate();
}

// The arguments say which sets are about to be replaced. The user is asked only if one of those
// has unsaved changes; true means go ahead.
bool TQvChartBox::MayReplaceSwings(bool primary, bool reference) {
    const bool unsaved = (primary && PrimarySwingsModified()) || (reference && ReferenceSwingsModified());
    return !unsaved || ConfirmYesNo(kUnsavedSwingsQuestion);
}

// Editing pivots needs manual swings, so automatic ones are converted through the hook, whose
// answer is returned; without a hook the answer is no. Having no swings at all also gives true,
// which is why callers test swings_ as well.
bool TQvChartBox::ConfirmManualSwings() {
    if (!swings_ || swings_->GetKind() != kAutoSwingsKind) return true;
    return ChartBoxSwingsKinds().convert_to_manual && ChartBoxSwingsKinds().convert_to_manual(*this);
}

// Not a pure query: on automatic swings it goes through the conversion to manual ones before it
// looks for the pivot.
bool TQvChartBox::PivotAtHotBar(bool primary) {
    if (!ConfirmManualSwings() || !swings_) return false;
    return swings_->IsPivotAtBar(primary, hot_bar_->Number);
}

void TQvChartBox::TogglePivotAtHotBar(bool primary, float price) {
    if (!ConfirmManualSwings() || !swings_) return;
    swings_->TogglePivotAtBar(primary, hot_bar_->Number, price);
    Invalidate();
}

void TQvChartBox::EditPivotAtMarker(char key, bool primary) {
    // The pivot the user marked, taken before a conversion to manual swings
    // can touch the marker.
    const int bar = marker_->BarIndex();
    if (!ConfirmManualSwings() || !swings_ || swings_->GetKind() != kManualSwingsKind) return;
    swings_->EditPivot(key, primary, bar);
    Invalidate();
}

void TQvChartBox::ReplaceSwings(int32_t chart_no, char interval, bool primary, const TSwingParams& params) {
    if (!swings_) return;
    swings_->ReplaceFromParams(chart_no, interval, primary, params);
    MarkerToLastPivot();
    Invalidate();
}

void TQvChartBox::LabelSwings(bool lows, bool highs) {
    if (ChartBoxSwingsKinds().label_swings) ChartBoxSwingsKinds().label_swings(*this, lows, highs);
    Invalidate();
}

int TQvChartBox::HotBarNumber() const { return hot_bar_->Number; }
int TQvChartBox::MarkerBarNumber() const { return marker_->Number; }

void TQvChartBox::RepaintFromMarker(int) { Invalidate(); }

void TQvChartBox::MarkerToLastPivot() {
    if (!HasPrimarySwings()) return;
    marker_->SetFromPivot(swings_->GetLastPrimaryPivot());
    ShowMarkerIfWanted();
}

void TQvChartBox::ShowMarkerIfWanted() {
    if (state_.SwingsShown() && state_.MarkerShown()) marker_->Erase();
}

// Brings the hot bar back to the nearer edge of the view: with bars 100 to 200 visible, 250
// becomes 200 and 40 becomes 100. It reads the visible range, so the view must be recalculated
// first, as DrawContent does.
void TQvChartBox::ClampHotBar() {
    if (!chart_) return;
    if (hot_bar_->Number > view_.LastVisibleBar)
        hot_bar_->SetBar(&chart_->GetBar(view_.LastVisibleBar));
    else if (hot_bar_->Number < view_.FirstVisibleBar)
        hot_bar_->SetBar(&chart_->GetBar(view_.FirstVisibleBar));
}

// ---- colours ----

void TQvChartBox::LoadColors() {
    // A default-built set supplies the value for each key that the ini lacks.
    const TChartColors d;
    auto read = [](const char* key, int32_t def) { return ReadMainIniInteger("Colors", key, def); };
    colors_.SwingUp = read("SwingUp", d.SwingUp);
    colors_.SwingDown = read("SwingDown", d.SwingDown);
    colors_.ReferenceSwing = read("ReferenceSwing", d.ReferenceSwing);
    colors_.ColorBarBackground = read("ColorBarBackground", d.ColorBarBackground);
    colors_.ColorBarIncreasing = read("ColorBarIncreasing", d.ColorBarIncreasing);
    colors_.ColorBarDecreasing = read("ColorBarDecreasing", d.ColorBarDecreasing);
    colors_.Period1 = read("Period1", d.Period1);
    colors_.Period2 = read("Period2", d.Period2);
    colors_.CandleDown = read("CandleDown", d.CandleDown);
    colors_.CandleUp = read("CandleUp", d.CandleUp);
    colors_.Box = read("Box", d.Box);
    colors_.ChartBackground = read("ChartBackground", d.ChartBackground);
    colors_.Foreground = read("Foreground", d.Foreground);
}

// Replaces these eight colours in memory only; the period, candle and box colours stay as
// LoadColors read them. The parent widget takes the background too, so that the area around the
// pane matches it.
void TQvChartBox::SetColors(int32_t background, int32_t foreground, int32_t swing_up, int32_t swing_down,
                            int32_t reference_swing, int32_t increasing, int32_t decreasing,
                            int32_t color_bar_background) {
    colors_.ChartBackground = background;
    colors_.Foreground = foreground;
    colors_.SwingUp = swing_up;
    colors_.SwingDown = swing_down;
    colors_.ReferenceSwing = reference_swing;
    colors_.ColorBarIncreasing = increasing;
    colors_.ColorBarDecreasing = decreasing;
    colors_.ColorBarBackground = color_bar_background;
    QWidget* owner = parentWidget();
    const QColor bg = BackgroundColor();
    // The palette is left alone when it already has the colour, which spares the parent and its
    // children a palette change.
    if (owner && owner->palette().color(QPalette::Window) != bg) {
        QPalette pal = owner->palette();
        pal.setColor(QPalette::Window, bg);
        owner->setPalette(pal);
        // Without this flag a child widget does not paint its palette's window colour.
        owner->setAutoFillBackground(true);
    }
    Invalidate();
}

QColor TQvChartBox::BackgroundColor() const { return ColorFromWindows(colors_.ChartBackground); }
QColor TQvChartBox::ForegroundColor() const { return ColorFromWindows(colors_.Foreground); }

// ---- queries ----

int TQvChartBox::BarsPerDay() const {
    if (!IsIntraday()) return 1;
    const int n = chart_->TotalBarCount();
    auto day = [&](int i) { return civil::SerialDay(chart_->GetBar(i).Date); };
    int s = 3;
    while (s < n - 1 && day(s) == day(s - 1)) ++s;
    int e = s + 1;
    while (e < n - 1 && day(e) == day(e - 1)) ++e;
    return std::max(1, e - s);
}

// The whole interval text must be a positive number of minutes: "15" gives 4 and "45" gives 1, as
// the division drops the rest. Text with anything else in it, such as a letter, counts as one bar
// an hour.
int TQvChartBox::BarsPerHour() const {
    if (!chart_) return 1;
    const std::string text = chart_->GetIntervalText();
    int minutes = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (ec != std::errc() || end != text.data() + text.size() || minutes <= 0) return 1;
    return 60 / minutes;
}

// Converts from this pane's own resolution to the canvas's: 12 pixels at 96 dpi become 75 on a 600
// dpi page. If either resolution is not positive, n comes back unchanged with a debug note in the
// log.
int TQvChartBox::ScaleToCanvas(const TCanvas& canvas, int n) const {
    const int own = logicalDpiX();
    if (own <= 0 || canvas.Context().dpi_x <= 0) {
        Log().LogDebug(" ScaleToGivenCanvas " + (chart_ ? chart_->GetName() : std::string()));
        return n;
    }
    return ScaleResolution(n, canvas.Context().dpi_x, own);
}

// Hands the freeze flag and the frozen pair to TakePriceRange, so a frozen scale is decided in one
// place. Without a chart both limits are 0.
void TQvChartBox::GetPriceRange(int first, int last, float& low, float& high) {
    if (!chart_) {
        low = high = 0;
        return;
    }
    TakePriceRange(*chart_, first, last, FreezeScale, FrozenLow, FrozenHigh, FrozenRangeTaken, low, high);
}

void TQvChartBox::FreezeAt(float low, float high) {
    FreezeScale = true;
    FrozenLow = low;
    FrozenHigh = high;
    // Marks the pair as already taken, so that the limits given here are the ones handed on by
    // GetPriceRange.
    FrozenRangeTaken = true;
}

void TQvChartBox::Beep() { QApplication::beep(); }

// ---- wave bands ----

namespace {
// A static inside a function is built at its first call, so a maker can be registered even while
// other files' globals are still being set up. The matrix cycles slot works the same way.
TWaveBandsMaker& WaveBandsMakerSlot() {
    static TWaveBandsMaker maker;
    return maker;
}
}  // namespace

void SetWaveBandsMaker(TWaveBandsMaker maker) { WaveBandsMakerSlot() = std::move(maker); }
const TWaveBandsMaker& WaveBandsMaker() { return WaveBandsMakerSlot(); }

namespace {
TMatrixCyclesMaker& MatrixCyclesMakerSlot() {
    static TMatrixCyclesMaker maker;
    return maker;
}
}  // namespace

void SetMatrixCyclesMaker(TMatrixCyclesMaker maker) { MatrixCyclesMakerSlot() = std::move(maker); }
const TMatrixCyclesMaker& MatrixCyclesMaker() { return MatrixCyclesMakerSlot(); }

std::optional<TMatrixCycleHit> TQvChartBox::MatrixCycleAt(int x, int y) const {
    if (!matrix_cycles_) return std::nullopt;
    return matrix_cycles_->HitAt(x, y);
}

// Made at first use and then kept, so a maker registered after the pane was built still counts.
// Null as long as there is none, which the callers below take as no bands.
TChartBoxWaveBands* TQvChartBox::WaveBands() {
    if (!wave_bands_ && WaveBandsMaker()) wave_bands_ = WaveBandsMaker()(*this);
    return wave_bands_.get();
}

bool TQvChartBox::WaveBandAt(int x, int y, TPriceTimeRect& rect) {
    TChartBoxWaveBands* bands = WaveBands();
    return bands && bands->HitTest(x, y, rect);
}

void TQvChartBox::ToggleWaveBand(int index) {
    if (TChartBoxWaveBands* bands = WaveBands()) {
        bands->ToggleBand(index);
        Invalidate();
    }
}

bool TQvChartBox::IsWaveBandVisible(int index) {
    TChartBoxWaveBands* bands = WaveBands();
    return bands && bands->IsBandVisible(index);
}

void TQvChartBox::SetWaveBandsFollowMarker(bool follow) {
    if (wave_bands_follow_marker_ == follow) return;
    wave_bands_follow_marker_ = follow;
    Invalidate();
}

// ---- painting ----

void TQvChartBox::SetPaintStep(TPaintStage stage, std::function<void(TCanvas&)> step) {
    const int i = static_cast<int>(stage);
    if (i >= 0 && i < static_cast<int>(steps_.size())) steps_[i] = std::move(step);
}

void TQvChartBox::Paint() {
    if (!chart_ || chart_->LastBarIndex() < 1) return;
    if (view_.XSpan > 0) {
        hot_bar_->ForgetHighlight();  // the new picture has none
        PaintBuffered();
    }
    // Called even when the view has no width and nothing was painted, but not for a pane without
    // bars.
    if (OnAfterPaint) OnAfterPaint();
}

// Paints one picture on the screen or on a page. Later stages cover earlier ones: wave bands lie
// at the back, then backtest hits, swings, analyses and drawn objects, then the bars, with
// overlays, grid and marker over them. Moving a call therefore changes what hides what.
void TQvChartBox::DrawContent(TCanvas& canvas) {
    // Emptied before the early return and before any stage runs, so that the check at the end sees
    // only the requests of this picture.
    view_.ClearMarginRequests();
    if (!chart_ || view_.XSpan == 0) return;
    canvas.font.setBold(false);
    // Before the hot bar is clamped and before anything is placed, since both use the visible
    // range and the scale worked out here.
    view_.Recalculate();
    auto has = [&](TPaintStage stage) { return static_cast<bool>(steps_[static_cast<int>(stage)]); };
    auto run = [&](TPaintStage stage) {
        if (const auto& step = steps_[static_cast<int>(stage)]) step(canvas);
    };
    if (has(TPaintStage::kClampHotBar))
        run(TPaintStage::kClampHotBar);
    else
        ClampHotBar();
    // On the screen the axis and columns are drawn with the chart; a page
    // prints each of them itself, and their screen pictures keep the screen's rows.
    const bool on_screen = !Printing();
    if (on_screen && price_label_box_) price_label_box_->RepaintNow();
    if (on_screen && price_box_) price_box_->RepaintNow();
    // Both start from 0 in each picture, so nothing carries over from the one before.
    WaveType = 0;
    PivotOffset = 0;
    if (has(TPaintStage::kWaveBands))
        run(TPaintStage::kWaveBands);
    else if (TChartBoxWaveBands* bands = WaveBands())
        bands->Paint(canvas);
    if (ShowBacktestHits) {
        if (has(TPaintStage::kBacktestHits))
            run(TPaintStage::kBacktestHits);
        else
            PaintBacktestHits(canvas);
    }
    if (state_.SwingsShown()) run(TPaintStage::kSwings);
    if (ShowOverlayAnalyses) run(TPaintStage::kAnalyses);
    if (has(TPaintStage::kDrawnObjects))
        run(TPaintStage::kDrawnObjects);
    else
        PaintDrawnObjects(canvas);
    run(TPaintStage::kMatrixCycles);
    if (has(TPaintStage::kFurtherSets))
        run(TPaintStage::kFurtherSets);
    else
        PaintFurtherSets(canvas);
    if (state_.BarsShown()) {
        if (has(TPaintStage::kBars))
            run(TPaintStage::kBars);
        else
            DrawBars(canvas, *chart_);
    }
    run(TPaintStage::kOverlays);
    if (has(TPaintStage::kGrid))
        run(TPaintStage::kGrid);
    else if (grid_)
        DrawGrid(canvas);
    if (state_.SwingsShown() && HasPrimarySwings()) {
        if (has(TPaintStage::kMarker))
            run(TPaintStage::kMarker);
        else
            marker_->DrawIfShown(canvas);
    }
    if (GlobalOptions().ShowChartIndicatorValues && ShowOverlayAnalyses) run(TPaintStage::kLastValues);
    if (on_screen) {
        for (TQvPriceStudyBox* box : price_study_box_)
            if (box) box->RepaintNow();
        if (time_box_) time_box_->RepaintNow();
    }
    // Last, when the stages have made their requests: a picture that needs wider margins than it
    // was laid out with is asked for again.
    view_.InvalidateIfMarginsGrew();
}

// Each hit: its target from its bar to the end of the holding period, a
// triangle over that line pointing the hit's way (up for long hits), and its
// bar's close over the same bars; green when the target was reached, red
// when the period ended without it, silver while it runs.
void TQvChartBox::PaintBacktestHits(TCanvas& canvas) {
    if (!backtest_hits_ || !chart_) return;
    const QPen saved = canvas.pen;
    const int last_real = chart_->LastBarIndex();
    for (int i = 0; i < backtest_hits_->Count(); ++i) {
        TBacktestHitView hit;
        if (!backtest_hits_->GetHit(i, hit)) continue;
        // Reached is tested first, so a hit that met its target stays green after its period has
        // ended.
        const QColor color = hit.reached ? QColor(0, 0x80, 0) : hit.complete ? QColor(Qt::red) : QColor(0xC0, 0xC0, 0xC0);
        canvas.pen = QPen(color, 1);
        const int b1 = hit.bar;
        // The line ends at the last real bar while the period still runs: a hit at bar 95 held for
        // 10 bars stops at 100 if the chart does.
        const int b2 = std::min(b1 + backtest_hits_->HoldingBars(), last_real);
        const int x1 = BarToX(b1), x2 = BarToX(b2);
        const int y = PriceToPixel(hit.target);
        // Pixel rows count downwards, so a negative lift points up. The height equals the line's
        // width: from x 100 to 140 at y 300, a long hit has its tip at (120, 260).
        const int lift = hit.direction == 1 ? -(x2 - x1) : x2 - x1;
        canvas.MoveTo(x1, y);
        canvas.LineTo(x2, y);
        canvas.LineTo((x1 + x2) / 2, y + lift);
        canvas.LineTo(x1, y);
        const int yc = PriceToPixel(chart_->GetClose(b1));
        canvas.MoveTo(x1, yc);
        canvas.LineTo(x2, yc);
    }
    canvas.pen = saved;
}

void TQvChartBox::DrawGrid(TCanvas& canvas) {
    TPriceGrid grid;
    // The text height is handed in so that the grid can be chosen to suit the size of its price
    // labels. No grid is drawn when none can be worked out.
    if (!GetPriceGrid(canvas.TextHeight("0"), grid)) return;
    const int left = GetDrawLeft(), right = GetDrawLeft() + GetDrawWidth();
    for (double g : GridPrices(grid)) {
        const QPen saved = canvas.pen;
        canvas.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine);
        canvas.brush = QBrush(Qt::NoBrush);
        const int y = PriceToPixel(g);
        canvas.MoveTo(left, y);
        canvas.LineTo(right, y);
        canvas.pen = saved;
    }
}

// ---- cross-hair ----

void TQvChartBox::XorCrosshairLines() {
    // Drawing the same lines a second time takes them away again, which is how HideCrosshair
    // works. The position must therefore not change between drawing and hiding.
    const int x = crosshair_.x(), y = crosshair_.y();
    Overlay().Draw([&](QPainter& p) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        // Both ends are drawn, hence the 1 taken off: a pane 400 pixels high uses rows 0 to 399.
        p.drawLine(x, 0, x, ControlHeight() - 1);
        p.drawLine(0, y, ControlWidth() - 1, y);
    });
}

// Draws without asking whether the lines are already there, and on the same picture a second call
// would remove them. MoveCrosshair hides them first for that reason.
void TQvChartBox::DrawCrosshair() {
    XorCrosshairLines();
    if (price_box_) price_box_->ShowPriceMarker(CrosshairPrice());
    if (time_box_) time_box_->ShowDateMarker(CrosshairBar());
    crosshair_shown_ = true;
}

void TQvChartBox::MoveCrosshair(int x, int y) {
    // Hidden at the old position before the new one is stored; the other way round, the old lines
    // would stay and stray ones would appear at the new place.
    if (!crosshair_not_placed_) HideCrosshair();
    crosshair_ = {x, y};
    crosshair_not_placed_ = false;
    DrawCrosshair();
}

// For a fresh picture, on which the lines are gone although the flag still says shown.
void TQvChartBox::RedrawCrosshair() {
    if (crosshair_shown_) DrawCrosshair();
}

// Can be called repeatedly: the flag keeps a second call from drawing the lines back. The markers
// on the price and time axes are not touched.
void TQvChartBox::HideCrosshair() {
    if (crosshair_shown_) XorCrosshairLines();
    crosshair_shown_ = false;
}

void TQvChartBox::ShowPriceMarker(double price) {
    if (price_box_) price_box_->ShowPriceMarker(price);
}
