#include "tools/ui/line_tool_slot.h"

#include "core/ui/control_helpers.h"

#include "core/ui/tool_window_places.h"
#include "tools/ui/time_tool_buttons.h"

#include "chart/line_set.h"
#include "chart/point_tools.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_host.h"
#include "tools/erase_tool.h"
#include "tools/ui/fib_price_form.h"
#include "tools/label_tools.h"
#include "tools/line_tool.h"
#include "tools/trend_tools.h"
#include "tools/ui/select_set_buttons.h"
#include "tools/ui/tool_option_dialogs.h"
#include "tools/ui/up_down_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <map>
#include <memory>

namespace {

// The chart box of a view: the slot only serves the box its tool was made for.
TQvChartBox* BoxOf(TQvChartBox* box, TChartView& view) { return box && &box->View() == &view ? box : nullptr; }

// The shell's active chart pane, asked of the host of any chart window.
TQvChartBox* ShellActiveBox() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<TChartChildWindow*> windows = top->findChildren<TChartChildWindow*>();
        if (auto* window = dynamic_cast<TChartChildWindow*>(top)) windows.prepend(window);
        for (TChartChildWindow* window : windows)
            if (IShellHost* host = window->Host()) return host->ActiveChartBox();
    }
    return nullptr;
}

// What a tool button's right mouse button does after the tool's options dialog.
enum class TAfterOptions {
    kStartOnOk,        // OK starts the tool, anything else cancels the current one
    kCancel,           // the current tool is cancelled whatever the dialog's end
    kCancelFirst,      // the current tool goes before the dialog; OK starts the tool
};

struct TToolButton {
    const char* name;
    TLineToolKind kind;
    const char* options;   // the options dialog's caption; none for a button without one
    TAfterOptions after;
    TToolStart how = {};
};

// The combined buttons press the default-mouse-mode button and raise the Fib time and price buttons.
constexpr TToolStart kCombinedStart{kReleaseFibPrice | kReleaseFibTime, true, true};

// The tool buttons of the main window whose tools are built.
constexpr TToolButton kToolButtons[] = {
    {"xcmdTrendLine", TLineToolKind::kTrend, "Type of Trend Line", TAfterOptions::kStartOnOk},
    {"xcmdParallelLine", TLineToolKind::kParallel, "Parallel line color", TAfterOptions::kCancel},
    {"xcmdAndrewsLine", TLineToolKind::kAndrews, "Andrews Line Options", TAfterOptions::kStartOnOk},
    {"xcmdBabsonLine", TLineToolKind::kBabson, "Babson Line Options", TAfterOptions::kStartOnOk},
    {"xcmdGannAngles", TLineToolKind::kGannAngles, "Gann Angles Options", TAfterOptions::kStartOnOk},
    // The range angles start without a release step.
    {"xcmdRetAngles", TLineToolKind::kRetAngles, "Range  Angle Options", TAfterOptions::kStartOnOk,
     TToolStart{kReleaseNone}},
    {"xcmdRegressionLines", TLineToolKind::kRegression, "Regression Line Options", TAfterOptions::kStartOnOk},
    {"xcmdPTSquares", TLineToolKind::kPTSquare, "Squaring Price and Time", TAfterOptions::kCancelFirst},
    {"BoxButton", TLineToolKind::kDrawBox, nullptr, TAfterOptions::kStartOnOk},
    {"xcmdDates", TLineToolKind::kBarLabels, nullptr, TAfterOptions::kStartOnOk},
    {"CombinedTime2RetraceUpButton", TLineToolKind::kFibTwoTimeAndPriceUp, nullptr, TAfterOptions::kStartOnOk,
     kCombinedStart},
    {"CombinedTime2RetraceDownButton", TLineToolKind::kFibTwoTimeAndPriceDown, nullptr, TAfterOptions::kStartOnOk,
     kCombinedStart},
    {"CombinedTime3AppUpButton", TLineToolKind::kFibThreeTimeAndPriceUp, nullptr, TAfterOptions::kStartOnOk,
     kCombinedStart},
    {"CombinedTime3AppDownButton", TLineToolKind::kFibThreeTimeAndPriceDown, nullptr, TAfterOptions::kStartOnOk,
     kCombinedStart},
};

void RaiseToolButton(const std::string& name) {
    if (IMainToolHost* main = MainToolHost())
        if (QToolButton* button = main->ToolButton(name)) button->setChecked(false);
}

void InstallToolButtons() {
    for (const TToolButton& b : kToolButtons) {
        const TLineToolKind kind = b.kind;
        const TToolStart how = b.how;
        const std::string name = b.name;
        // The button stays down while its tool runs and comes up when it ends.
        InstallCommandEntry(b.name, [kind, how, name](IShellHost& host) {
            if (LineToolSlot().StartTool(kind, host.ActiveChartBox(), how)) LineToolSlot().RaiseWhenToolEnds(name);
        });
        if (!b.options) continue;
        const std::string options = b.options;
        const TAfterOptions after = b.after;
        InstallRightButtonEntry(b.name, [kind, options, after, how, name](IShellHost& host) {
            TLineToolSlot& slot = LineToolSlot();
            if (after == TAfterOptions::kCancelFirst) slot.CancelCurrentTool();
            const bool ok = RunToolOptionDialog(options, DialogOwner());
            if (after == TAfterOptions::kCancelFirst) QCoreApplication::processEvents();
            if (ok && after != TAfterOptions::kCancel && slot.StartTool(kind, host.ActiveChartBox(), how)) {
                slot.RaiseWhenToolEnds(name);
                return;
            }
            slot.CancelCurrentTool();
            RaiseToolButton(name);
        });
    }
    InstallCommandEntry("TrainingModeCutoffButton",
                        [](IShellHost& host) { LineToolSlot().TrainingModeCutoffButtonClick(host.ActiveChartBox()); });
    InstallCommandEntry("xcmdArrow", [](IShellHost&) { LineToolSlot().ArrowClick(); });
    // "Add text": set up without a release step, the window at the client origin.
    InstallCommandEntry("xcmdAddText", [](IShellHost&) {
        TLineToolSlot& slot = LineToolSlot();
        slot.SetupForNewTool();
        if (QWidget* window = PendingForms().AddText()) {
            if (IMainToolHost* main = MainToolHost()) window->move(main->ClientOrigin());
            ShowTakingKeyboard(window);
        }
    });
    InstallCommandEntry("xcmdPivotLabels", [](IShellHost&) {
        if (QWidget* window = PivotLabelsToolWindow()()) LineToolSlot().ShowToolWindowAtOrigin(window);
    });
    InstallCommandEntry("MatrixCyclesLabelsAction", [](IShellHost&) {
        if (QWidget* window = MatrixCycleLabelsToolWindow()()) LineToolSlot().ShowToolWindowAtOrigin(window);
    });
}

std::function<void(const std::string&, const QFont&)>& AddTextFiller() {
    static std::function<void(const std::string&, const QFont&)> filler;
    return filler;
}

// Hides a start-up window when it exists and shows; an unmade one is left alone (no log line).
void HideStartupWindow(const TStartupWindow& slot, bool close) {
    if (!slot.Filled()) return;
    QWidget* window = slot();
    if (!window || !window->isVisible()) return;
    if (close) window->close();
    else window->hide();
}

}  // namespace

TChartChildWindow* TLineToolSlot::WindowOf(TQvChartBox* box) const {
    for (QWidget* w = box; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) return window;
    return nullptr;
}

TChartChildWindow* TLineToolSlot::Window() const { return WindowOf(box_); }

TQvChartBox* TLineToolSlot::ActiveBox() const { return tool_ && box_ ? box_.data() : ShellActiveBox(); }

TQvChartBox* TLineToolSlot::TakeOver(TQvChartBox* box) {
    if (!box) return nullptr;
    // The new tool's own button stays down: only the tool goes.
    FreeTool();
    box_ = box;
    return box;
}

bool TLineToolSlot::StartTool(TLineToolKind kind, TQvChartBox* box, TToolStart how) {
    return StartTool([kind](TChartView& view, ILineToolServices& services) {
        return CreateLineTool(kind, view, services);
    }, box, how);
}

bool TLineToolSlot::StartTool(const TLineToolMaker& maker, TQvChartBox* box, TToolStart how) {
    if (!maker || !box) return false;
    if (IMainToolHost* main = MainToolHost()) {
        if (how.press_arrow)
            if (QToolButton* arrow = main->ToolButton("xcmdArrow")) arrow->setChecked(true);
        main->ReleaseSetButtons(how.release);
        if (how.disable_side_buttons) {
            main->DisableSideButtons(true);
            side_buttons_disabled_ = true;
        }
    }
    if (how.hide_tool_forms) {
        SetupForNewTool();
    } else {
        SuspendChartPopup();
        if (IMainToolHost* main = MainToolHost()) main->CancelCrossHair();
    }
    TakeOver(box);
    {
        // A tool may ask while it is made; a cancel meanwhile ends it once it is in the slot.
        TStep step(*this);
        std::unique_ptr<TLineTool> tool = maker(box->View(), *this);
        if (!tool) {
            box_ = nullptr;
            return false;
        }
        SetupForNewTool(std::move(tool));
    }
    // False when that cancel ended it: its button has nothing to wait for.
    return tool_ != nullptr;
}

TLineToolSlot::TStep::TStep(TLineToolSlot& slot) : slot_(slot), exceptions_(std::uncaught_exceptions()) {
    ++slot_.steps_;
}

TLineToolSlot::TStep::~TStep() noexcept(false) {
    if (--slot_.steps_ > 0) return;
    slot_.left_during_step_.clear();
    if (!std::exchange(slot_.cancel_after_step_, false)) return;
    // Unwinding, the cancel waits for the event loop rather than risk a second exception.
    if (std::uncaught_exceptions() > exceptions_)
        QTimer::singleShot(0, qApp, [] { LineToolSlot().CancelCurrentTool(); });
    else
        slot_.CancelCurrentTool();
}

bool TLineToolSlot::Click(TQvChartBox& box, int x, int y) {
    if (!tool_ || box_ != &box) {
        CancelCurrentTool();
        return true;
    }
    {
        // The tool lives to the end of its step even when a cancel (the chart
        // window deactivated under its question) comes meanwhile; that
        // cancel takes effect as the step ends.
        TStep step(*this);
        TLineTool* tool = tool_.get();
        if (tool->MouseDown(x, y, box.IsHotPivotsOn()) != TLineTool::kFinished) return false;
        finished_cutoff_ = TrainingCutoffBarOf(tool);
    }
    std::function<void(bool)> done = std::exchange(copy_done_, nullptr);
    // A finished drawing returns to the default mouse mode, which frees the tool.
    ArrowClick();
    if (done) done(true);
    return true;
}

void TLineToolSlot::Move(TQvChartBox& box, int x, int y) {
    if (!tool_ || box_ != &box) return;
    TStep step(*this);
    tool_->MouseMove(x, y, box.IsHotPivotsOn());
}

void TLineToolSlot::Redraw() {
    if (!tool_) return;
    TStep step(*this);
    tool_->RedrawRubberBand();
}

TLineSet& TLineToolSlot::PaneLines(TChartView& view) {
    TQvChartBox* box = BoxOf(box_, view);
    if (box) return box->Lines();
    // A view of no pane (never asked for by the program's own tools): a set
    // of its own that nothing paints.
    static std::map<TChartView*, std::unique_ptr<TLineSet>> loose;
    auto& set = loose[&view];
    if (!set) set = std::make_unique<TLineSet>(view);
    return *set;
}

void TLineToolSlot::SaveUndoSnapshot(TChartView& view) {
    if (BoxOf(box_, view))
        if (TChartChildWindow* window = Window()) window->SaveUndoSnapshot();
}

bool TLineToolSlot::PaneShowsPriceLabels(TChartView& view) {
    if (!BoxOf(box_, view)) return false;
    TChartChildWindow* window = Window();
    const QWidget* labels = window ? window->findChild<QWidget*>("PriceLabelBox") : nullptr;
    return labels && labels->isVisible();
}

void TLineToolSlot::RepaintPane(TChartView& view) {
    if (!BoxOf(box_, view)) return;
    if (TChartChildWindow* window = Window())
        window->RepaintChart();
    else
        box_->update();
}

void TLineToolSlot::SetPaneCursor(TChartView& view, int cursor_id) {
    if (TQvChartBox* box = BoxOf(box_, view))
        box->setCursor(cursor_id < 0 ? QCursor(Qt::BlankCursor) : LineToolCursor(cursor_id));
}

void TLineToolSlot::DrawCrosshair(TChartView& view) {
    if (TQvChartBox* box = BoxOf(box_, view)) box->DrawCrosshair();
}

void TLineToolSlot::HideCrosshair(TChartView& view) {
    if (TQvChartBox* box = BoxOf(box_, view)) box->HideCrosshair();
}

void TLineToolSlot::MoveCrosshair(TChartView& view, int x, int y) {
    if (TQvChartBox* box = BoxOf(box_, view)) box->MoveCrosshair(x, y);
}

void TLineToolSlot::ShowPriceMarker(TChartView& view, double price) {
    if (TQvChartBox* box = BoxOf(box_, view)) box->ShowPriceMarker(price);
}

int TLineToolSlot::PaneTextHeight(TChartView& view, const std::string& text) {
    TQvChartBox* box = BoxOf(box_, view);
    if (!box) return ILineToolServices::PaneTextHeight(view, text);
    return QFontMetrics(box->font()).boundingRect(QString::fromStdString(text)).height();
}

int TLineToolSlot::SnapWeight() const { return LineSnapWeight(); }

void TLineToolSlot::SetupForNewTool(std::unique_ptr<TLineTool> tool) {
    // The new tool was made for box_; the old one goes first.
    FreeTool();
    tool_ = std::move(tool);
    if (TChartChildWindow* window = Window()) window->SetMouseMode(tool_ ? kMouseLineTool : kMouseNormal);
}

void TLineToolSlot::RaiseWhenToolEnds(const std::string& button) {
    if (IMainToolHost* main = MainToolHost()) raise_on_end_ = main->ToolButton(button);
}

void TLineToolSlot::FreeTool() {
    // The button of the tool that goes comes up (the next tool registers its own).
    if (QPointer<QToolButton> button = std::exchange(raise_on_end_, nullptr)) button->setChecked(false);
    std::function<void(bool)> done = std::exchange(copy_done_, nullptr);
    // A move not completed takes its copy off the pane again: the object
    // it was made from goes back in its place.
    auto* copying = done ? dynamic_cast<TParallelTool*>(tool_.get()) : nullptr;
    TLine* copy = copying ? copying->PlacedCopy() : nullptr;
    const bool ended = tool_ != nullptr;
    // A tool whose step runs (waiting on a question) lives until the step returns.
    if (steps_ > 0 && tool_)
        left_during_step_.push_back(std::move(tool_));
    else
        tool_.reset();
    if (copy && box_) box_->Lines().Remove(copy);
    if (done) done(false);
    // The tool's price at the mouse leaves the open panel with the tool.
    if (ended)
        if (TChartChildWindow* window = Window()) window->ShowHotBarInfo();
}

void TLineToolSlot::CancelCurrentTool() {
    if (steps_ > 0) {
        cancel_after_step_ = true;
        return;
    }
    TQvChartBox* box = ActiveBox();
    if (!box) {
        FreeTool();
        return;
    }
    IMainToolHost* main = MainToolHost();
    if (main) {
        main->ReleaseSetButtons(kReleaseAllSets);
        main->CancelCrossHair();
        if (std::exchange(side_buttons_disabled_, false)) main->DisableSideButtons(false);
    }
    // The bar-picking modes belong to the pane's own dialogs and stay.
    TQvState& state = box->GetState();
    const uint8_t mode = state.ToolMode();
    if (mode < kMousePickCompare || mode > kMousePickDates) state.SetToolMode(kMouseNormal);
    const bool freed = tool_ != nullptr;
    FreeTool();
    if (main) {
        if (QToolButton* arrow = main->ToolButton("xcmdArrow")) arrow->setChecked(true);
        if (QToolButton* cutoff = main->ToolButton("TrainingModeCutoffButton")) cutoff->setChecked(false);
    }
    box->unsetCursor();
    // Whatever the tool left in XOR goes with a fresh paint, and its prompts
    // leave the swing panels.
    if (freed || mode != kMouseNormal) {
        if (TChartChildWindow* window = WindowOf(box))
            window->RepaintChart();
        else
            box->update();
        if (ChartWindowServices().UpdateSwingFilePanels) ChartWindowServices().UpdateSwingFilePanels();
    }
}

void TLineToolSlot::ArrowClick() {
    TQvChartBox* box = ActiveBox();
    CancelCurrentTool();
    if (TChartChildWindow* window = WindowOf(box)) window->RestoreChartPopup();
}

void TLineToolSlot::SetupForNewTool() {
    SuspendChartPopup();
    if (IMainToolHost* main = MainToolHost()) main->CancelCrossHair();
    HideToolForms();
    if (TQvChartBox* box = ActiveBox()) box->unsetCursor();
}

void TLineToolSlot::SuspendChartPopup() {
    if (TChartChildWindow* window = WindowOf(ActiveBox())) window->SuspendChartPopup();
}

void TLineToolSlot::RestoreChartPopup() {
    if (TChartChildWindow* window = WindowOf(ActiveBox())) window->RestoreChartPopup();
}

void TLineToolSlot::HideToolForms() {
    for (TStartupWindow* labels : {&PivotLabelsToolWindow(), &MatrixCycleLabelsToolWindow()})
        HideStartupWindow(*labels, false);
    // Opened locked, the Fib price window stays while its own hold keeps the
    // charts locked (no other holder's release ends it); it lets go as it
    // hides. Only a main window that no longer knows its hold (one made
    // anew) finds the charts free: then it goes like the others.
    IMainToolHost* main = MainToolHost();
    if (fib_price_locked_open_ && !(main && main->ChartsLocked())) {
        fib_price_locked_open_ = false;
        fib_lock_.Release();
    }
    if (!fib_price_locked_open_)
        if (TfrmFibPrice* fib = FibPriceWindow()) fib->hide();
    TPendingForms& forms = PendingForms();
    HideStartupWindow(forms.AddText, false);
    for (TStartupWindow* dates : {&forms.TimeBetweenDates, &forms.CompareTwoSwings, &forms.FuturePastDates})
        HideStartupWindow(*dates, true);
}

void TLineToolSlot::StartParallelFromLine(TLine& line) {
    if (IMainToolHost* main = MainToolHost()) main->ReleaseSetButtons(kReleaseAllSets);
    SetupForNewTool();
    if (TQvChartBox* box = TakeOver(ActiveBox())) SetupForNewTool(TParallelTool::CreateForLine(box->View(), *this, line));
}

void TLineToolSlot::AddTextWithFont(const std::string& text, const QFont& font) {
    if (AddTextFiller()) AddTextFiller()(text, font);
    if (IMainToolHost* main = MainToolHost()) main->RunControlCommand("xcmdAddText");
}

void TLineToolSlot::ShowFibPriceTool(bool new_projection) {
    TQvChartBox* box = ActiveBox();
    TChartChildWindow* chart = WindowOf(box);
    IShellHost* host = chart ? chart->Host() : nullptr;
    if (!host) return;
    IMainToolHost* main = MainToolHost();
    // The window projects on this chart: it goes when the chart closes.
    fib_lock_.EndWithChart([] {
        if (TfrmFibPrice* fib = FibPriceWindow()) fib->hide();
    });
    fib_lock_.Take(host);
    HideToolForms();
    box->unsetCursor();
    TfrmFibPrice* fib = FibPriceWindow();
    if (!fib) fib = MakeFibPriceWindow(box->window());
    if (new_projection)
        fib->StartCustomPriceProjection(*host);
    else
        fib->ShowCustomPriceMode(*host);
    if (main) fib->move(main->ClientOrigin());
    fib_price_locked_open_ = true;
    ShowTakingKeyboard(fib);
}

void TLineToolSlot::FibPriceWindowHidden() {
    fib_price_locked_open_ = false;
    fib_lock_.Release();
}

void TLineToolSlot::ShowToolWindowAtOrigin(QWidget* window) {
    if (!window) return;
    if (IMainToolHost* main = MainToolHost()) main->ReleaseSetButtons(kReleaseAllSets);
    SetupForNewTool();
    if (IMainToolHost* main = MainToolHost()) window->move(main->ClientOrigin());
    ShowTakingKeyboard(window);
}

void TLineToolSlot::TrainingModeCutoffButtonClick(TQvChartBox* box) {
    if (!box) return;
    CancelCurrentTool();
    if (IMainToolHost* main = MainToolHost())
        if (QToolButton* cutoff = main->ToolButton("TrainingModeCutoffButton")) cutoff->setChecked(true);
    if (TChartChildWindow* window = WindowOf(box)) window->SuspendChartPopup();
    TakeOver(box);
    if (auto tool = CreateLineTool(TLineToolKind::kTrainingCutoff, box->View(), *this))
        SetupForNewTool(std::move(tool));
    else
        box_ = nullptr;
}

void TLineToolSlot::DoLineToolFlyout(int index, TQvChartBox* box) {
    if (index < 0 || index > static_cast<int>(TLineToolKind::kRegression)) return;
    StartTool([index](TChartView& view, ILineToolServices& services) { return CreateFlyoutTool(index, view, services); },
              box);
}

void TLineToolSlot::RelayoutActiveChart() {
    if (TChartChildWindow* window = Window()) window->ArrangePanes();
}

void TLineToolSlot::SetBusyCursor(bool on) {
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TLineToolSlot::StartEraseTool(int kind) {
    SetupForNewTool();
    if (kind == TEraseTool::kEraseAll) return EraseAllLines();
    if (TQvChartBox* box = TakeOver(ActiveBox()))
        if (auto tool = CreateEraseTool(kind, box->View(), *this)) SetupForNewTool(std::move(tool));
}

void TLineToolSlot::EraseAllLines() {
    TQvChartBox* box = TakeOver(ActiveBox());
    if (!box) return;
    EraseAllLinesOfView(box->View(), *this);
}

void TLineToolSlot::StartCopyTool(TLine& object, bool /*move*/) { StartParallelFromLine(object); }

void TLineToolSlot::StartCopyTool(TQvChartBox& box, TLine& object, std::function<void(bool placed)> done) {
    if (!TakeOver(&box)) return;
    SetupForNewTool(TParallelTool::CreateForLine(box.View(), *this, object));
    if (tool_) copy_done_ = std::move(done);
    else if (done) done(false);
}

TLineToolSlot& LineToolSlot() {
    static TLineToolSlot slot;
    return slot;
}

void InstallAddTextFiller(std::function<void(const std::string&, const QFont&)> filler) {
    AddTextFiller() = std::move(filler);
}

TStartupWindow& PivotLabelsToolWindow() {
    static TStartupWindow window{"Pivot Labels"};
    return window;
}

TStartupWindow& MatrixCycleLabelsToolWindow() {
    static TStartupWindow window{"MC Labels"};
    return window;
}

void InstallLineToolSlot() {
    InstallLineTools();
    TChartMouseServices& services = ChartMouseServices();
    services.line_tool_click = [](TQvChartBox& box, int x, int y) { return LineToolSlot().Click(box, x, y); };
    services.line_tool_move = [](TQvChartBox& box, int x, int y) { LineToolSlot().Move(box, x, y); };
    services.line_tool_redraw = [] { LineToolSlot().Redraw(); };
    services.cancel_tool = [] { LineToolSlot().CancelCurrentTool(); };
    services.line_tool_cutoff_bar = [] { return LineToolSlot().TakeFinishedCutoff(); };
    services.start_training_cutoff = [](TQvChartBox& box) { LineToolSlot().TrainingModeCutoffButtonClick(&box); };
    services.start_erase_tool = [](int kind) { LineToolSlot().StartEraseTool(kind); };
    services.erase_all_lines = [] { LineToolSlot().EraseAllLines(); };
    services.start_copy_tool = [](TQvChartBox& box, TLine& object, std::function<void(bool)> done) {
        LineToolSlot().StartCopyTool(box, object, std::move(done));
    };
    // The chart popup hides the tool windows first; its "Fib Price Tool" item
    // shows the Fib price window in its custom price layout.
    ChartWindowServices().PrepareChartPopup.Fill([] { LineToolSlot().HideToolForms(); });
    ChartWindowServices().ShowFibPriceTool.Fill([] { LineToolSlot().ShowFibPriceTool(false); });
    // The drawn-object popup's "Move Selection" and "Move Group Vertically".
    ChartWindowServices().ArrowPad.Fill([](TChartChildWindow& window, const QPoint& at, bool left_right,
                                           std::function<bool(int, int)> move, std::function<void()> closed) {
        auto opened = std::make_shared<QPointer<TUpDownForm>>();
        TUpDownForm* pad = OpenArrowPad(window, at, left_right, [move, opened](TArrowDirection d) {
            if (!move) return;
            const int dx = d == TArrowDirection::kLeft ? -1 : d == TArrowDirection::kRight ? 1 : 0;
            const int dy = d == TArrowDirection::kUp ? 1 : d == TArrowDirection::kDown ? -1 : 0;
            if (!move(dx, dy) && *opened) (*opened)->close();
        });
        *opened = pad;
        if (closed) QObject::connect(pad, &QObject::destroyed, [closed] { closed(); });
    });
    // The key map and the status panels see the tool in the slot.
    InstallCurrentLineTool([]() -> ILineToolPrompts* { return LineToolSlot().CurrentTool(); });
    // The tool buttons start their tool on the active chart.
    InstallToolButtons();
    InstallTimeToolButtons();
}

QCursor LineToolCursor(int cursor_id) {
    if (cursor_id < 1 || cursor_id > 50) return QCursor(Qt::ArrowCursor);
    static std::map<int, QCursor> made;
    if (auto it = made.find(cursor_id); it != made.end()) return it->second;
    // A thin cross with the tool's mark beside it: the id as a row of dots
    // in tens and units, so each tool's cursor differs.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(8, 0, 8, 16);
        p.drawLine(0, 8, 16, 8);
        p.setPen(QPen(Qt::white, 1));
        p.drawPoint(8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int k = 0; k < cursor_id / 10; ++k) p.drawRect(12 + 4 * k, 12, 2, 2);
        for (int k = 0; k < cursor_id % 10; ++k) p.drawRect(12 + 2 * (k % 5), 16 + 2 * (k / 5), 1, 1);
    }
    return made.emplace(cursor_id, QCursor(pixmap, 8, 8)).first->second;
}
