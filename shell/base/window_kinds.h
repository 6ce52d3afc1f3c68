// window_kinds.h — the windows of other subsystems that the screen manager
// opens (chart windows, the alerts and quotes windows) and the questions it
// asks of them. Each subsystem registers its kind from the program's
// start-up; until then the screen manager finds no such kind and opens
// nothing. A kind is handed the shell as its host, never the screen manager.
#pragma once
#include <pugixml.hpp>

#include <functional>
#include <string>

class QPainter;
class QRect;
class QWidget;
class IShellHost;
class TChart;
class TQVMDIBaseForm;

// What the screen manager asks of a chart window beyond the base form.
class IChartWindow {
public:
    virtual ~IChartWindow() = default;
    virtual void ArrangePanes() = 0;
    virtual void RepaintChart() = 0;
    // Shows or hides the panel of the last bar's values above the chart.
    virtual void ShowTopPanel(bool on) = 0;
    virtual bool HasUnsavedSwings() const = 0;
    virtual std::string ChartSymbol() const = 0;
    // The chart's interval as the alerts name it (AlertIntervalOf).
    virtual std::string ChartIntervalText() const = 0;
    virtual std::string ChartId() const = 0;
    // Restores the window from its workspace element (placement, title,
    // notes, id and content). False when the chart could not be loaded, with
    // `reason` naming the chart that did not load (or what went wrong), for
    // the log line; `connected` tells whether live charts may load.
    // The view range the element stored is kept through every layout while
    // the window is placed (a workspace's other windows opening, the area's
    // scroll bars coming and going, a paste's place) until
    // SettleRestoredRange.
    virtual bool LoadChartElement(const pugi::xml_node& element, bool connected, std::string& reason) = 0;
    // The window stands where it opens (its workspace read whole, the
    // selected window in front): the restored range is laid out at the size
    // it stands at, and later layouts scale it again.
    virtual void SettleRestoredRange() {}
    // The element loaded last is in no file (a pasted chart's): until it is
    // saved, closing the window asks as it does for a new chart.
    virtual void ForgetSavedElement() {}
    // Draws the chart into `rect` of the painter's device (a printer page).
    virtual void PrintToRect(QPainter& painter, const QRect& rect) = 0;
    // The chart of the window's chart pane; none while no chart is loaded.
    virtual TChart* GetChart() const = 0;
    // Reloads the fonts of the chart pane, price-label column, price axis and
    // time axis from the settings, then lays out and repaints.
    virtual void RefreshPanes() = 0;
    // True when a time-study pane holds an indicator.
    virtual bool HasTimeIndicators() const = 0;
    virtual bool IsTrainingMode() const = 0;
    // Every pane marks that bar (the cross-hair position and the analyses' values at it).
    virtual void MarkBar(int bar) = 0;
    // Time-study panes between tabbed and stacked.
    virtual void ToggleTabbedStudies() = 0;
    // Updates the chart once from its data file.
    virtual void UpdateFromFile() = 0;
};

// What the screen manager asks of the alerts window beyond the base form.
class IAlertsWindow {
public:
    virtual ~IAlertsWindow() = default;
    // Redraws the trigger states of the alerts.
    virtual void RefreshAlertStates() = 0;
};

struct TWindowKinds {
    // Runs the open-chart road (dialog, then a chart window opened on the
    // choice); returns the opened window, or nullptr when cancelled or failed.
    std::function<TQVMDIBaseForm*(IShellHost&, QWidget* owner)> new_chart;
    // Create the alerts or the quotes window, bound to its list.
    std::function<TQVMDIBaseForm*(IShellHost&)> create_alerts_window;
    std::function<TQVMDIBaseForm*(IShellHost&)> create_quotes_window;
    // Creates an empty chart window for the workspace reader and for pasting
    // a copied chart; the window must also be an IChartWindow. The screen
    // manager adds it to the main window and then has it read its element.
    std::function<TQVMDIBaseForm*(IShellHost&, QWidget* owner)> create_chart_window;
};

// The program-wide registry; subsystems fill it at start-up.
TWindowKinds& WindowKinds();
