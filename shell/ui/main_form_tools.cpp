// main_form_tools.cpp — what the main window does around the drawing tools
// and the chart aids: the current tool's requests (buttons by name, the
// release steps, the client origin), the cross-hair and snap buttons, the
// press-and-hold of the view buttons, the indicator switches, the reports,
// training mode and the day lines.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/global_options.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/ui/qt_repeat_timer.h"
#include "shell/base/pending_forms.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <span>

namespace {

// The set buttons of each release step.
constexpr TCommandId kFibPriceSets[] = {TCommandId::cmdRETdn, TCommandId::cmdRETup, TCommandId::cmdAPPdn,
                                        TCommandId::cmdAPPup, TCommandId::cmdEXPdn, TCommandId::cmdEXPup};
// ReleaseSetButtons walks these lists. A set button missing from its list would stay down when its
// group is released.
constexpr TCommandId kCombinedSets[] = {TCommandId::CombinedTime2RetraceUpButton,
                                        TCommandId::CombinedTime2RetraceDownButton,
                                        TCommandId::CombinedTime3AppUpButton, TCommandId::CombinedTime3AppDownButton};
constexpr TCommandId kFibTimeSets[] = {TCommandId::xcmdFibTime2, TCommandId::xcmdFibTime3, TCommandId::FastFibTButton};

// The view buttons that repeat while held.
constexpr TCommandId kRepeatButtons[] = {TCommandId::cmdTallerBars, TCommandId::cmdShorterBars,
                                         TCommandId::cmdMoreBars,   TCommandId::cmdFewerBars,
                                         TCommandId::cmdScrollUp,   TCommandId::cmdScrollDn,
                                         TCommandId::cmdScrollLeft, TCommandId::cmdScrollRight};

}  // namespace

// ---- what the current tool asks of the main window ----

QToolButton* TQuovaneMainForm::ToolButton(const std::string& name) const {
    // A name that matches no command and a command whose widget is not a tool button both give
    // null, so callers must test the result.
    const std::optional<TCommandId> id = CommandFromName(name);
    return id ? qobject_cast<QToolButton*>(CommandWidget(*id)) : nullptr;
}

void TQuovaneMainForm::ReleaseSetButtons(unsigned groups) {
    // The span lets one lambda take lists of different lengths: six, four and three buttons. A
    // command without a tool button is passed over.
    auto release = [this](std::span<const TCommandId> ids) {
        for (TCommandId id : ids)
            if (auto* b = qobject_cast<QToolButton*>(CommandWidget(id))) b->setChecked(false);
    };
    // The groups are separate bits and each is tested on its own, so one call can release several.
    // kReleaseFibPrice | kReleaseFibTime lifts six and three buttons and leaves the combined ones
    // as they are.
    if (groups & kReleaseFibPrice) release(kFibPriceSets);
    if (groups & kReleaseCombined) release(kCombinedSets);
    if (groups & kReleaseFibTime) release(kFibTimeSets);
}

QPoint TQuovaneMainForm::ClientOrigin() const {
    // The viewport is the part of the MDI area in which its windows lie, inside the frame and
    // scroll bars, so positions counted from it match theirs. The central widget stands in while
    // there is no MDI area.
    const QWidget* client = mdi_area_ ? mdi_area_->viewport() : centralWidget();
    return client->mapToGlobal(QPoint(0, 0));
}

void TQuovaneMainForm::RunControlCommand(const std::string& name) {
    // An unknown name is ignored without a message.
    if (const std::optional<TCommandId> id = CommandFromName(name)) RunCommand(*id);
}

// ---- the left and right panels ----

void TQuovaneMainForm::xcmdCrossHairClick() {
    // The set buttons are released before the window test, so they come up even when there is no
    // chart to show a cross-hair on.
    ReleaseSetButtons(kReleaseAllSets);
    TChartChildWindow* w = GetActiveChartWindow();
    if (!w) return;
    // Read before the toggle, because afterwards CrossHairOn would describe the new state and the
    // test below would be the wrong way round.
    const bool was_on = w->CrossHairOn();
    screen_manager_->ToggleCrossHair();
    // Only switching off hands over to the arrow button; switching on leaves the arrow's check
    // state to others.
    if (was_on)
        if (auto* arrow = qobject_cast<QToolButton*>(CommandWidget(TCommandId::xcmdArrow))) arrow->setChecked(true);
}

void TQuovaneMainForm::SetSnapToButtonClick() {
    const bool down = qobject_cast<QToolButton*>(CommandWidget(TCommandId::SetSnapToButton))->isChecked();
    // The value goes into the options in memory for this run, and into the ini file for later
    // ones.
    GlobalOptions().UseSnap = down;
    WriteMainIniBool("options", "UseSnap", down);
}

// ---- press-and-hold ----

void TQuovaneMainForm::SetRepeatTimer(TRepeatTimer* timer) {
    // A hold still under way is ended on the old timer before that timer is replaced.
    repeat_.Release();
    // Null means going back to the window's own timer, which exists only once InstallRepeatButtons
    // has run.
    repeat_.SetTimer(timer ? timer : own_repeat_timer_.get());
}

void TQuovaneMainForm::ViewStep(TCommandId id) {
    // Pane and window are looked up again at every step, so a button held while the active chart
    // changes acts on the new one, and does nothing once there is none.
    TQvChartBox* box = active_chart_box_;
    TChartChildWindow* w = GetActiveChartWindow();
    if (!box || !w) return;
    TChartView& view = box->View();
    switch (id) {
    case TCommandId::cmdTallerBars: view.TallerBars(); break;
    case TCommandId::cmdShorterBars: {
        // The room the panes have: the client height less the status panel and the top tool bar.
        const int status = status_panel_ && status_panel_->isVisible() ? status_panel_->height() : 0;
        // A hidden bar takes no room and counts as 0, the same as a missing one.
        const int top = top_bar_ && top_bar_->isVisible() ? top_bar_->height() : 0;
        // With a central widget 900 high, a status panel of 24 and a tool bar of 40, the view is
        // told it has 836.
        view.ShorterBars(centralWidget()->height() - status - top);
        break;
    }
    case TCommandId::cmdMoreBars: view.ShowMoreBars(2); break;
    case TCommandId::cmdFewerBars: view.ShowFewerBars(2); break;
    case TCommandId::cmdScrollUp: view.ShiftBarsUp(); break;
    case TCommandId::cmdScrollDn: view.ShiftBarsDown(); break;
    // The bars shift left as the view moves one bar towards the last bar,
    // right as it moves towards the first (the window counts 1 towards the first).
    case TCommandId::cmdScrollLeft: w->ScrollOneBar(0); return;
    // Both scroll cases go through the window and return, passing by the repaint below, which
    // serves the six cases that change the view directly.
    case TCommandId::cmdScrollRight: w->ScrollOneBar(1); return;
    default: return;
    }
    RepaintActiveChart();
}

void TQuovaneMainForm::InstallRepeatButtons() {
    // The timer only calls Tick, and repeat_ knows which step to run, so one timer serves all the
    // buttons. It has to exist before SetTimer is given its pointer.
    own_repeat_timer_ = std::make_unique<TQtRepeatTimer>(this, [this] { repeat_.Tick(); });
    repeat_.SetTimer(own_repeat_timer_.get());
    for (TCommandId id : kRepeatButtons) {
        auto* button = qobject_cast<QToolButton*>(CommandWidget(id));
        // A view button that is missing or is not a tool button is left out, and the others still
        // get their repeat.
        if (!button) continue;
        // pressed is used because clicked comes only when the button is let go, too late to start
        // a hold. The id is captured by value, since the loop variable is gone by the time the
        // lambda runs.
        connect(button, &QToolButton::pressed, this, [this, id] { repeat_.Press([this, id] { ViewStep(id); }); });
        connect(button, &QToolButton::released, this, [this] { repeat_.Release(); });
    }
}

// ---- indicators ----

void TQuovaneMainForm::HideIndicatorsActionExecute() {
    if (!active_chart_box_) return;
    // This switch belongs to the pane, so other panes keep their own setting. The two value
    // switches below are in GlobalOptions and are also written to the ini file.
    active_chart_box_->ShowOverlayAnalyses = !active_chart_box_->ShowOverlayAnalyses;
    RepaintActiveChart();
    UpdateActionStates();
}

void TQuovaneMainForm::ShowIndicatorValueActionExecute() {
    GlobalOptions().ShowIndicatorValues = !GlobalOptions().ShowIndicatorValues;
    // Writes the option after the flip, so the file and the memory hold the same value.
    WriteMainIniBool("options", "ShowIndicatorValues", GlobalOptions().ShowIndicatorValues);
    RepaintActiveChart();
    UpdateActionStates();
}

void TQuovaneMainForm::ShowChartIndicatorValuesActionExecute() {
    GlobalOptions().ShowChartIndicatorValues = !GlobalOptions().ShowChartIndicatorValues;
    WriteMainIniBool("options", "ShowChartIndicatorValues", GlobalOptions().ShowChartIndicatorValues);
    RepaintActiveChart();
    UpdateActionStates();
}

// ---- reports ----

void TQuovaneMainForm::ShowReportManager(int report_type) {
    // The report manager opens on the report last asked for.
    WriteMainIniInteger("Sets", "LastReport", report_type);
    // The window is not handed report_type, so the ini entry has to be written before it is shown.
    ShowStartupWindow(PendingForms().ReportManager);
}

// ---- chart aids ----

void TQuovaneMainForm::TrainingModeActionExecute() {
    // The current tool is dropped before the mode changes, so it does not carry a half-finished
    // action across the switch. The service may be empty, and then there is nothing to call.
    if (const auto& cancel = ChartMouseServices().cancel_tool) cancel();
    screen_manager_->ToggleTrainingMode();
    UpdateCommandStates();
}

void TQuovaneMainForm::AddTrainingBarButtonClick() { screen_manager_->AddTrainingBar(); }
void TQuovaneMainForm::RemoveTrainingBarButtonClick() { screen_manager_->RemoveTrainingBar(); }

void TQuovaneMainForm::DayLinesActionExecute() {
    if (!active_chart_box_) return;
    TQvState& state = active_chart_box_->GetState();
    // The state offers separate show and hide calls, so the current setting picks between them.
    if (state.DayLinesShown()) state.HideDayLines();
    else state.ShowDayLines();
    RepaintActiveChart();
}

void TQuovaneMainForm::TRZActionExecute() { screen_manager_->ShowTimeRhythmZones(); }
void TQuovaneMainForm::PRZActionExecute() { screen_manager_->ShowPriceRhythmZones(); }

// ---- backtest ----

void TQuovaneMainForm::ToggleHideShowBacktestActionExecute() {
    if (!active_chart_box_) return;
    // Only the visibility changes: the hits stay with the pane and come back at the next press.
    // ClearBacktestActionExecute is the one that takes them away.
    active_chart_box_->ShowBacktestHits = !active_chart_box_->ShowBacktestHits;
    RepaintActiveChart();
}

void TQuovaneMainForm::ClearBacktestActionExecute() {
    if (!active_chart_box_) return;
    // Null detaches the hits from the pane, while the ShowBacktestHits flag keeps its value.
    active_chart_box_->SetBacktestHits(nullptr);
    RepaintActiveChart();
}

void TQuovaneMainForm::AddDualTimeFrameBacktestActionExecute() {
    TQvChartBox* box = active_chart_box_;
    if (!box) return;
    static const std::string kName = "QV Dual Time Frame Momentum Alert";
    const auto& add = MainFormServices().add_pane_alert;
    // An empty service is logged under the alert's name, so the command does not seem to have run
    // without a result.
    if (!add) {
        LogNotBuiltYet(kName);
        return;
    }
    // A failed backtest must not look like one without hits: it is logged.
    try {
        // A pane without a chart counts as not live, since the && stops before the null pointer is
        // used.
        add(6, "Dummy Symbol", *box, "XXX", kName, kName, kName, box->GetChart() && box->GetChart()->IsLive(),
            "Dummy Interval");
    } catch (const std::exception& e) {
        Log().LogError(kName + ": " + e.what());
    } catch (...) {
        // Catches what does not derive from std::exception. Together the two handlers keep every
        // exception out of Qt's event handling, which is not built to pass one on.
        Log().LogError(kName + ": unknown error");
    }
}

// ---- matrix cycles ----

void TQuovaneMainForm::ShowMatrixCycles() {
    const TMainFormServices& services = MainFormServices();
    // Only the binding service is required. The visibility service is optional, and without it the
    // cycles are bound each time.
    if (!services.bind_matrix_cycles) {
        LogNotBuiltYet("Matrix Cycles");
        return;
    }
    // Cycles already on view are left as they are and not bound again to the active pane.
    if (services.matrix_cycles_visible && services.matrix_cycles_visible()) return;
    if (active_chart_box_) services.bind_matrix_cycles(active_chart_box_, active_chart_box_->GetIntervalCode());
}

void TQuovaneMainForm::EditMatrixCyclesActionExecute() {
    if (const auto& edit = MainFormServices().edit_matrix_cycles) edit(this);
    else LogNotBuiltYet("Edit Matrix Cycles");
}

// ---- the chart services the subsystems call ----

void TQuovaneMainForm::SelectPrimaryDegree(int degree) {
    // The degree buttons' own command: the same degree again clears it.
    constexpr TCommandId kPrimary[] = {TCommandId::Primary1Action, TCommandId::Primary2Action,
                                       TCommandId::Primary3Action, TCommandId::Primary4Action};
    // The table starts at degree 1, so degree 3 takes index 2, Primary3Action. Degrees outside 1
    // to 4 are ignored, which also keeps the index inside the table.
    if (degree >= 1 && degree <= 4) RunCommand(kPrimary[degree - 1]);
}

void TQuovaneMainForm::SelectReferenceDegree(int degree) {
    constexpr TCommandId kReference[] = {TCommandId::Reference2Action, TCommandId::Reference3Action,
                                         TCommandId::Reference4Action};
    // There is no reference degree 1, so the table starts at 2: degree 4 takes index 2,
    // Reference4Action, and degree 1 does nothing.
    if (degree >= 2 && degree <= 4) RunCommand(kReference[degree - 2]);
}

void TQuovaneMainForm::ShowHistogram(int pane_index, int histogram_no) {
    TChartChildWindow* w = GetActiveChartWindow();
    const THistogramAnalysisMaker& make = HistogramAnalysisMaker();
    // Tested before the maker, so a call without a chart ends silently and only a missing maker
    // reaches the log.
    if (!w || !w->ChartBox()) return;
    if (!make) {
        LogNotBuiltYet("Histogram");
        return;
    }
    // The window calls back with a view and a pane only; the lambda adds the histogram number,
    // which is copied in, and puts the arguments in the maker's order.
    w->ShowReportHistogram(pane_index, [&make, histogram_no](TChartView& view, TQvTimeStudyBox& pane) {
        return make(view, histogram_no, pane);
    });
}

TTimeStudyAnalysis* TQuovaneMainForm::ShowReportHistogram(int pane_index, const TReportHistogramBuild& build) {
    TChartChildWindow* w = GetActiveChartWindow();
    // Here the caller brings its own build function, so no maker is needed. Null comes back when
    // there is no chart window or it has no pane.
    return w && w->ChartBox() ? w->ShowReportHistogram(pane_index, build) : nullptr;
}

bool TQuovaneMainForm::IsHistogramShown(int histogram_no) const {
    TChartChildWindow* w = GetActiveChartWindow();
    // Without an active chart window the answer is false.
    return w && w->TimeStudies().HasHistogramNumber(histogram_no);
}

void TQuovaneMainForm::LoadCppHistogram(int histogram_no) {
    TChartChildWindow* w = GetActiveChartWindow();
    if (!w) return;
    QWidget* grid = w->CPPGridForm();
    const TCppHistogramLoader& load = CppHistogramLoader();
    // The grid to fill and the loader are both needed; if either is absent, that is logged and the
    // column is not shown.
    if (!grid || !load) {
        LogNotBuiltYet("Custom Price Projection");
        return;
    }
    load(*grid, histogram_no);
    // Shown after the load, so the column appears with the histogram already in it.
    ShowCppColumn();
}

void TQuovaneMainForm::ShowCppColumn() { screen_manager_->ShowActivePriceStudy(); }

void TQuovaneMainForm::ShowWaveBand(int kind) {
    if (!active_chart_box_ || kind < 0 || kind > 6) return;
    // The pane offers a toggle, so the band is tested first: asking for one that is already shown
    // must not hide it. Valid kinds are 0 to 6.
    if (!active_chart_box_->IsWaveBandVisible(kind)) active_chart_box_->ToggleWaveBand(kind);
    RepaintActiveChart();
    UpdateActionStates();
}

bool TQuovaneMainForm::GetPDL() const { return screen_manager_->GetPDL(); }
void TQuovaneMainForm::SetPDL(bool down) { screen_manager_->SetPDL(down); }
bool TQuovaneMainForm::GetDPL() const { return screen_manager_->GetDPL(); }
void TQuovaneMainForm::SetDPL(bool down) { screen_manager_->SetDPL(down); }
