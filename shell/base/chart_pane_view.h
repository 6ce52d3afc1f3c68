// chart_pane_view.h — what the shell reads of a chart window's chart pane:
// its chart, display state, view and marker, for the status panels and the
// active-chart accessors. The chart window implements it, so the shell never
// includes the chart subsystem's headers.
#pragma once
#include <string>

class QWidget;
class TChart;
class TQvChartBox;
class TQvState;
class ISwingsStatus;

class IChartPaneView {
public:
    virtual ~IChartPaneView() = default;
    // The pane itself, as IShellHost::ActiveChartBox names it.
    virtual TQvChartBox* PaneBox() const = 0;
    // Its chart and display state; none before a chart is loaded.
    virtual TChart* PaneChart() const = 0;
    virtual TQvState* PaneState() const = 0;
    // The view's "1 bar" or "%d bars".
    virtual std::string PaneVisibleBarsText() const = 0;
    // The mouse mode (the display state's tool mode).
    virtual int PaneMouseMode() const = 0;
    virtual bool PaneMarkerShown() const = 0;
    virtual int PaneMarkerBar() const = 0;
    // The pane's swings as the status panels read them; none without.
    virtual const ISwingsStatus* PaneSwings() const = 0;
    // The name of the pane's study while it holds the study's hits, else empty.
    virtual std::string PaneStudyName() const = 0;
    // The custom-price-projection price-study column, and its grid window
    // (made on first use; none where it cannot be made).
    virtual QWidget* CPPStudyColumn() const = 0;
    virtual QWidget* CPPGridForm() = 0;
};
