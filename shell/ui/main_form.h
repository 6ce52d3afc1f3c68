// main_form.h — the main window of the charting program: an MDI frame whose
// children are the chart, alerts and quotes windows, kept by the screen
// manager. It owns the program-wide lists for the program's life, places
// itself from the main settings file, and runs the deferred start once it is
// on screen.
#pragma once
#include "shell/window_placement.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMdiArea;
class QTabBar;
class TQvChartBox;
class TScreenManager;
namespace platform { class TNamedMutex; }

// Program-wide services of other subsystems that the main window starts and
// stops. Each is filled by its own subsystem; an empty one is skipped.
struct TMainFormServices {
    std::function<bool()> confirm_feed_connection;       // connect the selected live feed
    std::function<void(bool connected)> create_alert_list;
    std::function<void()> create_quote_list;
    std::function<void()> free_lists;                    // alert and quote lists, on destroy
};
TMainFormServices& MainFormServices();

class TQuovaneMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TQuovaneMainForm(QWidget* parent = nullptr);
    ~TQuovaneMainForm() override;

    QMdiArea* MdiArea() const { return mdi_area_; }
    QTabBar* ChartTabBar() const { return tab_bar_; }
    TScreenManager* ScreenManager() const { return screen_manager_; }

    TQvChartBox* ActiveChartBox() const { return active_chart_box_; }
    void SetActiveChartBox(TQvChartBox* box) { active_chart_box_ = box; }
    bool ChartsLocked() const { return charts_locked_; }

    int SnapWeight() const { return snap_weight_; }
    int BarsToShow() const { return bars_to_show_; }
    bool RequestByDays() const { return request_by_days_; }

    void UpdateCommandStates();
    void SyncChartButtons();
    // The caption is exactly this text: a maximized child window's title is
    // never appended to it.
    void SetMainCaption(const QString& caption);
    void SetTabSeparatorVisible(bool visible);

    // "Save Workspace"; chart windows call it before they enter training mode.
    void SaveWorkspaceMenuItemClick();

    // The "PDL" and "DPL" switches, kept with the workspace.
    QAction* PdlAction() const { return pdl_action_; }
    QAction* DplAction() const { return dpl_action_; }

    // Confines the user to the active chart (tab bar and the other windows
    // disabled) until UnlockCharts.
    void LockToActiveChart();
    void UnlockCharts();
    // Selects the tab and brings its window to the front; an index out of range is ignored.
    void SelectTab(int index);
    // Asks for the title of the selected tab's window ("Title", "Enter title for this window").
    void RenameSelectedTab();

    // Starts or stops auto-flip with the window's panels and menus.
    void AutoFlipActionExecute();
    void SetAutoFlipIntervalItemClick();
    void PrintSetup();
    void PrintChart();

    void LoadWindowPlacement();
    void SaveWindowPlacement();
    bool DeferredStartDone() const { return deferred_start_done_; }

    QAction* NewChartAction() const { return new_chart_action_; }
    QAction* OpenLastWorkspaceAction() const { return open_last_action_; }
    QAction* UndoAction() const { return undo_action_; }
    QAction* ExitAction() const { return exit_action_; }
    QAction* AutoFlipAction() const { return auto_flip_action_; }
    QAction* StopAutoFlipAction() const { return stop_auto_flip_action_; }
    QAction* CopyChartAction() const { return copy_chart_action_; }
    QAction* PasteChartAction() const { return paste_chart_action_; }
    QAction* PrintAction() const { return print_action_; }
    QAction* FlipNextAction() const { return flip_next_action_; }
    QAction* FlipPreviousAction() const { return flip_previous_action_; }
    QAction* LastBarInfoAction() const { return last_bar_info_action_; }

public slots:
    void DeferredStart();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateMenus();
    void ShowAbout();

    QMdiArea* mdi_area_ = nullptr;
    QTabBar* tab_bar_ = nullptr;
    QFrame* tab_separator_ = nullptr;
    TScreenManager* screen_manager_ = nullptr;
    TQvChartBox* active_chart_box_ = nullptr;
    QAction* new_chart_action_ = nullptr;
    QAction* open_last_action_ = nullptr;
    QAction* undo_action_ = nullptr;
    QAction* exit_action_ = nullptr;
    QAction* log_action_ = nullptr;
    QAction* pdl_action_ = nullptr;
    QAction* dpl_action_ = nullptr;
    QAction* auto_flip_action_ = nullptr;
    QAction* stop_auto_flip_action_ = nullptr;
    QAction* copy_chart_action_ = nullptr;
    QAction* paste_chart_action_ = nullptr;
    QAction* flipping_action_ = nullptr;
    QAction* save_workspace_action_ = nullptr;
    QAction* close_workspace_action_ = nullptr;
    QAction* print_action_ = nullptr;
    QAction* flip_next_action_ = nullptr;
    QAction* flip_previous_action_ = nullptr;
    QAction* last_bar_info_action_ = nullptr;
    QString caption_;
    bool charts_locked_ = false;
    bool shown_once_ = false;
    bool deferred_start_done_ = false;
    int snap_weight_ = 5;
    int bars_to_show_ = 263;
    bool request_by_days_ = false;
    std::unique_ptr<platform::TNamedMutex> bridge_mutex_;
};
