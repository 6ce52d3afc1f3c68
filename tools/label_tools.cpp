/*
 * Places text blocks, pivot labels and bar labels with single clicks, and picks the bar for the
 * training cut-off. Each tool's Click1 returns the next state, which the base's MouseDown stores
 * only after Click1 is done. Text and pivot labels go through Commit and so get an undo copy,
 * while bar labels go straight into a set shared by the pane. The text tool also keeps an XOR
 * frame on screen, where a second drawing erases the first, so FirstFrame, FrameX and FrameY must
 * always match what is shown. The last function registers makers for the tools that need only a
 * view and the services.
 */
#include "tools/label_tools.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/text_objects.h"
#include "chart/xor_figures.h"
#include "tools/erase_tool.h"
#include "tools/line_tool_factory.h"
#include "tools/line_tool_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- the text tool ----

TAddTextTool::TAddTextTool(TChartView& view, ILineToolServices& services, const IAddTextMemo& memo)
    : TLineTool(view, services), memo_(&memo) {
    CursorId = 12;
    TAddTextTool::SetCursor();
    const std::vector<std::string> lines = memo.Lines();
    // The block is as wide as its widest line; a memo without lines leaves both sizes at 0.
    for (const std::string& line : lines) TextWidth = std::max(TextWidth, memo.LineWidth(line));
    const double size = std::abs(static_cast<double>(memo.Font().Size));
    // Points become pixels at 72 points to the inch, rounded up, plus 2 pixels a line. Size 10 at
    // 96 pixels per inch gives 13.33, then 14, then 16, so three lines are 48 high.
    const auto line_height = static_cast<int32_t>(std::ceil(size * memo.PixelsPerInch() / 72.0)) + 2;
    TextHeight = line_height * static_cast<int32_t>(lines.size());
}

TAddTextTool::~TAddTextTool() {
    // A frame still on screen is removed by drawing it again. After Click1 FirstFrame is true, and
    // drawing here would leave a stray frame instead.
    if (!FirstFrame) DrawFrame();
}

void TAddTextTool::MouseMove(int x, int y, bool) {
    if (State != kWaitClick1 || (x == FrameX && y == FrameY && !FirstFrame)) return;
    // The old frame must be erased before FrameX and FrameY change, since XOR removes it only at
    // exactly the same place.
    if (!FirstFrame) DrawFrame();
    FirstFrame = false;
    FrameX = x;
    FrameY = y;
    DrawFrame();
}

void TAddTextTool::Redraw1() {
    // Before the first move there is no frame to put back.
    if (!FirstFrame) DrawFrame();
}

int TAddTextTool::Click1(const TChartPoint& point) {
    if (!FirstFrame) DrawFrame();
    // State is still kWaitClick1 while Refresh repaints, so a redraw of the rubber band would
    // reach Redraw1. Setting FirstFrame first keeps the erased frame from coming back over the new
    // text.
    FirstFrame = true;
    Commit(std::make_unique<TText>(View(), point, TextWidth, TextHeight, memo_->Lines(), memo_->Font()));
    Refresh();
    return kWaitClick2;
}

int TAddTextTool::Click2(const TChartPoint&) { return kFinished; }

void TAddTextTool::DrawFrame() {
    View().Host().XorFigures().XorRect(FrameX, FrameY, FrameX + TextWidth, FrameY + TextHeight, kXorInvert, true);
}

// ---- pivot labels ----

TPivotLabelsTool::TPivotLabelsTool(TChartView& view, ILineToolServices& services, IPivotLabelButton* button,
                                   TNextPivotLabel next_label)
    : TLineTool(view, services), Button(button), NextLabel(std::move(next_label)) {
    CursorId = 13;
    TPivotLabelsTool::SetCursor();
}

int TPivotLabelsTool::Click1(const TChartPoint& point) {
    // Returning State unchanged keeps the tool waiting, with nothing placed and no undo copy
    // taken.
    if (!Button) return State;
    Commit(std::make_unique<TPivotLabel>(View(), Button->Font(), Button->Caption(), point));
    Refresh();
    if (NextLabel)
        if (IPivotLabelButton* next = NextLabel()) Button = next;
    return kWaitClick1;
}

// ---- bar labels ----

TBarLabelsTool::TBarLabelsTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 31;
    TBarLabelsTool::SetCursor();
}

int TBarLabelsTool::Click1(const TChartPoint& point) {
    TBarLabelSet* labels = ChartSet->FindBarLabelSet();
    // The set is made on the first label and found again by later clicks. Add can refuse the
    // object and return null, hence the test before the label is added.
    if (!labels) labels = static_cast<TBarLabelSet*>(ChartSet->Add(std::make_unique<TBarLabelSet>(View())));
    if (labels) labels->AddSorted(std::make_unique<TBarLabel>(View(), point));
    // The labels sit in the strips above and below the price area; the
    // whole pane is repainted, which covers them.
    Refresh();
    return kWaitClick1;
}

// ---- training cut-off ----

TTrainingModeCutoffTool::TTrainingModeCutoffTool(TChartView& view, ILineToolServices& services)
    : TLineTool(view, services) {
    CursorId = 35;
    TTrainingModeCutoffTool::SetCursor();
}

int TTrainingModeCutoffTool::Click1(const TChartPoint& point) {
    CutoffBar = DateToBar(point.Date);
    // Nothing is drawn or committed; the bar stays in the finished tool until TrainingCutoffBarOf
    // reads it, so it must be read before the tool is freed.
    return kFinished;
}

void StartTrainingCutoffTool(TChartView& view, ILineToolServices& services) {
    // The old tool goes before the new one is built, so its destructor has run when the new
    // constructor sets the pane's cursor.
    services.CancelCurrentTool();
    services.SetupForNewTool(std::make_unique<TTrainingModeCutoffTool>(view, services));
}

int TrainingCutoffBarOf(const TLineTool* tool) {
    const auto* cutoff = dynamic_cast<const TTrainingModeCutoffTool*>(tool);
    // A tool still waiting for its click gives 0 too. After a click on bar 250 the result is 250.
    return cutoff && cutoff->State == TLineTool::kFinished ? cutoff->CutoffBar : 0;
}

// ---- the factory ----

void RegisterEraseAndLabelTools() {
    // Builds one maker per erase kind. The inner lambda holds its own copy of kind, because it is
    // called long after this function has returned.
    auto erase = [](uint8_t kind) {
        return [kind](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
            return std::make_unique<TEraseTool>(view, services, kind);
        };
    };
    RegisterLineToolMaker(TLineToolKind::kErase, erase(TEraseTool::kEraseOne));
    RegisterLineToolMaker(TLineToolKind::kEraseGroup, erase(TEraseTool::kEraseGroup));
    RegisterLineToolMaker(TLineToolKind::kEraseKeep, erase(TEraseTool::kKeepMe));
    RegisterLineToolMaker(TLineToolKind::kBarLabels, [](TChartView& view, ILineToolServices& services) {
        return std::unique_ptr<TLineTool>(std::make_unique<TBarLabelsTool>(view, services));
    });
    RegisterLineToolMaker(TLineToolKind::kTrainingCutoff, [](TChartView& view, ILineToolServices& services) {
        return std::unique_ptr<TLineTool>(std::make_unique<TTrainingModeCutoffTool>(view, services));
    });
}
