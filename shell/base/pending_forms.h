// pending_forms.h — the windows and dialogs of other subsystems that the main
// window's commands open: scan windows, swing and tool dialogs, the live-data
// settings dialogs, the chart window's notes, what-if and bar-browser
// dialogs, and the tool windows made at start-up. Each subsystem fills its
// slots from the program's start-up, as it registers its window kinds; the
// shell calls them knowing no more than the slot. A slot nobody filled writes
// "<name> is not built yet" to the log when called and does nothing else.
#pragma once
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class IShellHost;
class QWidget;
class TQvChartBox;
class TQVMDIBaseForm;

// Logs "<name> is not built yet".
void LogNotBuiltYet(const std::string& name);

template <class Signature>
class TPendingCall;

// One slot: a call with the name the user knows it by.
template <class R, class... Args>
class TPendingCall<R(Args...)> {
public:
    explicit TPendingCall(std::string name) : name_(std::move(name)) {}

    void Fill(std::function<R(Args...)> call) { call_ = std::move(call); }
    void Clear() { call_ = nullptr; }
    bool Filled() const { return static_cast<bool>(call_); }
    const std::string& Name() const { return name_; }

    // Runs the call; unfilled, logs that it is not built yet and gives R's
    // empty value (nothing, none, false).
    R operator()(Args... args) const {
        if (!call_) {
            LogNotBuiltYet(name_);
            return R();
        }
        return call_(std::forward<Args>(args)...);
    }

private:
    std::string name_;
    std::function<R(Args...)> call_;
};

// Makes a modal dialog with `owner` as its owner; the caller shows and frees it.
using TDialogMaker = TPendingCall<std::unique_ptr<QDialog>(QWidget* owner)>;
// The same for a dialog about a chart pane (its chart, swings or bars).
using TPaneDialogMaker = TPendingCall<std::unique_ptr<QDialog>(QWidget* owner, TQvChartBox& pane)>;
// Makes a modeless window given the shell and its owner, which keeps it.
using TWindowMaker = TPendingCall<QWidget*(IShellHost& host, QWidget* owner)>;
// A window made at start-up for the whole run; none while it does not exist.
using TStartupWindow = TPendingCall<QWidget*()>;
// A command of a chart window, given the window.
using TChartWindowCommand = TPendingCall<void(TQVMDIBaseForm& chart_window)>;

struct TPendingForms {
    // ---- scan windows (live data, alerts and scans): created on first use, kept ----
    TWindowMaker WaveScan{"End of Wave Scan"};                                   // TWaveScanForm
    TWindowMaker RocAndQVOscScan{"Roc And QV Oscillator Scanner"};              // TRocAndQVOscScanForm
    TWindowMaker QVOscillatorWeeklytoDailyScan{"QV Dual Time Frame Momentum Reversal Scan"};  // TQVOscillatorWeeklytoDailyScanForm

    // ---- swing dialogs (swings and pivots), modal ----
    TPaneDialogMaker AnnDates{"Anniversary Statistics Report"};                  // TfrmAnnDates
    TPaneDialogMaker SwingTable{"Swings: Table  Graphs  Statistics"};           // TfrmSwingTable
    TDialogMaker DeleteSwings{"Delete Swing Files"};                            // TDeleteSwingsForm set up for deleting
    TPaneDialogMaker NewSwings{"Manual Swings"};                                // TNewSwingsForm on the pane's manual swings
    TPaneDialogMaker AutoSwingsSetup{"Setup Auto Swings"};                      // TAutoSwingsSetupForm on the pane's ATR swings
    // "Open Swings" for the primary or reference role of a chart's swing
    // files: the chosen SwingsNo, none on Cancel.
    TPendingCall<std::optional<int>(QWidget* owner, int chart_no, bool primary)> OpenSwings{"Open Swings"};  // TfrmOpenSwings
    // The name dialog asking a new histogram's name against the chart's saved
    // ones of that report type (the second with a proposed name, for price
    // histograms): the name typed, none on Cancel.
    TPendingCall<std::optional<std::string>(QWidget* owner, int chart_no, int report_type)> NewHistogramName{
        "New Name Form"};  // TfrmNewName.SetupForHistogram
    TPendingCall<std::optional<std::string>(QWidget* owner, int chart_no, int report_type, const std::string& proposed)>
        NewCppHistogramName{"New Name Form"};  // TfrmNewName.SetupForCppHistogram

    // ---- tool and colour dialogs (drawing tools), modal ----
    TPaneDialogMaker IntervalHighLow{"Interval High Low"};                      // TIntervalHighLowForm
    TDialogMaker KeyShortcuts{"Keyboard Shortcut Keys"};                        // TfrmKeyShortcuts
    TDialogMaker ChartColors{"Chart Colors"};                                   // TChartColorsForm

    // ---- live-data dialogs, modal ----
    TDialogMaker DefaultTemplate{"Default Template"};                           // TDefaultTemplateForm
    TDialogMaker Configuration{"QV Configuration"};                             // TConfigurationForm

    // ---- the chart window's dialogs ----
    TChartWindowCommand EditNotes{"Notes"};                                     // TChartChildWindow.EditNotes
    TChartWindowCommand ShowWhatIfDialog{"Set What-If Bar Prices"};             // TChartChildWindow.ShowWhatIfDialog
    TPaneDialogMaker BrowseBarList{"Bars"};                                     // TBrowseBarListForm

    // ---- windows made at start-up (drawing tools) ----
    TStartupWindow ReportManager{"Report  Manager"};                            // TfrmReportManager; reads [Sets] LastReport on show
    TStartupWindow AddText{"Add Text"};                                         // TfrmAddText
    TStartupWindow CompareTwoSwings{"Compare Two Swings"};                      // TCompareTwoSwingsForm
    TStartupWindow TimeBetweenDates{"Time Between 2 Dates"};                    // TTimeBetweenDatesForm
    TStartupWindow FuturePastDates{"Future and Past Dates"};                    // TfrmFuturePastDates
    TStartupWindow Calendar{"Calendar"};                                        // TCalendarForm
};

// The program-wide registry; subsystems fill it at start-up.
TPendingForms& PendingForms();

// Makes the dialog, shows it modally and frees it, also when it raises.
// True when it was closed with OK; false when the maker is not filled.
template <class... Args>
bool RunPendingDialog(const TPendingCall<std::unique_ptr<QDialog>(QWidget*, Args...)>& maker, QWidget* owner,
                      std::type_identity_t<Args>... args) {
    std::unique_ptr<QDialog> dialog = maker(owner, std::forward<Args>(args)...);
    return dialog && dialog->exec() == QDialog::Accepted;
}

// Shows the window kept in `kept`, making it on first use; later calls show
// the same window with what it held. Returns it, or none when it could not
// be made. The owner frees it. Both open their window as a tool window
// (ShowToolWindow): beside the main window, closed by Escape.
QWidget* ShowKeptWindow(QPointer<QWidget>& kept, const TWindowMaker& maker, IShellHost& host, QWidget* owner);

// Shows and raises a window made at start-up; false when it does not exist.
bool ShowStartupWindow(const TStartupWindow& window);
