// main_form.h — the main window of the charting program: an MDI frame whose
// children are the chart, alerts and quotes windows, kept by the screen
// manager. It owns the program-wide lists for the program's life, places
// itself from the main settings file, and runs the deferred start once it is
// on screen.
#pragma once
#include "core/global_options.h"
#include "shell/base/charts_lock.h"
#include "shell/base/main_chart_services.h"
#include "shell/base/main_tool_host.h"
#include "shell/command_ids.h"
#include "shell/command_states.h"
#include "shell/press_repeat.h"
#include "shell/window_placement.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class TChartChildWindow;
class TLivePanel;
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
    // The alert list's TAlertList.AddAlert for an alert bound to a pane (it
    // shows the alert's setup dialog; its backtest fills the pane's backtest
    // hits): kind, symbol, pane, formula text, name, caption, comment, the
    // chart's live flag, interval text.
    std::function<void(int kind, const std::string& symbol, TQvChartBox& pane, const std::string& formula,
                       const std::string& name, const std::string& caption, const std::string& comment, bool live,
                       const std::string& interval)>
        add_pane_alert;
    // The matrix-cycle dialog (TMatrixCyclesForm, made at start-up): whether
    // it shows, and binding it to a pane's matrix-cycle manager with the
    // chart's interval code, which shows it; no pane binds it to none.
    std::function<bool()> matrix_cycles_visible;
    std::function<void(TQvChartBox* pane, char interval)> bind_matrix_cycles;
    // "Edit Matrix Cycles" (TEditMatrixCyclesForm), modal.
    std::function<void(QWidget* owner)> edit_matrix_cycles;
    // The pivot-label window, when it shows, told the pane's hot-pivots state.
    std::function<void(bool down)> pivot_labels_hot_pivots;

};
TMainFormServices& MainFormServices();

// The scan windows, in the order of the Scans menu.
enum class TScanWindow { kEndOfWave, kRocAndOscillator, kDualTimeFrame };

class TQuovaneMainForm : public QMainWindow, public IMainToolHost, public IMainChartServices {
    Q_OBJECT
public:
    explicit TQuovaneMainForm(QWidget* parent = nullptr);
    ~TQuovaneMainForm() override;

    QMdiArea* MdiArea() const { return mdi_area_; }
    QTabBar* ChartTabBar() const { return tab_bar_; }
    TScreenManager* ScreenManager() const { return screen_manager_; }
    TLivePanel* LivePanel() const { return live_panel_; }
    platform::TNamedMutex* BridgeMutex() const { return bridge_mutex_.get(); }

    TQvChartBox* ActiveChartBox() const { return active_chart_box_; }
    void SetActiveChartBox(TQvChartBox* box) { active_chart_box_ = box; }
    bool ChartsLocked() const override { return !lock_holders_.empty(); }

    int SnapWeight() const { return snap_weight_; }
    int BarsToShow() const { return bars_to_show_; }
    bool RequestByDays() const { return request_by_days_; }

    // ---- controls by id ----
    // The action of an action, menu item or menu (its menu action); none for other ids.
    QAction* CommandAction(TCommandId id) const;
    // The menu of a menu id, the swings popup for kNone; none for other ids.
    QMenu* CommandMenu(TCommandId id) const;
    // The button, panel or label of an id; none for other ids.
    QWidget* CommandWidget(TCommandId id) const;
    QMenu* SwingsPopupMenu() const { return swings_popup_; }
    // Installs the command of a control whose work comes with another part
    // of the program; until then the control logs that it is not built yet.
    void SetCommandEntry(TCommandId id, std::function<void()> command);
    // Whether the control's command came with another part: its own entry,
    // or one installed under its name.
    bool HasCommandEntry(TCommandId id) const;

    // ---- command states ----
    TCommandInputs GatherCommandInputs() const;
    // The central updater: does nothing while the charts are locked.
    void UpdateCommandStates();
    // The actions' own rules, run by the idle updater.
    void UpdateActionStates();
    // Applies what `states` sets to the controls.
    void ApplyCommandStates(const TCommandStates& states);
    // The idle hook: the child-count change and the feed submenus.
    void HandleAppIdle();
    // Asks for an idle update soon (throttled: at most one per interval).
    void ScheduleIdleUpdate();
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

    // The charts lock, kept while any holder holds it (charts_lock.h): the
    // user is confined to the active chart (tab bar and the other windows
    // disabled) from the first holder's take to the last holder's release;
    // a release by what holds nothing changes nothing. The tool buttons are
    // dim meanwhile, so a drawing tool still armed (or the cross-hair) goes
    // as a holder takes the lock, as the default-mouse-mode button would
    // take it: a click on the chart then gives it the keyboard and draws
    // nothing; a holder that is the armed tool's own window keeps the tool.
    void LockToActiveChart(const TChartsLock& holder);
    void UnlockCharts(const TChartsLock& holder);
    void DisableSideButtons(bool disable) override;
    // The lock's refusals: every control that offers a command the lock
    // refuses disabled, and enabled again as it was when the lock ends.
    void RefuseLockedCommands();
    void RestoreLockedCommands();
    // Shows or hides the side panels and the top control bar.
    void ShowSidePanels(bool visible);
    // Every top-level menu but the stop-auto-flip item takes `visible`; that one the opposite.
    void ShowMainMenus(bool visible);
    void ShowTrainingButtons();
    void HideTrainingButtons();
    bool HasIndicators() const;
    TChartChildWindow* GetActiveChartWindow() const;

    // ---- what the current tool asks of the main window ----
    QToolButton* ToolButton(const std::string& name) const override;
    // The release steps: ReleaseFibPriceButtons, ReleaseCombinedButtons,
    // ReleaseFibTimeButtons, or all three (ReleaseSetButtons).
    void ReleaseSetButtons(unsigned groups) override;
    QPoint ClientOrigin() const override;
    void RunControlCommand(const std::string& name) override;

    // ---- the chart services the subsystems call ----
    void SelectPrimaryDegree(int degree) override;
    void SelectReferenceDegree(int degree) override;
    void ShowHistogram(int pane_index, int histogram_no) override;
    TTimeStudyAnalysis* ShowReportHistogram(int pane_index, const TReportHistogramBuild& build) override;
    bool IsHistogramShown(int histogram_no) const override;
    void LoadCppHistogram(int histogram_no) override;
    void ShowCppColumn() override;
    void ShowMatrixCycles() override;
    void ShowWaveBand(int kind) override;
    bool GetPDL() const override;
    void SetPDL(bool down) override;
    bool GetDPL() const override;
    void SetDPL(bool down) override;

    // ---- press-and-hold of the view buttons ----
    // The held button's step runs at the press, then at every tick of the
    // repeat timer but the first, until the release. Tests hand in a timer of
    // their own (none: the window's own 100 ms timer).
    void SetRepeatTimer(TRepeatTimer* timer);
    void RepeatTick() { repeat_.Tick(); }
    bool Repeating() const { return repeat_.Holding(); }

    // ---- common steps of the commands ----
    void CancelCrossHair() override;
    void RepaintActiveChart();
    void RelayoutActiveChart();

    // ---- layout ----
    // The stored positions of the four panels of the top control bar.
    void LoadPanelPlacement();
    // The scan window of `kind` once made, else none.
    QWidget* ScanWindow(TScanWindow kind) const { return scan_windows_[static_cast<int>(kind)].data(); }

    // ---- fonts, switches, help ----
    // The font dialog for QV.INI [section]; on OK the five keys are written
    // and every chart reloads its fonts.
    void EditChartFont(const std::string& section);
    bool ShortcutComputations() const { return GlobalOptions().ShortcutComputations; }

    // ---- handlers bound by the command table ----
    void AlertGridActionExecute();
    void NextWorkspaceMenuItemClick();
    void PreviousWorkspaceMenuItemClick();
    void OpenLastWorkspaceActionExecute();
    void BarDateFontActionExecute();
    void ChartFontActionExecute();
    void PriceLabelFontActionExecute();
    void PriceAxisFontActionExecute();
    void SetTimeAxisFont1Click();
    void LogScaleActionExecute();
    void UndoActionExecute();
    void UpdateTimerVisibleActionExecute();
    void AlertPopUpActionExecute();
    void LineLabelsWantedActionExecute();
    void ShortcutComputationsActionExecute();
    void CopyChartActionExecute();
    void PasteChartActionExecute();
    void NewChart1Click();
    void NewGroup1Click();
    void mnuFileExitClick();
    void NewWorkspace1Click();
    void OpenWorkspace1Click();
    void SaveWorkspaceAsMenuItemClick();
    void CloseWorkspaceMenuItemClick();
    void DeleteWorkspaceItemClick();
    void EnableFlippingMenuItemClick();
    void TileHorizontalMenuItemClick();
    void TileVerticalMenuItemClick();
    void Cascade1Click();
    void ArrangeIcons1Click();
    void OHLCMenuItemClick() { SetBarType(2); }
    void CandleSticksMenuItemClick() { SetBarType(0); }
    void LinesThroughClosesMenuItemClick() { SetBarType(1); }
    void ColorBarsMenuItemClick() { SetBarType(3); }
    void ColorByPeriodMenuItemClick() { SetBarType(4); }
    void LoadTemplateMenuItemClick();
    void SaveAsTemplateMenuItemClick();
    void QVEOWScanner1Click() { ShowScanWindow(TScanWindow::kEndOfWave); }
    void RocAndQVOscillatorScanner1Click() { ShowScanWindow(TScanWindow::kRocAndOscillator); }
    void QVOscillatorWeeklytoDailyScanItemClick() { ShowScanWindow(TScanWindow::kDualTimeFrame); }
    void DeleteSwingFile1Click();
    void SetColorsItemClick();
    void log1Click();
    void QVHomePage1Click();
    void TutorialsGettingStartedVideosItemClick();
    void HelpTopics1Click();
    void AboutQV1Click();
    void cmdZoomInClick();
    void cmdZoomOutClick();
    void cmdHotPivotsClick();
    void cmdCDClick();
    void ThinSpeedButtonClick();
    void ThickSpeedButtonClick();
    void cmdToggleBarsClick();
    void xcmdCrossHairClick();
    void SetSnapToButtonClick();
    void HideIndicatorsActionExecute();
    void ShowIndicatorValueActionExecute();
    void ShowChartIndicatorValuesActionExecute();
    // DTP, FTB, CTP and CPP: the report type stored as [Sets] LastReport, then the report manager.
    void DTPActionExecute() { ShowReportManager(0); }
    void FTBActionExecute() { ShowReportManager(1); }
    void CTPActionExecute() { ShowReportManager(2); }
    void CPPActionExecute() { ShowReportManager(3); }
    void TRZActionExecute();
    void PRZActionExecute();
    void TrainingModeActionExecute();
    void AddTrainingBarButtonClick();
    void RemoveTrainingBarButtonClick();
    void DayLinesActionExecute();
    void ToggleHideShowBacktestActionExecute();
    void ClearBacktestActionExecute();
    // A dual-time-frame momentum alert bound to the pane; its errors are logged, never passed on.
    void AddDualTimeFrameBacktestActionExecute();
    void MatrixCyclesActionExecute() { ShowMatrixCycles(); }
    void EditMatrixCyclesActionExecute();
    // The study items' command: the study of the item's tag on the pane, its
    // options edited, then computed.
    void mnuAllStudiesClick(QAction* item);
    // "Erase current item": the pane's study and its hits go.
    void mnuStudiesEraseClick();
    // The price-overlay items: the overlay's option dialog for the active chart.
    void mnutiATRBNDClick() { OverlayItemClick(0); }
    void MovingAverageLines1Click() { OverlayItemClick(1); }
    void DynamicMovingAverage1Click() { OverlayItemClick(2); }
    void MovAvgPctBands1Click() { OverlayItemClick(3); }
    void StandardDeviationbollingerBands1Click() { OverlayItemClick(4); }
    void OverlayItemClick(int which);
    // A pane-indicator item: the active chart window's option dialog of the
    // indicator for a new time-study pane (tag 0).
    void PaneIndicatorClick(const std::string& indicator);
    // P-T shows or hides the combined time-and-price panel below it; X hides it.
    void CombinedPriceAndTimeButtonClick();
    void CloseCombinedTimeAndPricePanelButtonClick();
    void cmdToggleSwingsClick();
    void ManualSwingsActionExecute();
    void WaveBandButtonClick();
    void WaveBandsCloseButtonClick();
    void LastBarDisplayToggleButtonMouseDown();
    // Shows or hides the line-tools panel; the button is down while it shows.
    void ShowLineToolsButtonClick();
    // Hides the line-tools panel and releases its show button.
    void CloseLineToolsPanelButtonClick();
    void Notes1Click();
    void WhatIfActionExecute();
    void Bars1Click();
    void IntervalHighLowActionExecute();
    void AnniversaryStatisticsReport1Click();
    void SwingTableGraphandStatistics1Click();
    void mnuToolsKeyboardShortcutsClick();
    void DefaultTemplateItemClick();
    void Configure1Click();
    void Calendar1Click();
    void mnuReportComp2SwingsClick();
    void mnuReportTimeBet2DatesClick();
    void PastandFutureDates1Click();
    // Selects the tab and brings its window to the front; an index out of range is ignored.
    void SelectTab(int index);
    // Asks for the title of the selected tab's window ("Title", "Enter title for this window").
    void RenameSelectedTab();

    // Starts or stops auto-flip with the window's panels and menus.
    void AutoFlipActionExecute();
    void SetAutoFlipIntervalItemClick();
    void PrintSetup();
    void PrintChart();

    // The stored left, top, width and height are the window's outer edges,
    // its frame's: the frame is placed there, once the window manager has
    // framed the window, and those edges are written back.
    void LoadWindowPlacement();
    void SaveWindowPlacement();
    bool DeferredStartDone() const { return deferred_start_done_; }

    QAction* NewChartAction() const { return CommandAction(TCommandId::NewChart1); }
    QAction* OpenLastWorkspaceAction() const { return CommandAction(TCommandId::OpenLastWorkspaceAction); }
    QAction* UndoAction() const { return CommandAction(TCommandId::UndoAction); }
    QAction* ExitAction() const { return CommandAction(TCommandId::mnuFileExit); }
    QAction* AutoFlipAction() const { return CommandAction(TCommandId::AutoFlipAction); }
    QAction* StopAutoFlipAction() const { return CommandAction(TCommandId::AutoFlip1); }
    QAction* CopyChartAction() const { return CommandAction(TCommandId::CopyChartAction); }
    QAction* PasteChartAction() const { return CommandAction(TCommandId::PasteChartAction); }
    QAction* PrintAction() const { return CommandAction(TCommandId::mnuFilePrint); }
    QAction* FlipNextAction() const { return CommandAction(TCommandId::NextWorkspaceMenuItem); }
    QAction* FlipPreviousAction() const { return CommandAction(TCommandId::PreviousWorkspaceMenuItem); }

public slots:
    void DeferredStart();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void customEvent(QEvent* event) override;  // scan-chart messages 1028 and 1035 (screen_manager_scan.cpp)

private:
    void CreateLayout();
    void CreateCommands();
    QWidget* CreatePanel(TCommandId id, QWidget* parent);
    void RunCommand(TCommandId id);
    // The right mouse button on a button that brings a command for it: the
    // button goes down and the command runs; false for any other button.
    bool RunRightButtonCommand(QObject* button);
    // The right press on the "PDL" or "DPL" button: the switch's settings
    // dialog, then the switch put down when it was confirmed, else up.
    bool RunSwitchDialog(QAction* action);
    // The set buttons' sections: RET and APP follow the Auto box, the time
    // counts the active chart's count mode (calendar days or bars).
    void BindSetButtonSections();
    void MenuOpening(TCommandId menu);
    void SetBarType(int bar_type);
    void ShowReportManager(int report_type);
    // What the chart window's menus ask of this window; emptied when it goes.
    void FillChartWindowServices();
    void ClearChartWindowServices();
    // The Setups submenu's study items and the Indicators menu's items.
    void CreateStudyMenus();
    // The Indicators menu opening: the price overlays shown on the pane get their check mark.
    void CheckOverlayItems();
    // The view buttons' steps and their press-and-hold.
    void InstallRepeatButtons();
    void ViewStep(TCommandId id);
    void ShowScanWindow(TScanWindow kind);
    // Runs a modal dialog owned by this window and frees it, also when it raises.
    void SetThickBars(bool thick);
    void RefreshAfterToggle(bool changed);
    void PlaceTopBarPanels();

    QMdiArea* mdi_area_ = nullptr;
    QTabBar* tab_bar_ = nullptr;
    QFrame* tab_separator_ = nullptr;
    TScreenManager* screen_manager_ = nullptr;
    TLivePanel* live_panel_ = nullptr;
    TQvChartBox* active_chart_box_ = nullptr;
    QAction* pdl_action_ = nullptr;
    QAction* dpl_action_ = nullptr;
    // Controls by id: actions and menu items, menus, buttons and panels.
    std::map<TCommandId, QAction*> actions_;
    std::map<TCommandId, QMenu*> menus_;
    std::map<TCommandId, QWidget*> widgets_;
    std::map<TCommandId, std::function<void()>> entries_;
    QMenu* swings_popup_ = nullptr;
    QWidget* top_bar_ = nullptr;
    QWidget* doc_left_ = nullptr;
    QWidget* doc_right_ = nullptr;
    QWidget* status_panel_ = nullptr;
    QTabBar* workspace_tabs_ = nullptr;
    // The top bar's panels: id, QV.INI section, default and stored top and left.
    struct TPanelSlot { TCommandId id; const char* section; int top, left; int stored_top = 0, stored_left = 0; };
    std::array<TPanelSlot, 4> panel_slots_{};
    std::array<QPointer<QWidget>, 3> scan_windows_{};
    QTimer* idle_timer_ = nullptr;
    int last_child_count_ = 0;
    uint64_t last_pane_state_ = 0;
    QString caption_;
    QMetaObject::Connection add_text_hook_;
    // The holders of the charts lock; the lock stands while any is here.
    std::set<const TChartsLock*> lock_holders_;
    // What the lock refuses, every control that offers it, and the enabled
    // state each action had before the lock took it.
    std::bitset<kCommandCount> lock_refused_;
    std::map<TCommandId, bool> enabled_before_lock_;
    // The automatic workspace flip's own hold, from its start to its stop.
    TChartsLock auto_flip_lock_;
    bool shown_once_ = false;
    // The frame's place read from the settings, until the window is framed
    // and its frame stands there; how long the frame has been waited for.
    std::optional<QRect> frame_to_place_;
    // The place read, until the frame has been put on it in the normal state.
    std::optional<QRect> place_read_;
    QRect inside_placed_;   // the inside as the settings placed it
    int frame_waits_ = 0;
    void PlaceFrameOnceFramed();
    bool deferred_start_done_ = false;
    int snap_weight_ = 5;
    int bars_to_show_ = 263;
    bool request_by_days_ = false;
    std::unique_ptr<platform::TNamedMutex> bridge_mutex_;
    std::unique_ptr<TRepeatTimer> own_repeat_timer_;
    TPressRepeat repeat_;
};
