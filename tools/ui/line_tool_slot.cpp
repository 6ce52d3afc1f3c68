#include "tools/ui/line_tool_slot.h"

#include "tools/ui/time_tool_buttons.h"

#include "chart/line_set.h"
#include "chart/point_tools.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/erase_tool.h"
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

#include <map>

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
};

// The tool buttons of the main window whose tools are built.
constexpr TToolButton kToolButtons[] = {
    {"xcmdTrendLine", TLineToolKind::kTrend, "Type of Trend Line", TAfterOptions::kStartOnOk},
    {"xcmdParallelLine", TLineToolKind::kParallel, "Parallel line color", TAfterOptions::kCancel},
    {"xcmdAndrewsLine", TLineToolKind::kAndrews, "Andrews Line Options", TAfterOptions::kStartOnOk},
    {"xcmdBabsonLine", TLineToolKind::kBabson, "Babson Line Options", TAfterOptions::kStartOnOk},
    {"xcmdGannAngles", TLineToolKind::kGannAngles, "Gann Angles Options", TAfterOptions::kStartOnOk},
    {"xcmdRetAngles", TLineToolKind::kRetAngles, "Range  Angle Options", TAfterOptions::kStartOnOk},
    {"xcmdRegressionLines", TLineToolKind::kRegression, "Regression Line Options", TAfterOptions::kStartOnOk},
    {"xcmdPTSquares", TLineToolKind::kPTSquare, "Squaring Price and Time", TAfterOptions::kCancelFirst},
    {"BoxButton", TLineToolKind::kDrawBox, nullptr, TAfterOptions::kStartOnOk},
    {"xcmdDates", TLineToolKind::kBarLabels, nullptr, TAfterOptions::kStartOnOk},
    {"TrainingModeCutoffButton", TLineToolKind::kTrainingCutoff, nullptr, TAfterOptions::kStartOnOk},
    {"CombinedTime2RetraceUpButton", TLineToolKind::kFibTwoTimeAndPriceUp, nullptr, TAfterOptions::kStartOnOk},
    {"CombinedTime2RetraceDownButton", TLineToolKind::kFibTwoTimeAndPriceDown, nullptr, TAfterOptions::kStartOnOk},
    {"CombinedTime3AppUpButton", TLineToolKind::kFibThreeTimeAndPriceUp, nullptr, TAfterOptions::kStartOnOk},
    {"CombinedTime3AppDownButton", TLineToolKind::kFibThreeTimeAndPriceDown, nullptr, TAfterOptions::kStartOnOk},
};

void InstallToolButtons() {
    for (const TToolButton& b : kToolButtons) {
        const TLineToolKind kind = b.kind;
        InstallCommandEntry(b.name, [kind](IShellHost& host) { LineToolSlot().StartTool(kind, host.ActiveChartBox()); });
        if (!b.options) continue;
        const std::string options = b.options;
        const TAfterOptions after = b.after;
        InstallRightButtonEntry(b.name, [kind, options, after](IShellHost& host) {
            TLineToolSlot& slot = LineToolSlot();
            if (after == TAfterOptions::kCancelFirst) slot.CancelCurrentTool();
            const bool ok = RunToolOptionDialog(options, QApplication::activeWindow());
            if (after == TAfterOptions::kCancelFirst) QCoreApplication::processEvents();
            if (ok && after != TAfterOptions::kCancel)
                slot.StartTool(kind, host.ActiveChartBox());
            else
                slot.CancelCurrentTool();
        });
    }
}

}  // namespace

TChartChildWindow* TLineToolSlot::Window() const {
    for (QWidget* w = box_; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) return window;
    return nullptr;
}

TQvChartBox* TLineToolSlot::ActiveBox() const { return tool_ && box_ ? box_.data() : ShellActiveBox(); }

TQvChartBox* TLineToolSlot::TakeOver(TQvChartBox* box) {
    if (!box) return nullptr;
    // The new tool's own button stays down: only the tool goes.
    FreeTool();
    box_ = box;
    return box;
}

bool TLineToolSlot::StartTool(TLineToolKind kind, TQvChartBox* box) {
    return StartTool([kind](TChartView& view, ILineToolServices& services) {
        return CreateLineTool(kind, view, services);
    }, box);
}

bool TLineToolSlot::StartTool(const TLineToolMaker& maker, TQvChartBox* box) {
    if (!maker || !TakeOver(box)) return false;
    std::unique_ptr<TLineTool> tool = maker(box->View(), *this);
    if (!tool) {
        box_ = nullptr;
        return false;
    }
    SetupForNewTool(std::move(tool));
    return true;
}

bool TLineToolSlot::Click(TQvChartBox& box, int x, int y) {
    if (!tool_ || box_ != &box) {
        CancelCurrentTool();
        return true;
    }
    if (tool_->MouseDown(x, y, box.IsHotPivotsOn()) != TLineTool::kFinished) return false;
    finished_cutoff_ = TrainingCutoffBarOf(tool_.get());
    std::function<void(bool)> done = std::exchange(copy_done_, nullptr);
    CancelCurrentTool();
    if (done) done(true);
    return true;
}

void TLineToolSlot::Move(TQvChartBox& box, int x, int y) {
    if (tool_ && box_ == &box) tool_->MouseMove(x, y, box.IsHotPivotsOn());
}

void TLineToolSlot::Redraw() {
    if (tool_) tool_->RedrawRubberBand();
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

int TLineToolSlot::PaneTextHeight(TChartView& view, const std::string& text) {
    TQvChartBox* box = BoxOf(box_, view);
    if (!box) return ILineToolServices::PaneTextHeight(view, text);
    return QFontMetrics(box->font()).boundingRect(QString::fromStdString(text)).height();
}

int TLineToolSlot::SnapWeight() const { return LineSnapWeight(); }

void TLineToolSlot::SetupForNewTool(std::unique_ptr<TLineTool> tool) {
    // The new tool was made for box_; the old one goes first.
    std::unique_ptr<TLineTool> old = std::move(tool_);
    old.reset();
    if (std::function<void(bool)> done = std::exchange(copy_done_, nullptr)) done(false);
    tool_ = std::move(tool);
    if (TChartChildWindow* window = Window()) window->SetMouseMode(tool_ ? kMouseLineTool : kMouseNormal);
}

void TLineToolSlot::CancelCurrentTool() {
    ReleaseSetButtons();
    FreeTool();
}

void TLineToolSlot::FreeTool() {
    if (!tool_) return;
    tool_.reset();
    if (std::function<void(bool)> done = std::exchange(copy_done_, nullptr)) done(false);
    if (box_) box_->unsetCursor();
    if (TChartChildWindow* window = Window()) {
        window->SetMouseMode(kMouseNormal);
        // Whatever the tool left in XOR goes with a fresh paint.
        window->RepaintChart();
    }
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
    if (kind == TEraseTool::kEraseAll) return EraseAllLines();
    if (TQvChartBox* box = TakeOver(ActiveBox()))
        if (auto tool = CreateEraseTool(kind, box->View(), *this)) SetupForNewTool(std::move(tool));
}

void TLineToolSlot::EraseAllLines() {
    if (TQvChartBox* box = TakeOver(ActiveBox())) EraseAllLinesOfView(box->View(), *this);
}

void TLineToolSlot::StartCopyTool(TLine& object, bool /*move*/) {
    if (TQvChartBox* box = TakeOver(ActiveBox()))
        SetupForNewTool(TParallelTool::CreateForLine(box->View(), *this, object));
}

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

void InstallLineToolSlot() {
    InstallLineTools();
    TChartMouseServices& services = ChartMouseServices();
    services.line_tool_click = [](TQvChartBox& box, int x, int y) { return LineToolSlot().Click(box, x, y); };
    services.line_tool_move = [](TQvChartBox& box, int x, int y) { LineToolSlot().Move(box, x, y); };
    services.line_tool_redraw = [] { LineToolSlot().Redraw(); };
    services.cancel_tool = [] { LineToolSlot().CancelCurrentTool(); };
    services.line_tool_cutoff_bar = [] { return LineToolSlot().TakeFinishedCutoff(); };
    services.start_training_cutoff = [](TQvChartBox& box) {
        LineToolSlot().StartTool(TLineToolKind::kTrainingCutoff, &box);
    };
    services.start_erase_tool = [](int kind) { LineToolSlot().StartEraseTool(kind); };
    services.erase_all_lines = [] { LineToolSlot().EraseAllLines(); };
    services.start_copy_tool = [](TQvChartBox& box, TLine& object, std::function<void(bool)> done) {
        LineToolSlot().StartCopyTool(box, object, std::move(done));
    };
    // The drawn-object popup's "Move Selection" and "Move Group Vertically".
    ChartWindowServices().ArrowPad.Fill([](TChartChildWindow& window, const QPoint& at, bool left_right,
                                           std::function<void(int, int)> move, std::function<void()> closed) {
        TUpDownForm* pad = OpenArrowPad(window, at, left_right, [move](TArrowDirection d) {
            if (!move) return;
            if (d == TArrowDirection::kUp) move(0, 1);
            else if (d == TArrowDirection::kDown) move(0, -1);
            else if (d == TArrowDirection::kLeft) move(-1, 0);
            else if (d == TArrowDirection::kRight) move(1, 0);
        });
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
