// screen_manager.h — keeps the windows of the open workspace inside the main
// window: opens them, keeps the chart tab bar in step with them, knows the
// workspace file and writes the main caption from it, and forwards the main
// window's chart commands to the active chart window. It keeps no list of its
// own: the MDI area's windows are the list and the tab bar gives their order.
// The workspace file and its commands are in screen_manager_workspace.cpp;
// tiling, flipping and printing in screen_manager_arrange.cpp.
#pragma once
#include "core/int_range.h"
#include "core/kept_elements.h"
#include "shell/base/leave_steps.h"
#include "shell/base/shell_host.h"
#include "shell/base/window_kinds.h"
#include "shell/window_placement.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <pugixml.hpp>

#include <string>
#include <vector>

class QMdiSubWindow;
class QPrinter;
class QTabBar;
class QTimer;
class TBar;
class TBrokerContract;
class TChart;
class TManageWorkspacesForm;
struct TWorkspaceHeader;
class TQuovaneMainForm;
class TQVMDIBaseForm;

// Installs the scan windows' host (live/ui/scan_host.h) over the main
// window and its screen manager; called once at start-up.
void InstallScanHost(TQuovaneMainForm& main_form);

// The host of every window inside the main window (shell_host.h).
class TScreenManager : public QObject, public IShellHost {
    Q_OBJECT
public:
    TScreenManager(TQuovaneMainForm* main_form, QTabBar* tab_bar);
    ~TScreenManager() override;

    // ---- caption and workspace file ----
    void UpdateMainCaption();
    void UpdateMainCommands() override;
    void ClearActiveChartBox();
    const std::string& WorkspaceFile() const { return workspace_file_; }
    void SetWorkspaceFile(const std::string& file);
    void ForgetWorkspaceFile();
    bool HasWorkspaceFile() const { return !workspace_file_.empty(); }
    bool IsClosingWorkspace() const override { return closing_workspace_; }
    bool LastBarDisplay() const override { return last_bar_display_; }
    // Flips the last-bar display, applies it to every chart window and stores it.
    void ToggleLastBarDisplay();
    // Shows or hides the last-bar panel of every chart window from the setting.
    void ApplyLastBarDisplay();
    // Seconds between two automatic flips: what "Set Auto Flip Interval..."
    // takes, and what QV.INI's value is held to.
    static constexpr TIntRange kAutoFlipSeconds{1, 60};
    int AutoFlipInterval() const { return auto_flip_interval_; }
    bool FlippingEnabled() const { return flipping_enabled_; }

    // Closes every window of the workspace. When `ask` is set, every
    // question comes first: each window's own (its projection, its report's
    // histogram, its files), then, when some window holds changes, "Do you
    // want to save your current workspace first?"; only then is anything
    // closed or dropped. A Cancel anywhere keeps everything open and returns
    // false.
    bool CloseWorkspace(bool ask = true);
    // The questions of CloseWorkspace: true when the workspace may close,
    // what the answers drop added to `steps`. Nothing is closed or dropped
    // here; a Yes saves at once.
    bool QueryCloseWorkspace(TLeaveSteps& steps);

    // ---- the workspace file ----
    // Writes the workspace to `path` through a file beside it; on success it
    // becomes the current workspace and [Open] DefaultWorkspace. A failure is
    // told to the user and leaves the old file and the current workspace as
    // they were. Returns whether the file was written.
    bool WriteWorkspaceFile(const std::string& path);
    // Opens the windows of a workspace file; a missing file does nothing.
    void ReadWorkspaceFile(const std::string& path, bool connected);
    void OpenLastWorkspace(bool connected);
    void SaveWorkspace() override;
    void SaveWorkspaceAs();
    void OpenWorkspace();
    void NewWorkspace();
    // Creates a chart window from its element; nullptr (logged) when it
    // fails. Its restored range waits for SettleRestoredRanges once the
    // window stands where it opens.
    TQVMDIBaseForm* OpenChartElement(const pugi::xml_node& element, bool connected);
    void CopyChart();
    void PasteChart();
    bool CanCopyChart() const;
    bool CanPasteChart() const;

    // ---- the workspace dialogs ----
    // The dialog at the default workspace's folder (else the groups folder)
    // with the default workspace selected; the caller owns it.
    TManageWorkspacesForm* CreateWorkspaceDialog();
    // The group chosen in the groups dialog; empty when it was closed by its close box.
    std::string ChooseWorkspaceGroup();
    void DeleteWorkspaceDialog();

    // ---- arrangement ----
    TRect GetClientArea() const;
    void TileVertical();
    void TileHorizontal();
    // The windows in tab order, each a title bar below and right of the one
    // before, at least the size a new window has, all inside the area.
    void Cascade();
    // How far each cascaded or pasted window sits from the one before.
    int CascadeStep() const;
    void ArrangeIcons();

    // ---- flipping ----
    // False when the workspace stayed open because closing it was refused
    // (its save question cancelled, a save that failed).
    bool FlipWorkspace(bool forward);
    void FlipNext() { FlipWorkspace(true); }
    void FlipPrevious() { FlipWorkspace(false); }
    bool IsFlipping() const { return flip_in_progress_; }
    void EnableFlipping();
    void DisableFlipping();
    void StartAutoFlip();
    void StopAutoFlip();
    bool AutoFlipRunning() const { return auto_flip_running_; }
    // 1 to 60 seconds; a running timer takes it at once. Written to the settings.
    void SetAutoFlipInterval(int seconds);

    // ---- printing ----
    // Prints the active chart window into the page less the margins of the settings.
    void PrintActiveChart(QPrinter& printer);

    // ---- registration and the tab bar ----
    void AddWindowTab(TQVMDIBaseForm* window);
    void RemoveWindowTab(TQVMDIBaseForm* window) override;
    void SelectWindowTab(TQVMDIBaseForm* window);
    TQVMDIBaseForm* WindowOfTab(int index) const;
    TQVMDIBaseForm* CurrentTabWindow() const;
    void BringWindowToFront(quint64 handle);
    void SetWindowTitle(quint64 handle, const std::string& title);
    // The workspace's windows in tab order.
    std::vector<TQVMDIBaseForm*> WindowsInTabOrder() const;

    // ---- opening windows ----
    void NewChart();
    void StartNewWorkspace() { NewChart(); }
    TQVMDIBaseForm* ToggleAlertsWindow();
    TQVMDIBaseForm* ToggleQuotesWindow();
    // Adds a window made elsewhere (workspace reader, chart roads) to the MDI area.
    void AdoptWindow(TQVMDIBaseForm* window) override;
    // Moves a normal window back inside the visible area, keeping its size.
    void KeepInsideArea(TQVMDIBaseForm* window);

    // ---- queries ----
    TQVMDIBaseForm* GetActiveChild() const override;
    bool ActiveIsChartWindow() const;
    bool IsChildMaximized() const override;
    bool HasWindows() const;
    bool HasUnsavedSwings() const;
    bool HasModifiedCharts() const override;
    // A chart window shows `symbol` under the alerts' interval `interval`.
    bool HasChartWindow(const std::string& symbol, const std::string& interval) const;
    bool HasChartWindowWithId(const std::string& id) const;
    bool ShowChartWindowWithId(const std::string& id);
    // Empties `charts`, then adds the chart of every chart window in MDI order.
    void GetOpenCharts(std::vector<TChart*>& charts) const;
    // The chart window whose chart pane holds `chart`, or none.
    TQVMDIBaseForm* FindChartWindow(const TChart* chart) const;
    void BringChartToFront(const TChart* chart);
    void NotifyAlertsChanged();
    // Redraws the alert states of every alerts window, then the command states.
    void RefreshAlertWindows();
    bool CanBackup(std::string& message) const;
    void DisableInactiveWindows();
    void EnableAllWindows();

    // ---- the main window's state, for the windows (screen_manager_host.cpp) ----
    TQvChartBox* ActiveChartBox() const override;
    void SetActiveChartBox(TQvChartBox* box) override;
    bool ChartsLocked() const override;
    void LockToActiveChart(const TChartsLock& holder) override;
    void UnlockCharts(const TChartsLock& holder) override;
    int BarsToShow() const override;
    void SyncChartButtons() override;
    void ShowBarInfo(int bar) override;   // to the main window's status panels
    void SetCrossHairPriceText(const std::string& text) override;
    void ShowToolPrice(const std::string& text) override;
    // The status panels' swing files follow the active chart pane (none: empty).
    void UpdateSwingFilePanels();
    // Every status panel for the active chart pane's hot bar (none: the swing panels empty).
    void RefreshStatusPanels();
    bool AutoFibPriceChecked() const override;

    // ---- scan results (screen_manager_scan.cpp) ----
    // A new chart window on chart `chart_no` of Charts.cds showing the swings
    // of a scan row (see ShowScanSwings); none when it could not be opened.
    TQVMDIBaseForm* OpenScanChart(int32_t chart_no, int degree, int32_t swings_no);
    // The chart's window switches to an automatic degree (above 0), or to the
    // manual swing file `swings_no` when that is above 0; with `ask` the
    // change is confirmed first. Nothing without a window.
    void ShowScanSwings(TChart* chart, int degree, bool ask, int32_t swings_no);
    // The window of a chart a scan row asked for comes to the front, in
    // front of the scan window too, and takes the keyboard.
    void ShowChartForScan(const TChart* chart);

    // ---- forwarders to chart windows ----
    void ArrangeActiveChart();
    void RepaintActiveChart();
    void RepaintAllCharts();
    // Every chart window reloads its fonts, lays out and repaints (after a font change).
    void RefreshAllChartPanes();
    // Every chart window recomputes and repaints (after a colour change).
    void RefreshAllCharts();
    bool ActiveChartHasTimeIndicators() const;
    bool ActiveChartInTraining() const;
    // The panes of the active chart window mark that bar.
    void MarkActiveChartBar(int bar);
    void ToggleTabbedStudies();
    // Each chart window updates itself once from its data file.
    void UpdateAllChartsFromFiles();
    void UndoActiveWindow();
    bool CanUndoActiveWindow() const;

    // ---- forwarders of the main window's chart commands (screen_manager_chart.cpp) ----
    void ToggleCrossHair();
    void ToggleTrainingMode();
    // Training mode: the next bar revealed, or the last revealed one hidden again.
    void AddTrainingBar();
    void RemoveTrainingBar();
    // The current tool cancelled, the swings unloaded, a repaint; the marker
    // goes when no primary swings remain.
    void UnloadPrimarySwings();
    void UnloadReferenceSwings();
    void SuspendChartPopup();
    void RestoreChartPopup();
    // The "PDL" and "DPL" buttons' down state, saved and restored with a chart's display.
    bool GetPDL() const;
    void SetPDL(bool down);
    bool GetDPL() const;
    void SetDPL(bool down);
    void ShowPriceRhythmZones();
    // In the active chart window's time-study pane 0 (a new pane).
    void ShowTimeRhythmZones();
    // The active chart window's custom-price-projection column shown, its panes laid out again.
    void ShowActivePriceStudy();

    // ---- live data: the live-data panel's roads and the bridge's bars (screen_manager_live.cpp) ----
    // The alert-list button flashes (the live-data panel's FlashAlertButton).
    void FlashAlertButton();
    // The main window refills its symbol and interval boxes.
    void RefreshSymbolList();
    // The symbol goes into the main window's symbol box.
    void SetSymbolEntry(const std::string& symbol);
    // A live chart of feed 1 or 2 for the live-data panel's symbol, interval
    // and all-sessions box; on success the symbol and interval go first in
    // [Symbols] and [Intervals]. False (the window closed) when it did not open.
    bool OpenLiveChartFromEntry(int data_feed, bool request_by_days, int count);
    // A live chart for a broker's contract; its interval from the contract's bar size.
    bool OpenIBChart(const TBrokerContract& contract);
    // Offers a bar to every chart window; true when one took it.
    bool DistributeBar(const std::string& key, const TBar& bar, bool update_only);

private:
    // The windows opened, by the element's place (none where it opened none).
    std::vector<QPointer<TQVMDIBaseForm>> ReadWorkspaceElement(const std::vector<pugi::xml_node>& windows,
                                                               const TWorkspaceHeader& header, bool connected);
    // The chart windows among `windows` stand where they opened: each lays
    // out the range its element restored there.
    void SettleRestoredRanges(const std::vector<QPointer<TQVMDIBaseForm>>& windows);
    void AutoFlipTick();
    TQVMDIBaseForm* ToggleWindowOfType(int type, bool create_alerts);
    void UpdateTabBarVisibility();
    int TabOf(const TQVMDIBaseForm* window) const;
    std::vector<TQVMDIBaseForm*> Windows() const;
    std::vector<IChartWindow*> ChartWindows() const;
    IChartWindow* ActiveChartWindow() const;

    TQuovaneMainForm* main_form_;
    QTabBar* tab_bar_;
    std::string workspace_file_;
    // The file of this workspace that read as damaged or not at all: the
    // first save over it keeps a copy of it first.
    std::string damaged_file_;
    bool flipping_enabled_ = false;
    bool last_bar_display_ = true;
    int auto_flip_interval_ = 7;
    bool closing_workspace_ = false;
    bool flip_in_progress_ = false;
    bool auto_flip_running_ = false;
    QTimer* auto_flip_timer_ = nullptr;
    // Window elements of the workspace file that opened no window (a live
    // chart without its feed, a chart that failed to load, a kind of window
    // this build lacks): written back in their place by every save, keyed by
    // the handles of the windows read before them.
    TKeptElements unopened_windows_;
};
