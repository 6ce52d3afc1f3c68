// active_chart.h — how the main window's commands and panels reach the
// active chart: its window, pane, display state and bar count, its
// custom-price-projection column and grid, and its repaint and re-layout.
// All through the shell host, so it serves the main window and a test's host
// alike; every accessor answers none (or 0) when there is nothing to reach.
#pragma once

class IChartPaneView;
class IShellHost;
class QWidget;
class TQVMDIBaseForm;
class TQvState;

class TActiveChart {
public:
    explicit TActiveChart(IShellHost& host) : host_(host) {}

    // The active child window when it is a chart window, else none.
    TQVMDIBaseForm* GetActiveChartWindow() const;
    // The pane the chart commands act on (IShellHost::ActiveChartBox), as the
    // shell reads it; none while no chart window is active or it is loading.
    IChartPaneView* GetActivePane() const;
    // The active pane's display state; none without a pane.
    TQvState* GetActiveState() const;
    // The active pane's chart's last real bar; 0 without a pane or chart.
    int GetActiveBarCount() const;
    // The active chart window's custom-price-projection column, and its grid
    // window (made on first use); none without a chart window.
    QWidget* GetActiveCPPStudy() const;
    QWidget* GetActiveCPPGridForm() const;
    // The active chart window repaints its pane / lays its panes out again.
    void RepaintActiveChart() const;
    void RelayoutActiveChart() const;

private:
    IShellHost& host_;
};
