#include "tools/ui/line_tool_slot.h"

#include "tools/ui/time_tool_buttons.h"

#include "chart/line_set.h"
#include "chart/point_tools.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/erase_tool.h"
#include "tools/label_tools.h"
#include "tools/line_tool.h"
#include "tools/trend_tools.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace {

// The chart box of a view: the slot only serves the box its tool was made for.
TQvChartBox* BoxOf(TQvChartBox* box, TChartView& view) { return box && &box->View() == &view ? box : nullptr; }

}  // namespace

TChartChildWindow* TLineToolSlot::Window() const {
    for (QWidget* w = box_; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) return window;
    return nullptr;
}

bool TLineToolSlot::StartTool(TLineToolKind kind, TQvChartBox* box) {
    return StartTool([kind](TChartView& view, ILineToolServices& services) {
        return CreateLineTool(kind, view, services);
    }, box);
}

bool TLineToolSlot::StartTool(const TLineToolMaker& maker, TQvChartBox* box) {
    if (!box || !maker) return false;
    CancelCurrentTool();
    box_ = box;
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
    CancelCurrentTool();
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
    tool_ = std::move(tool);
    if (TChartChildWindow* window = Window()) window->SetMouseMode(tool_ ? kMouseLineTool : kMouseNormal);
}

void TLineToolSlot::CancelCurrentTool() {
    if (!tool_) return;
    tool_.reset();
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

void TLineToolSlot::StartEraseTool(int kind) {
    if (!box_) return;
    TQvChartBox* box = box_;
    CancelCurrentTool();
    box_ = box;
    if (auto tool = CreateEraseTool(kind, box->View(), *this)) SetupForNewTool(std::move(tool));
}

void TLineToolSlot::EraseAllLines() {
    if (box_) EraseAllLinesOfView(box_->View(), *this);
}

void TLineToolSlot::StartCopyTool(TLine& object, bool /*move*/) {
    if (!box_) return;
    TQvChartBox* box = box_;
    CancelCurrentTool();
    box_ = box;
    SetupForNewTool(TParallelTool::CreateForLine(box->View(), *this, object));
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
    // The line-tools panel's buttons start their tool on the active chart.
    const struct {
        const char* name;
        TLineToolKind kind;
    } buttons[] = {{"xcmdTrendLine", TLineToolKind::kTrend},
                   {"xcmdParallelLine", TLineToolKind::kParallel},
                   {"xcmdRegressionLines", TLineToolKind::kRegression},
                   {"TrainingModeCutoffButton", TLineToolKind::kTrainingCutoff},
                   {"CombinedTime2RetraceUpButton", TLineToolKind::kFibTwoTimeAndPriceUp},
                   {"CombinedTime2RetraceDownButton", TLineToolKind::kFibTwoTimeAndPriceDown},
                   {"CombinedTime3AppUpButton", TLineToolKind::kFibThreeTimeAndPriceUp},
                   {"CombinedTime3AppDownButton", TLineToolKind::kFibThreeTimeAndPriceDown}};
    for (const auto& b : buttons) {
        const TLineToolKind kind = b.kind;
        InstallCommandEntry(b.name, [kind](IShellHost& host) { LineToolSlot().StartTool(kind, host.ActiveChartBox()); });
    }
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
