// shell_host.h — what a window inside the main window asks of the shell:
// the main window's active chart pane, its command states and chart buttons,
// the workspace's save and close, and a place in the main window's MDI area.
// The screen manager implements it; a window reaches it through its base
// form (TQVMDIBaseForm::Host), never through the main window's own headers,
// so a subsystem's windows can be tested against a fake host.
#pragma once
#include <string>

class TChartsLock;
class TQVMDIBaseForm;
class TQvChartBox;

class IShellHost {
public:
    virtual ~IShellHost() = default;

    // ---- the main window ----
    // The chart pane the main window's chart commands act on; none while no
    // chart window is active (or while one is loading).
    virtual TQvChartBox* ActiveChartBox() const = 0;
    virtual void SetActiveChartBox(TQvChartBox* box) = 0;
    // True while some holder confines the user to the active chart.
    virtual bool ChartsLocked() const = 0;
    // The charts lock is held by its holders, each a TChartsLock
    // (charts_lock.h): the user stays confined to the active chart (the
    // chart tabs and the other chart windows disabled) while any of them
    // holds it, and is let go when the last lets go. A holder that took
    // nothing releases nothing. Nothing for a host without tabs.
    virtual void LockToActiveChart(const TChartsLock& holder) { (void)holder; }
    virtual void UnlockCharts(const TChartsLock& holder) { (void)holder; }
    // How many bars a newly opened chart shows ([options] BarsToShow).
    virtual int BarsToShow() const = 0;
    // Recomputes the main window's command states.
    virtual void UpdateMainCommands() = 0;
    // The main window's chart buttons follow the active chart.
    virtual void SyncChartButtons() = 0;
    // The status panels show the bar (the hot bar under the mouse, or the
    // bar the keyboard marker moved to). Nothing by default: a host without
    // status panels ignores it.
    virtual void ShowBarInfo(int bar) { (void)bar; }
    // The price at the mouse's height in the chart's price format, kept for
    // the status panels, which show it while the cross-hair is on. Nothing
    // by default, as with ShowBarInfo.
    virtual void SetCrossHairPriceText(const std::string& text) { (void)text; }
    // While a line tool follows the mouse, the open-price panel shows this
    // text ("P " and the price at the mouse) in place of the bar's open.
    virtual void ShowToolPrice(const std::string& text) { (void)text; }
    // Whether the Fib price panel's "Auto" box is ticked: the retracement and
    // alternate tools its buttons start then take their anchors from the
    // primary pivots. Off for a host without that panel.
    virtual bool AutoFibPriceChecked() const { return false; }

    // ---- the workspace ----
    // Whether new chart windows show their last-bar panel.
    virtual bool LastBarDisplay() const = 0;
    // True while the workspace's windows are being closed one by one.
    virtual bool IsClosingWorkspace() const = 0;
    // "Save Workspace" (Save As for an untitled workspace).
    virtual void SaveWorkspace() = 0;
    // True when some chart window holds changes the workspace has not saved.
    virtual bool HasModifiedCharts() const = 0;

    // ---- the MDI area ----
    // The active window of the main window, or none.
    virtual TQVMDIBaseForm* GetActiveChild() const = 0;
    // True when the main window's windows are maximized.
    virtual bool IsChildMaximized() const = 0;
    // Places a new window in the main window's area and ties it to this host.
    virtual void AdoptWindow(TQVMDIBaseForm* window) = 0;
    // Called by a closing window: its tab goes, the commands follow.
    virtual void RemoveWindowTab(TQVMDIBaseForm* window) = 0;
};
