// active_chart.cpp — the active-chart accessors over the shell host.
#include "shell/ui/active_chart.h"

#include "core/chart.h"
#include "shell/base/chart_pane_view.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/shell_host.h"
#include "shell/base/window_kinds.h"

namespace {

// Answers questions about the active chart by asking the host for its active child and casting
// that form to the chart interfaces. Nothing is cached, so each call follows the current window,
// and a null or non-chart form falls through as null.
IChartWindow* AsChartWindow(TQVMDIBaseForm* form) { return dynamic_cast<IChartWindow*>(form); }

}  // namespace

TQVMDIBaseForm* TActiveChart::GetActiveChartWindow() const {
    TQVMDIBaseForm* form = host_.GetActiveChild();
    return AsChartWindow(form) ? form : nullptr;
}

IChartPaneView* TActiveChart::GetActivePane() const {
    TQvChartBox* box = host_.ActiveChartBox();
    if (!box) return nullptr;
    auto* pane = dynamic_cast<IChartPaneView*>(GetActiveChartWindow());
    // The window's pane counts only if it holds the very box the host reports; a mismatch gives
    // none.
    return pane && pane->PaneBox() == box ? pane : nullptr;
}

TQvState* TActiveChart::GetActiveState() const {
    IChartPaneView* pane = GetActivePane();
    return pane ? pane->PaneState() : nullptr;
}

int TActiveChart::GetActiveBarCount() const {
    IChartPaneView* pane = GetActivePane();
    const TChart* chart = pane ? pane->PaneChart() : nullptr;
    return chart ? chart->LastBarIndex() : 0;
}

QWidget* TActiveChart::GetActiveCPPStudy() const {
    // Goes by the window alone, without GetActivePane's box check, so the column can be reached
    // even while the host reports no active box.
    auto* pane = dynamic_cast<IChartPaneView*>(GetActiveChartWindow());
    return pane ? pane->CPPStudyColumn() : nullptr;
}

QWidget* TActiveChart::GetActiveCPPGridForm() const {
    auto* pane = dynamic_cast<IChartPaneView*>(GetActiveChartWindow());
    return pane ? pane->CPPGridForm() : nullptr;
}

void TActiveChart::RepaintActiveChart() const {
    if (IChartWindow* w = AsChartWindow(GetActiveChartWindow())) w->RepaintChart();
}

void TActiveChart::RelayoutActiveChart() const {
    if (IChartWindow* w = AsChartWindow(GetActiveChartWindow())) w->ArrangePanes();
}
