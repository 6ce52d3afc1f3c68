// window_kinds.h — the windows of other subsystems that the screen manager
// opens (chart windows, the alerts and quotes windows) and the questions it
// asks of them. Each subsystem registers its kind when it is built; until
// then the screen manager finds no such kind and opens nothing.
#pragma once
#include <functional>
#include <string>

class QWidget;
class TQVMDIBaseForm;
class TScreenManager;

// What the screen manager asks of a chart window beyond the base form.
class IChartWindow {
public:
    virtual ~IChartWindow() = default;
    virtual void ArrangePanes() = 0;
    virtual void RepaintChart() = 0;
    virtual bool HasUnsavedSwings() const = 0;
    virtual std::string ChartSymbol() const = 0;
    virtual std::string ChartIntervalText() const = 0;
    virtual std::string ChartId() const = 0;
};

struct TWindowKinds {
    // Runs the open-chart road (dialog, then a chart window opened on the
    // choice); returns the opened window, or nullptr when cancelled or failed.
    std::function<TQVMDIBaseForm*(TScreenManager&, QWidget* owner)> new_chart;
    // Create the alerts or the quotes window, bound to its list.
    std::function<TQVMDIBaseForm*(TScreenManager&)> create_alerts_window;
    std::function<TQVMDIBaseForm*(TScreenManager&)> create_quotes_window;
};

// The program-wide registry; subsystems fill it at start-up.
TWindowKinds& WindowKinds();
