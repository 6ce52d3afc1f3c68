// chart_child_window.h — the window inside the main window that shows one
// chart: the chart pane with the price axis, price-label and price-study
// columns to its right, the time axis under it and the time-study panes at
// the bottom. It lays the panes out, routes the chart pane's mouse by the
// chart's mouse mode (normal, zoom, line tool, cross-hair, bar picking, swing
// editing), scrolls by dragging, zooms, runs training mode, merges live bars,
// updates from files on a timer, and saves itself as the workspace's "chart"
// element. Work that must not run inside the current event is posted to the
// window as the events below, in the order posted.
#pragma once
#include "chart/auto_update.h"
#include "chart/live_bar_merge.h"
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box_wave_bands.h"
#include "chart/ui/chart_window_services.h"
#include "shell/base/chart_pane_view.h"
#include "shell/base/main_chart_services.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/window_kinds.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QImage;
struct TCaptureChoice;
class QLabel;
class TChartElement;
class QMenu;
class QTabBar;
class QTimer;
class QToolButton;
class TLine;
class TLineSet;
class TQvChartBox;
class TQvPriceBox;
class TQvPriceLabelBox;
class TQvPriceStudyBox;
class TQvTimeBox;
class TTimeStudyManager;
class TZoomTool;

// The posted events, numbered after the first user event as the messages were.
inline constexpr QEvent::Type kRestorePopupEvent = static_cast<QEvent::Type>(QEvent::User + 1);     // 1025
inline constexpr QEvent::Type kRetryParkedBarEvent = static_cast<QEvent::Type>(QEvent::User + 8);   // 1032
inline constexpr QEvent::Type kRemoveOverlayEvent = static_cast<QEvent::Type>(QEvent::User + 9);    // 1033
inline constexpr QEvent::Type kBrokerHistoryEvent = static_cast<QEvent::Type>(QEvent::User + 10);   // 1034

// 1033: the overlays dialog hands over the removal of the overlay it chose.
class TRemoveOverlayEvent : public QEvent {
public:
    explicit TRemoveOverlayEvent(std::function<void()> remove)
        : QEvent(kRemoveOverlayEvent), remove_overlay(std::move(remove)) {}
    std::function<void()> remove_overlay;
};

// A file chart as the open-chart dialog chose it.
struct TChartOpenRequest {
    int32_t chart_no = 0;
    char bar_type = 'D';
    std::string name, vendor;
    bool spread = false;
    std::string spread_dir, spread_file, spread_name, spread_vendor;
    char operation = ' ';
    double factor1 = 1, factor2 = 1, factor3 = 1;
    std::string template_path;
};

// The chart's mouse modes (the display state's tool mode).
enum TChartMouseMode : uint8_t {
    kMouseNormal = 0,
    kMouseZoom = 1,
    kMouseLineTool = 2,
    kMouseCrossHair = 3,
    kMousePickCompare = 4,
    kMousePickBetween = 5,
    kMousePickDates = 6,
    kMouseSwingEdit = 7,
    kMousePickSwing = 8,
};

// What the window asks of the drawing tools, swings and dialogs that take
// over the mouse; each is filled by its own subsystem and skipped when empty.
struct TChartMouseServices {
    // The current line tool takes a click; true when it finished.
    std::function<bool(TQvChartBox&, int x, int y)> line_tool_click;
    std::function<void(TQvChartBox&, int x, int y)> line_tool_move;
    std::function<void()> line_tool_redraw;
    std::function<void()> cancel_tool;
    // Asked once line_tool_click reported the tool finished (and before
    // cancel_tool): the bar a finished training cut-off tool picked, 0 for
    // any other tool.
    std::function<int()> line_tool_cutoff_bar;
    // Training mode began: the main window starts the training cut-off tool
    // on the pane.
    std::function<void(TQvChartBox&)> start_training_cutoff;
    // Mode 4, 5, 6 or 8: the picked bar goes to the waiting dialog.
    std::function<void(int mode, int bar)> bar_picked;
    // Mode 7: toggle a manual pivot at the bar and price.
    std::function<void(TQvChartBox&, int bar, double price)> toggle_pivot;
    // The text of the drawn object within 10 pixels of the point.
    std::function<std::string(TQvChartBox&, int x, int y)> hint_at;
    // The erase tool of a kind on the active chart (0 single objects, 1
    // groups, 3 keep one; 2 asks and erases everything).
    std::function<void(int kind)> start_erase_tool;
    // Asks and erases every drawn object of the active chart.
    std::function<void()> erase_all_lines;
    // A copy tool made from the object on the pane; `done` is told once
    // whether the copy was placed (true) or the tool went without placing
    // it (false).
    std::function<void(TQvChartBox&, TLine& object, std::function<void(bool placed)> done)> start_copy_tool;
};
TChartMouseServices& ChartMouseServices();

class TChartChildWindow : public TQVMDIBaseForm,
                          public IChartWindow,
                          public IChartPaneView,
                          public TLiveChartWindow,
                          private TLiveBarMergeHost {
    Q_OBJECT
public:
    explicit TChartChildWindow(QWidget* parent = nullptr);
    ~TChartChildWindow() override;

    // ---- opening ----
    // Loads the file chart; false when it could not be loaded (the caller closes the window).
    bool OpenChart(const TChartOpenRequest& request);
    // A live chart of a data-manager feed, loaded with its history, with the
    // template (a path; empty: none) applied; false when it did not open.
    bool OpenLiveChart(const TLiveChartRequest& request, const std::string& template_path);
    // A broker chart whose history was requested: the window shows it when
    // the history has arrived (message 1034). False when nothing was requested.
    bool OpenBrokerChart(const TBrokerContract& contract, const std::string& request,
                         const std::string& template_path);
    void AfterChartOpened();
    // A new window grows, as its work area allows, until its last-bar panel
    // shows every text of the last bar (once it shows, when it is asked to).
    void WidenForLastBar();
    void AfterRestoredHistory();
    // The chart's bars are there (a file chart's at once, a broker chart's
    // when its history has come) with the parts its pane reads with them:
    // whatever the window derives from them is derived now, on every road a
    // chart opens by. The day-level switches follow the lines, the panes are
    // laid out, the computations run, the overlays button shows whether there
    // are overlays, and the time-study tabs take their studies' names.
    void AfterBarsArrived();
    void ShowLastBars();
    void AfterBarsChanged();
    void UpdateComputations();
    void RepaintChart() override;
    void ArrangePanes() override;
    // Lays the panes out again when the price-label column no longer matches
    // the drawn objects' need of it.
    void FollowPriceLabels();

    // ---- the panes ----
    TQvChartBox* ChartBox() const { return chart_box_; }
    TQvPriceBox* PriceBox() const { return price_box_; }
    TQvTimeBox* TimeBox() const { return time_box_; }
    TTimeStudyManager& TimeStudies() { return *time_studies_; }
    // The analysis `build` makes takes the place of the analysis of time-study
    // pane `pane_index` (0: a new pane), which is freed first; the panes are
    // laid out again and repainted. Returns it; none when the pane cannot be
    // had or nothing was built.
    TTimeStudyAnalysis* ShowReportHistogram(int pane_index, const TReportHistogramBuild& build);
    QTabBar* IndicatorTabControl() const { return tab_control_; }
    TChart* GetChart() const override;
    void ToggleTabbedStudies() override;
    void ShowAllTimeStudyPanes();
    void HideAllTimeStudyPanes();
    void ToggleTimeStudyPanes();
    void ScrollOneBar(int direction);
    void ScrollPage(int direction);
    // Margins back to their defaults; the view ends at the last bar when it
    // does not show it.
    void ResetMargins();
    // As ResetMargins, with the default margins themselves back to 6 and 3
    // pixels: the "R" key.
    void ResetView();
    void ToggleFreezeScale();
    void ShowTopPanel(bool on) override;
    void MarkBar(int bar) override;
    // Reloads the panes' fonts from the settings, lays out and repaints.
    void RefreshPanes() override;
    bool HasTimeIndicators() const override;

    // ---- mouse ----
    // The zoom tool takes the next two clicks on the chart pane (mode 1).
    void StartZoom();
    void EndZoom();
    void CancelZoom();
    TZoomTool* ZoomTool() const { return zoom_tool_.get(); }
    void ToggleCrossHairMode();
    bool CrossHairOn() const { return cross_hair_; }
    uint8_t MouseMode() const;
    void SetMouseMode(uint8_t mode);
    bool IsDragging() const { return dragging_; }
    bool UserBusy() const;

    // ---- training ----
    void SetTrainingMode(bool on);
    bool IsTrainingMode() const override { return training_; }
    int TrainingLastBar() const { return training_last_bar_; }
    bool TrainingStep(int step);
    bool TrainingStepForward() { return TrainingStep(1); }
    bool TrainingStepBack() { return TrainingStep(-1); }
    void TrainingCut(int bar);

    // ---- live bars and automatic update ----
    bool MergeLiveBar(const std::string& request, const TBar& bar, bool update_only, bool own_feed,
                      bool no_takeover) override;
    void PostBrokerHistoryEnd() override;
    bool AppendLiveBar(const TBar& bar) { return merge_.AppendLiveBar(bar); }
    bool HasParkedBar() const { return merge_.HasParkedBar(); }
    void UpdateFromFile() override;
    bool IsAutoUpdateOn() const { return auto_update_.On; }
    bool IsScrollLocked() const;
    // The auto-update button's action: on or off as the button now stands.
    void UpdateTimerAction();
    void SetAutoUpdate(bool on);
    TAutoUpdate& AutoUpdate() { return auto_update_; }
    QToolButton* AutoUpdateButton() const { return auto_update_button_; }

    // ---- chart overlays (chart_window_overlays.cpp) ----
    // The "Overlays" dialog over the pane's overlays, placed at the "+" button.
    void ManageOverlays();
    // The "+" button's font: green while the pane has overlays, else black.
    void UpdateOverlaysButton();
    QToolButton* ChartOverlaysButton() const { return chart_overlays_button_; }
    // Called with the alert list's notice of a bar (live: an update of the last bar).
    std::function<void(TChartChildWindow&, bool live)> OnNotifyAlerts;

    // ---- indicator templates ----
    // Adds the template's time-study panes to the window's, takes its display
    // state and switches on its price-pane indicators; an unreadable file
    // changes nothing but the log.
    void LoadTemplate(const std::string& path);
    bool SaveTemplate(const std::string& path, std::string* error = nullptr) const;
    void SaveTemplateAs();
    void LoadTemplateAs();

    // ---- indicators (chart_window_commands.cpp) ----
    // The option form of the indicator's tag over the pane of a 1-based
    // index (0: a new pane); Cancel closes the pane.
    void ShowIndicatorOptions(int index, const std::string& tag);

    // ---- swings ----
    void MakeManualSwingFile();
    void ChooseAutoSwings(bool show_setup);
    void LoadPrimarySwingFile();
    void OpenSwingFile();
    void ClearPrimarySwings();
    void ClearReferenceSwings();
    // From scan results: manual swings of that name, or the automatic degree.
    void LoadManualSwingsByName(const std::string& name);
    void ShowAutoSwingDegree(int degree);
    // The name of the primary swing set; empty without one.
    std::string GetPrimarySwingName() const;

    // ---- alerts (chart_window_menus.cpp) ----
    // A formula alert of kind 4: every placeholder (code 19) becomes the
    // chart's price type. False when the alert list refused it; the failure
    // is then logged and its message shown.
    bool MakeFormulaAlert(const std::string& formula, const std::string& name, bool personal, bool option1,
                          bool option2);

    // ---- the drawn object under the last right click ----
    // Null once the object has been freed (an undo re-reads every object):
    // the window keeps the object's life watch beside its address.
    TLine* HitObject() const { return hit_watch_.expired() ? nullptr : hit_object_; }
    void SetHitObject(TLine* object);
    // Unselects the object and repaints; nothing without one.
    void ReleaseHitObject();

    // ---- rhythm zones ----
    void RunPriceRhythmZones();
    // In the pane of a 1-based index (0: a new pane).
    void ShowTimeRhythmZones(int index);
    void ShowPRZDetail();

    // ---- capture and print (chart_capture.cpp) ----
    // The picture of the window: its caption band, client area and credit line.
    QImage CaptureBitmap();
    // "Capture or Print": the picture printed, or saved as a GIF or bitmap
    // file or uploaded, after the dialog and the file's name.
    // The window goes back to its own size afterwards.
    void CaptureOrPrint();
    // The picture handed to the "Email" dialog.
    void EmailCapture();

    // ---- notes, id, changed ----
    const std::string& Notes() const;
    void SetNotes(const std::string& notes);
    // The element a save would write now, with the view settings taken out
    // (ComparableChartElementText); writing it changes nothing the window
    // or a later save holds.
    std::string ComparableElementText() const;
    // The element read or pasted is in no file: the window asks as a new one does.
    void ForgetSavedElement() override { saved_text_.reset(); }
    bool IsReady() const { return ready_; }
    bool IsLive() const { return live_; }
    // This window's pane is the one the main window's commands, keys and
    // status panels act on.
    bool IsActiveChart() const;
    // The status panels show the hot bar again, its open in place of the
    // price a line tool showed there (the tool ended, or the mouse left the
    // pane); only for the active chart.
    void ShowHotBarInfo();
    const std::string& TemplatePath() const { return template_path_; }

    // ---- the base form ----
    std::string DefaultTitle() const override;
    void ReadPlacement(const pugi::xml_node& element) override;
    int WindowType() const override { return 0; }
    std::string ElementName() const override { return "chart"; }
    void Refresh() override;
    void WritePlacement(pugi::xml_node element) override;
    void WriteContent(pugi::xml_node element) override;
    bool IsModified() const override;
    void MarkSaved() override;
    // The projection report and the custom price projection on this chart
    // ask what their Close asks (to save a histogram, rows); their closing
    // is a step of the way out. False while one is to stay.
    bool AskBeforeLeaving(TLeaveSteps& steps) override;
    // The chart pane's drawn objects into an undo snapshot, and back.
    void WriteUndo(pugi::xml_node element) override;
    void ReadUndo(const pugi::xml_node& element) override;

    // ---- IChartWindow ----
    // Primary or reference swings present with edits not saved to their file.
    bool HasUnsavedSwings() const override;
    std::string ChartSymbol() const override;
    std::string ChartIntervalText() const override;
    std::string ChartId() const override;
    bool LoadChartElement(const pugi::xml_node& element, bool connected, std::string& reason) override;
    void SettleRestoredRange() override;
    void PrintToRect(QPainter& painter, const QRect& rect) override;

    // ---- IChartPaneView ----
    TQvChartBox* PaneBox() const override { return chart_box_; }
    TChart* PaneChart() const override { return GetChart(); }
    TQvState* PaneState() const override;
    std::string PaneVisibleBarsText() const override;
    int PaneMouseMode() const override { return MouseMode(); }
    bool PaneMarkerShown() const override;
    int PaneMarkerBar() const override;
    // The pane's swings manager's, none without one.
    const ISwingsStatus* PaneSwings() const override;
    // The name of the study the main window's Setups menu put on the pane.
    std::string PaneStudyName() const override;
    QWidget* CPPStudyColumn() const override;
    // The custom price projection grid window, made on first use by the
    // drawing tools (CppGridHooks); none until they are installed.
    QWidget* CPPGridForm() override;

    // The chart pane's popup menu (given back by event 1025 after tools took it).
    QMenu* PicManagementMenu() const { return pic_menu_; }
    QMenu* CurrentChartPopup() const { return chart_popup_; }
    // A tool takes the right button: the pane's popup menu goes, and comes
    // back by the posted event 1025.
    void SuspendChartPopup() { chart_popup_ = nullptr; }
    void RestoreChartPopup() { QCoreApplication::postEvent(this, new QEvent(kRestorePopupEvent)); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool CloseQuery() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The time studies of the element read, then laid out as tabs or stacked
    // as the chart's state says.
    void RestoreTimeStudies();
    void LayOutTimeStudies();
    // Brings `element` up to what the window shows, as a save writes it.
    void FillElement(TChartElement& element) const;
    // What the window would write now becomes what it last read or saved.
    void TakeSavedElement();
    // What the window would write now is what it last read or saved.
    bool IsSavedElement() const;
    // Laid out where the window now stands with the range its chart view
    // keeps (a restored one, or the one shown before a capture's size),
    // which later layouts scale again.
    void SettleKeptRange();
    // The picture made at the size chosen, printed, saved or uploaded as chosen.
    void DeliverCapture(const TCaptureChoice& choice, const QImage& picture);
    // The pane takes the keyboard focus while this window is the active one,
    // unless a control of the window already holds it.
    void TakeKeyboardFocus();

    // ---- TLiveBarMergeHost ----
    TChart* MergeChart() override { return GetChart(); }
    bool ChartBusy() const override;
    void PostRetry() override;
    void RetryLater() override;
    void NotifyAlertsOfBar(bool live) override;
    void AfterBarAppended() override;
    void AfterLastBarChanged() override;

    // ---- menus and the top panel (chart_window_menus.cpp) ----
    void BuildTopPanelControls(QWidget* panel);
    void BuildMenus();
    void ChartPopupOpening();
    // The chart popup's check marks and enabled items, as it shows them.
    void UpdateChartPopupItems();
    void RebuildMyAlerts();
    void TimeStudyPopupOpening();
    // A right click in normal mode: the popup of the first thing hit (drawn
    // object, matrix-cycle point, wave band); false when nothing is there.
    bool OpenHitPopup(int x, int y, const QPoint& global);
    void SetupLineHitMenu();
    // The hit object's set when it is nested, else none.
    TLineSet* HitGroup() const;
    // Every edit of the drawn-object menu first saves an undo snapshot.
    void BeginObjectEdit();
    void EraseHitObject(int mode);
    void KeepHitObjectOnly();
    void RecolorHitObject(bool group);
    void ThickenHitObject(bool group);
    void CopyHitObject(bool move);
    void EditHitText();
    void ShiftHitObject(bool sideways);
    // The hit object taken out of its set until a tool replaces it; put
    // back in its place when the tool goes without placing the copy.
    void HoldHitObjectUntilPlaced();
    void FinishHeldObject(bool placed);
    // Adds the alert with the window's id, symbol, interval and live flag;
    // a refusal is logged and shown. False when it was not added.
    bool AddAlert(TNewAlert alert);
    void MakeCrossHairAlert(bool price);
    void MakeWaveBandAlert();
    void ShowPRZColumn(bool on);
    // "Open Swings" for the role; the chosen set loaded and shown.
    void LoadSwingFile(bool primary);
    // The main window's commands and swing panels follow the window's swings.
    void SwingsChanged();
    void ShowCPPColumn(bool on);

    void ChartMouseDown(QMouseEvent* e);
    void ChartMouseUp(QMouseEvent* e);
    void ChartMouseMove(QMouseEvent* e);
    void StartDrag(QMouseEvent* e);
    void PriceAxisMouse(QEvent::Type type, QMouseEvent* e);
    void TimeAxisMouse(QEvent::Type type, QMouseEvent* e);
    void KeepLastBarInSight();
    void UpdateLastBarPanel();
    void ApplyTemplate(const std::string& path);
    void AutoUpdateTick();
    void SetAutoUpdateColor(const QColor& color);

    QWidget* client_ = nullptr;
    QWidget* top_panel_ = nullptr;
    TQvChartBox* chart_box_ = nullptr;
    TQvPriceStudyBox* prz_column_ = nullptr;
    TQvPriceStudyBox* cpp_column_ = nullptr;
    TQvPriceBox* price_box_ = nullptr;
    TQvPriceLabelBox* price_label_box_ = nullptr;
    TQvTimeBox* time_box_ = nullptr;
    QTabBar* tab_control_ = nullptr;
    QMenu* time_study_menu_ = nullptr;
    QMenu* pic_menu_ = nullptr;
    QMenu* chart_popup_ = nullptr;
    QMenu* cross_hair_menu_ = nullptr;
    QMenu* line_hit_menu_ = nullptr;
    QMenu* matrix_cycle_menu_ = nullptr;
    QMenu* wave_band_menu_ = nullptr;
    QMenu* prz_menu_ = nullptr;
    QMenu* cpp_menu_ = nullptr;
    QPointer<QWidget> cpp_grid_form_;
    QMenu* my_alerts_menu_ = nullptr;
    QMenu* pane_indicators_menu_ = nullptr;
    QWidget* quote_panel_ = nullptr;
    QLabel* bar_count_label_ = nullptr;
    // What the last right click hit.
    TLine* hit_object_ = nullptr;
    std::weak_ptr<const void> hit_watch_;
    QPoint hit_point_;
    TPriceTimeRect hit_band_;
    std::optional<TMatrixCycleHit> hit_matrix_point_;
    // The time-study pane the pane popup was opened on (1-based; 0 none).
    int popup_pane_ = 0;
    // The object a Move or an Edit took out of its set, with where it was.
    struct THeldObject {
        std::unique_ptr<TLine> object;
        TLineSet* owner = nullptr;
        int index = 0;
    };
    std::unique_ptr<THeldObject> held_object_;
    // A hit popup took this right click: the chart popup stays closed.
    bool suppress_chart_popup_ = false;
    std::unique_ptr<TTimeStudyManager> time_studies_;
    std::unique_ptr<TZoomTool> zoom_tool_;
    int marker_slot_ = -1;   // the listener telling the shell of marker moves
    QLabel* last_labels_[6] = {};
    QLabel* notes_label_ = nullptr;
    QToolButton* auto_update_button_ = nullptr;
    QToolButton* lock_scroll_button_ = nullptr;
    QToolButton* freeze_scale_button_ = nullptr;
    QToolButton* chart_overlays_button_ = nullptr;
    QTimer* computations_timer_ = nullptr;
    QTimer* auto_update_timer_ = nullptr;
    QTimer* retry_timer_ = nullptr;
    QTimer* parked_retry_timer_ = nullptr;

    // Notes, id and the parts kept for other subsystems (indicators, cpp).
    std::unique_ptr<TChartElement> element_;
    std::string template_path_;
    bool live_ = false;
    bool restoring_ = false;   // a broker chart read from a workspace waits for its history
    // Read from an element, the window waits to be told it stands where it
    // opens; its restored range is kept until then.
    bool awaits_placement_ = false;
    bool ready_ = false;
    // The element as last read or saved (ComparableElementText); none for a
    // window whose chart is in no file yet (a new or pasted one). The window
    // is changed exactly while what it would write differs from it.
    std::optional<std::string> saved_text_;
    // A broker chart read from a workspace: nothing had changed it when its
    // history came (the parts the history derives then count as saved).
    bool unchanged_at_history_ = false;
    // Set once the window has shown a chart (opened, or read from its
    // element): a window that never did, as one whose chart could not open,
    // holds nothing to save.
    bool showed_chart_ = false;
    bool labels_relayout_queued_ = false;
    // A new chart asked its window to grow for its last-bar panel once it shows.
    bool widen_for_last_bar_ = false;
    bool computations_pending_ = false;
    bool cross_hair_ = false;
    bool training_ = false;
    int training_last_bar_ = 0;
    bool dragging_ = false;
    int drag_x_ = 0, drag_y_ = 0, drag_mode_ = 0, drag_first_ = 0, drag_last_ = 0;
    int price_drag_y_ = -1;
    int time_drag_x_ = -1;
    TLiveBarMerge merge_{*this};
    TAutoUpdate auto_update_;
    QColor auto_update_color_;
};
