// chart_window_services.h — what the chart window's top panel and popup
// menus ask of the main window, the alert list and the windows of other
// subsystems (report manager, rhythm zones, time bands, matrix cycles, the
// add-text window). The chart window knows no more than these slots; each
// owner fills its own at start-up. A slot nobody filled logs
// "<name> is not built yet" when called and does nothing else.
#pragma once
#include "chart/font_surface.h"
#include "chart/ui/chart_box_matrix_cycles.h"
#include "shell/base/leave_steps.h"
#include "shell/base/pending_forms.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TChart;
class TChartChildWindow;
class TQvChartBox;
class TQvTimeStudyBox;

// One formula of the alert formula lists (the main window's and the
// personal "My Alerts" list).
struct TAlertFormulaItem {
    std::string name;
    std::string formula;
    std::string other;          // the formula of a personal item whose formula is empty
    bool option1 = false;
    bool option2 = false;
    std::string group;          // its menu group: a submenu of that name; empty for none
    std::string hint;
};

// A new alert as the chart window makes it.
struct TNewAlert {
    int kind = 0;               // 1 price or time, 4 formula, 6 dual time frame, 7 oscillator, or an object's own
    std::string name;
    std::string condition;      // the condition or formula text
    std::string formula;        // a drawn object's formula (besides its condition)
    bool personal = false;
    bool option1 = false;
    bool option2 = false;
    std::string window_id;
    std::string symbol;
    std::string interval;
    bool live = false;
};

// The program's alert list as the chart window adds to it.
class IChartAlertList {
public:
    virtual ~IChartAlertList() = default;
    // Adds the alert; throws std::exception with the user's message when it
    // could not be added.
    virtual void AddAlert(const TNewAlert& alert) = 0;
    // The last bar of a chart window's chart changed: `forming` while a live
    // chart's last bar still forms, otherwise it is complete.
    virtual void CheckBar(TChart& chart, bool forming) = 0;
};

// The indices of the five price-pane indicators of the "Indicators" menus.
enum TPriceIndicator : int {
    kKeltnerBands = 0,
    kMovingAverageLines = 1,
    kDynamicMovingAverage = 2,
    kMovingAverageBands = 3,
    kBollingerBands = 4,
};

struct TChartWindowServices {
    // ---- the main window ----
    // Hides the floating tool windows and releases a single-chart lock before
    // the chart popup opens.
    TPendingCall<void()> PrepareChartPopup{"Hide Tool Forms"};
    TPendingCall<void()> NewChart{"New Chart"};
    // Closes the workspace and, when it closed, starts a new one.
    TPendingCall<void()> NewWorkspace{"New Workspace"};
    TPendingCall<void()> OpenWorkspace{"Open Workspace"};
    TPendingCall<void()> SaveWorkspaceAs{"Save Workspace As"};
    TPendingCall<void()> PortfolioManager{"Portfolio Manager"};
    // Whether the main window offers the portfolio manager (none: yes).
    std::function<bool()> PortfolioManagerAvailable;
    // The main window's price-pane indicator command, and whether that
    // indicator is on for the window.
    TPendingCall<void(TPriceIndicator which)> PriceIndicator{"Price Indicators"};
    std::function<bool(TChartChildWindow&, TPriceIndicator which)> PriceIndicatorOn;
    // Takes that price-pane indicator off the window's chart pane.
    std::function<void(TChartChildWindow&, TPriceIndicator which)> RemovePriceIndicator;
    // Asks a .csv file and writes the chart's bars first..last (-1: the ends).
    TPendingCall<void(TChart& chart, int first, int last)> ExportBarsToCsv{"Export bars as CSV"};
    // The main window's Fibonacci price tool window in its custom price
    // projection mode, without starting a new projection.
    TPendingCall<void()> ShowFibPriceTool{"Fib Price Tool"};
    // The custom price projection grid of the window, made on first use.
    TPendingCall<void(TChartChildWindow&)> ShowCPPGrid{"Custom Price Projection"};
    // The main window's swing panels follow a change of the window's swings,
    // and read again as they do without a tool's prompt or the cross-hair's
    // price once those end.
    std::function<void()> UpdateSwingFilePanels;
    // The matrix-cycle setup for the window's chart interval, unless shown.
    TPendingCall<void(TChartChildWindow&)> MatrixCycleSetup{"Matrix Cycles"};
    // The "Add Text" window filled with a text and font, its tool started on
    // the pane; `done` is told whether the text was placed (true) or the
    // tool was cancelled (false).
    TPendingCall<void(TQvChartBox& pane, const std::string& text, const TTextFont& font,
                      std::function<void(bool placed)> done)>
        StartAddText{"Add Text"};
    // The arrow pad at `at` (global) over the window, modal: up and down,
    // and left and right when asked; each press calls `move` with the bars
    // (dx) and price steps up (dy) of one step, and the pad closes when
    // `move` answers false (what it moved is gone); `closed` when it goes.
    TPendingCall<void(TChartChildWindow&, const QPoint& at, bool left_right, std::function<bool(int dx, int dy)> move,
                      std::function<void()> closed)>
        ArrowPad{"Up Down"};
    // "Auto Update Options": true on OK, which wrote QV.INI [AutoUpdate].
    TPendingCall<bool(QWidget* owner)> AutoUpdateOptions{"Auto Update Options"};
    // The report manager, modal, with the time-study pane (1-based; 0 none)
    // that is to receive a loaded or new histogram.
    TPendingCall<void(QWidget* owner, int pane)> ReportManager{"Report  Manager"};

    // ---- alerts ----
    // The main window's alert formula list, and the personal list reloaded.
    TPendingCall<std::vector<TAlertFormulaItem>()> AlertFormulas{"Alert Formulas"};
    TPendingCall<std::vector<TAlertFormulaItem>()> PersonalAlertFormulas{"My Alerts"};
    TPendingCall<void(QWidget* owner)> EditMyAlerts{"My Alerts"};
    // The "ATR Alert" form for the window's pane, and whether the window's
    // trailing ATR analysis is on.
    TPendingCall<void(TChartChildWindow&)> TrailingATRAlert{"ATR Alert"};
    std::function<bool(TChartChildWindow&)> TrailingATROn;
    // The alert list; none until the alerts install theirs (making an alert
    // then logs "Alert List is not built yet").
    IChartAlertList* AlertList = nullptr;

    // ---- matrix cycles ----
    // The data point at a pixel of the window's chart pane; none when no
    // point is there (or the matrix cycles are not built).
    std::function<std::optional<TMatrixCycleHit>(TChartChildWindow&, int x, int y)> MatrixCyclePointAt;

    // ---- swings ----
    // The name of the pane's primary swing set; empty without one.
    std::function<std::string(TQvChartBox&)> PrimarySwingName;

    // ---- windows of the swings and reports ----
    // "Price Rhythm Zones" set up for the window and shown; throws
    // std::exception when the window could not be made.
    TPendingCall<void(TChartChildWindow&)> PriceRhythmZones{"Price Rhythm Zones"};
    // "Time Rhythm Zones" set up for the window and the pane and shown;
    // throws std::exception when the window could not be made.
    TPendingCall<void(TChartChildWindow&, TQvTimeStudyBox&)> TimeRhythmZones{"Time Rhythm Zones"};
    // Hides both rhythm-zone windows (and closes "Compare Two Swings" when
    // asked), when they exist.
    std::function<void(bool close_compare)> HideRhythmZoneWindows;
    // "Price Rhythm Zone Detail" of the PRZ column's analysis, modal, when it
    // is a price rhythm zone report.
    TPendingCall<void(TChartChildWindow&)> PriceRhythmZoneDetail{"Price Rhythm Zone Detail"};
    // The projection report window is told a histogram it shows goes with its pane.
    std::function<void(int histogram_number)> HistogramGoes;
    // The projection report and the custom price projection on the window's
    // chart ask what their own Close asks as the window or its workspace is
    // to close (each may ask to save its histogram), closing nothing: their
    // closing, as answered, is added to the steps. False while one is to
    // stay open. None, or no report on that chart: true.
    std::function<bool(TChartChildWindow&, TLeaveSteps&)> AskReportsOf;
    // "Time Bands" given the pane, the window and the marker's bar, shown.
    TPendingCall<void(TChartChildWindow&, TQvTimeStudyBox&, int marker_bar)> TimeBands{"Time Bands"};
    // "Time Bands" working on the window's chart asks, as its own close
    // asks, for the table edits not saved to its file, and goes with the
    // chart: its closing is added to the steps. False to keep both open.
    // None, or no Time Bands on that chart: true. Asked after AskReportsOf.
    std::function<bool(TChartChildWindow&, TLeaveSteps&)> AskTimeBandsOf;
};

// The program-wide slots.
TChartWindowServices& ChartWindowServices();
// Every slot empty again (tests start from none).
void ResetChartWindowServices();
