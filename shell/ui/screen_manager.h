// screen_manager.h — keeps the windows of the open workspace inside the main
// window: opens them, keeps the chart tab bar in step with them, knows the
// workspace file and writes the main caption from it, and forwards the main
// window's chart commands to the active chart window. It keeps no list of its
// own: the MDI area's windows are the list and the tab bar gives their order.
#pragma once
#include <QObject>

#include <string>
#include <vector>

class QMdiSubWindow;
class QTabBar;
class QTimer;
class TQuovaneMainForm;
class TQVMDIBaseForm;

class TScreenManager : public QObject {
    Q_OBJECT
public:
    TScreenManager(TQuovaneMainForm* main_form, QTabBar* tab_bar);
    ~TScreenManager() override;

    // ---- caption and workspace file ----
    void UpdateMainCaption();
    void UpdateMainCommands();
    void ClearActiveChartBox();
    const std::string& WorkspaceFile() const { return workspace_file_; }
    void SetWorkspaceFile(const std::string& file);
    void ForgetWorkspaceFile();
    bool HasWorkspaceFile() const { return !workspace_file_.empty(); }
    bool IsClosingWorkspace() const { return closing_workspace_; }
    bool LastBarDisplay() const { return last_bar_display_; }
    void ToggleLastBarDisplay();
    int AutoFlipInterval() const { return auto_flip_interval_; }
    bool FlippingEnabled() const { return flipping_enabled_; }

    // Closes every window of the workspace. When some window holds changes
    // and `ask` is set, asks "Do you want to save your current workspace
    // first?"; Cancel keeps everything open and returns false.
    bool CloseWorkspace(bool ask = true);

    // ---- registration and the tab bar ----
    void AddWindowTab(TQVMDIBaseForm* window);
    void RemoveWindowTab(TQVMDIBaseForm* window);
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
    void AdoptWindow(TQVMDIBaseForm* window);

    // ---- queries ----
    TQVMDIBaseForm* GetActiveChild() const;
    bool IsChildMaximized() const;
    bool HasWindows() const;
    bool HasUnsavedSwings() const;
    bool HasModifiedCharts() const;
    bool HasChartWindow(const std::string& symbol, const std::string& interval) const;
    bool HasChartWindowWithId(const std::string& id) const;
    bool ShowChartWindowWithId(const std::string& id);
    void NotifyAlertsChanged();
    bool CanBackup(std::string& message) const;
    void DisableInactiveWindows();
    void EnableAllWindows();

    // ---- forwarders to chart windows ----
    void ArrangeActiveChart();
    void RepaintActiveChart();
    void RepaintAllCharts();
    void RefreshAllCharts();
    void UndoActiveWindow();
    bool CanUndoActiveWindow() const;

private:
    TQVMDIBaseForm* ToggleWindowOfType(int type, bool create_alerts);
    void UpdateTabBarVisibility();
    int TabOf(const TQVMDIBaseForm* window) const;
    std::vector<TQVMDIBaseForm*> Windows() const;

    TQuovaneMainForm* main_form_;
    QTabBar* tab_bar_;
    std::string workspace_file_;
    bool flipping_enabled_ = false;
    bool last_bar_display_ = true;
    int auto_flip_interval_ = 7;
    bool closing_workspace_ = false;
};
