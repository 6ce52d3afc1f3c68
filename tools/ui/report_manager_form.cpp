// report_manager_form.cpp — "Report  Manager" and the report windows' start-up.
#include "tools/ui/report_manager_form.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/histogram_tables.h"
#include "core/prompt.h"
#include "core/ui/tool_window_places.h"
#include "core/ui/grid_columns.h"
#include "shell/base/command_entries.h"
#include "shell/base/program_host.h"
#include "shell/base/shell_host.h"
#include "shell/base/startup_forms.h"
#include "tools/report_engine.h"
#include "tools/report_sets.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/report_histogram_panes.h"
#include "tools/ui/run_report_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// The characters a histogram's name holds (its name dialog takes no more).
constexpr std::size_t kHistogramNameLength = 24;

// A QPointer turns null when the dialog is destroyed, with its owner for example, so the closures
// below that ask ReportManagerWindow() can test for that instead of holding a dangling pointer.
QPointer<TfrmReportManager> g_manager;
// Not owned: whoever installs the panes must keep them alive, or set this back to null before they
// go.
IHistogramPanes* g_panes = nullptr;

// The report windows' view of the main window.
class TStartupReportHost final : public IReportHost {
public:
    explicit TStartupReportHost(IStartupHost& host) : host_(host) {}
    TChartChildWindow* ActiveChartWindow() override {
        IShellHost* shell = ProgramHost();
        // Looked up anew on each call, so the answer follows the active window. The cast gives
        // null when the active child is not a chart window.
        return shell ? dynamic_cast<TChartChildWindow*>(shell->GetActiveChild()) : nullptr;
    }
    void SwitchToCalendarDays() override { host_.SwitchToCalendarDays(); }
    QWidget* MainWindow() override { return host_.MainWindow(); }

private:
    IStartupHost& host_;
};
// The manager keeps a reference to this object, so it lives at file scope and must outlast the
// windows made with it.
std::unique_ptr<TStartupReportHost> g_report_host;

}  // namespace

// A static inside the function is built on the first call, so another file can fill the call
// during its own start-up without depending on the order in which files are initialized.
// LoadCppHistogram works the same way.
TPendingCall<void()>& CustomPriceProjectionWindow() {
    static TPendingCall<void()> call("Custom Price Projection");
    return call;
}

TPendingCall<void(int)>& LoadCppHistogram() {
    static TPendingCall<void(int)> call("Custom price projection grid");
    return call;
}

IHistogramPanes* HistogramPanes() { return g_panes; }
void SetHistogramPanes(IHistogramPanes* panes) { g_panes = panes; }

// Looks through the time-study panes first, then through the price-study columns at any depth
// below the window. A column without an analysis is passed over. DeleteClick relies on this to
// refuse a histogram that is on screen.
bool IsHistogramShown(TChartChildWindow& window, int number) {
    if (window.TimeStudies().HasHistogramNumber(number)) return true;
    for (TQvPriceStudyBox* column : window.findChildren<TQvPriceStudyBox*>())
        if (column->Analysis() && column->Analysis()->HistogramNumber() == number) return true;
    return false;
}

TfrmReportManager* ReportManagerWindow() { return g_manager.data(); }

// Only builds the controls and connects them. The type, the list and its width are filled in by
// showEvent at each opening, so nothing here reads the histogram store.
TfrmReportManager::TfrmReportManager(IReportHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("frmReportManager");
    setWindowTitle("Report  Manager");
    setWindowModality(Qt::ApplicationModal);
    auto* v = new QVBoxLayout(this);
    auto* choose = new QGroupBox("Choose report type:");
    auto* cv = new QVBoxLayout(choose);
    // The position in this array is the report type number that TypeChosen receives and showEvent
    // uses as an index, so the order must follow the type codes.
    const char* captions[4] = {" &Dynamic Time Projection", " Fib Time &Blitz", " Custom &Time Projection",
                               " &Custom &Price Projection"};
    for (int t = 0; t < 4; ++t) {
        types_[static_cast<size_t>(t)] = new QRadioButton(captions[t]);
        cv->addWidget(types_[static_cast<size_t>(t)]);
        // The signal clicked comes from the user's action and not from setChecked, so showEvent
        // can check a button without running TypeChosen and filtering twice.
        connect(types_[static_cast<size_t>(t)], &QRadioButton::clicked, this, [this, t] { TypeChosen(t); });
    }
    new_ = new QPushButton("Make a &New Report");
    cv->addWidget(new_);
    v->addWidget(choose);

    auto* saved = new QGroupBox("Saved Histograms:");
    auto* sv = new QVBoxLayout(saved);
    list_ = new QTableWidget(0, 4);
    list_->setHorizontalHeaderLabels({"HistogramNumber", "Name", "ChartNo", "ReportType"});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setStretchLastSection(true);
    none_ = new QLabel("There are currently no histograms for this chart.");
    none_->setAlignment(Qt::AlignCenter);
    none_->setWordWrap(true);
    // The list and the text take turns in one place of one size: the dialog
    // keeps its size whether the chart has histograms or not.
    saved_place_ = new QStackedWidget;
    saved_place_->addWidget(list_);
    saved_place_->addWidget(none_);
    sv->addWidget(saved_place_);
    auto* lb = new QHBoxLayout;
    load_ = new QPushButton("Load");
    delete_ = new QPushButton("Delete");
    lb->addWidget(load_);
    lb->addWidget(delete_);
    sv->addLayout(lb);
    v->addWidget(saved);

    auto* bottom = new QHBoxLayout;
    close_ = new QPushButton("Close");
    auto* help = new QPushButton("Help");
    bottom->addStretch(1);
    bottom->addWidget(close_);
    bottom->addWidget(help);
    v->addLayout(bottom);

    connect(new_, &QPushButton::clicked, this, &TfrmReportManager::NewReportClick);
    connect(load_, &QPushButton::clicked, this, &TfrmReportManager::LoadClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmReportManager::DeleteClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives 0 when there is no active chart window or it has no chart; FilterSavedHistograms passes
// that on as the chart number to list.
int TfrmReportManager::ChartNo() const {
    TChartChildWindow* w = host_.ActiveChartWindow();
    return w && w->GetChart() ? w->GetChart()->ChartNumber() : 0;
}

void TfrmReportManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    // The clamp keeps a stored value usable as an index into the four buttons: 7 becomes 3 and -1
    // becomes 0.
    type_ = std::clamp<int>(GetLastReportType(), 0, 3);
    if (TfrmRunReport* r = RunReportWindow()) r->SetReportType(type_);
    types_[static_cast<size_t>(type_)]->setChecked(true);
    // Must come before the filtering, which uses the measured width and replaces the measuring row
    // with the real ones.
    WidenForTheWidestRow();
    FilterSavedHistograms();
}

// Sets the row count first, because a table takes items only for rows it has. The table owns the
// items and deletes those it replaces or drops. The rows must stand in the order of shown_, since
// Selected() turns a row index straight into an index there.
void TfrmReportManager::FillList(const std::vector<TSavedHistogram>& rows) {
    list_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TSavedHistogram& h = rows[static_cast<size_t>(r)];
        const QString cells[4] = {QString::number(h.Number), QString::fromStdString(h.Name),
                                  QString::number(h.ChartNo), QString::number(h.ReportType)};
        for (int c = 0; c < 4; ++c) list_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    ShowAllColumns(list_);
}

void TfrmReportManager::WidenForTheWidestRow() {
    // The widest row the list can show: the largest numbers, the last type
    // and a name of as many of the widest letter as a histogram's name holds.
    // Held as the list's least width, the dialog keeps one width whatever the
    // chart, its histograms, the type chosen or a histogram saved since.
    TSavedHistogram widest;
    // The largest 32-bit number, 2147483647, has ten digits.
    widest.Number = widest.ChartNo = std::numeric_limits<int32_t>::max();
    widest.Name.assign(kHistogramNameLength, 'W');
    widest.ReportType = kCustomPriceReport;
    // This row goes only into the table, not into shown_, so Selected() cannot return it.
    FillList({widest});
    widest_list_ = list_->minimumWidth();
}

// Reads the histograms of the active chart and the chosen type, then brings list, text and buttons
// into line. Clearing shown_ first means a failed read ends, after its message, as an empty list
// with Load and Delete disabled, not as the rows of the former type. Refilling shown_ invalidates
// any pointer that Selected() gave out earlier.
void TfrmReportManager::FilterSavedHistograms() {
    shown_.clear();
    try {
        shown_ = ListHistograms(GetDbFolder(), ChartNo(), type_);
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
    }
    FillList(shown_);
    // Taking the larger of the two keeps the measured width when the real rows need less.
    list_->setMinimumWidth(std::max(list_->minimumWidth(), widest_list_));
    const bool any = !shown_.empty();
    // Makes the first row current as well as selected; Selected() reads the current row, so both
    // buttons have a target at once.
    if (any) list_->selectRow(0);
    saved_place_->setCurrentWidget(any ? static_cast<QWidget*>(list_) : none_);
    load_->setEnabled(any);
    delete_->setEnabled(any);
}

// The choice is held in type_ and reaches the stored setting only when done() runs.
void TfrmReportManager::TypeChosen(int type) {
    type_ = type;
    if (TfrmRunReport* r = RunReportWindow()) r->SetReportType(type);
    FilterSavedHistograms();
}

// Acts only when the active chart has the interval code 'D' and is not yet in calendar days.
// Without a window, chart box or chart it returns silently, so callers must still check for a
// window themselves.
void TfrmReportManager::EnsureCalendarDayMode() {
    TChartChildWindow* w = host_.ActiveChartWindow();
    TQvChartBox* box = w ? w->ChartBox() : nullptr;
    if (!box || !box->GetChart() || box->GetChart()->GetIntervalCode() != 'D') return;
    if (box->GetState().IsCalendarDays()) return;
    CurrentPrompt().ShowMessage("Switching to Calendar Day mode.", "");
    host_.SwitchToCalendarDays();
}

void TfrmReportManager::NewReportClick() {
    if (type_ == kReportCPP) {
        // The dialog is application modal and would block input to the window opened next, so it
        // closes first. accept() also runs done(), which stores the type.
        accept();
        CustomPriceProjectionWindow()();
        return;
    }
    EnsureCalendarDayMode();
    accept();
    if (TfrmRunReport* r = RunReportWindow()) {
        r->SetReportType(type_);
        // The pane is handed over at each new report, null included, so the report window does not
        // go on using the pane of an earlier one.
        r->SetPane(pane_.data());
        ShowToolWindow(r);
    }
}

// The pointer leads into shown_ and holds only until the next FilterSavedHistograms. Gives null
// when no row is current.
const TSavedHistogram* TfrmReportManager::Selected() const {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
    return &shown_[static_cast<size_t>(row)];
}

void TfrmReportManager::LoadClick() {
    const TSavedHistogram* h = Selected();
    if (!h) return;
    // Copied because the pointer leads into shown_, while the steps below close the dialog and may
    // show messages before they use the number and name.
    const TSavedHistogram chosen = *h;
    accept();
    // The list was read when the dialog showed; the histogram may have gone since.
    bool exists = false;
    try {
        // The histogram counts as present only if the record found carries the number asked for.
        exists = FindHistogram(GetDbFolder(), chosen.Number).Number == chosen.Number;
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
        return;
    }
    if (!exists) {
        CurrentPrompt().ShowMessage("The histogram " + chosen.Name + " no longer exists.", "");
        return;
    }
    // Goes by the type stored with the histogram, not by the chosen button. This kind needs
    // neither the calendar day mode nor a time-study pane, so it leaves before both.
    if (chosen.ReportType == kReportCPP) {
        LoadCppHistogram()(chosen.Number);
        return;
    }
    EnsureCalendarDayMode();
    TChartChildWindow* w = host_.ActiveChartWindow();
    if (!w) return;
    // The result can be ignored, because the panes have already told the user when no pane could
    // be made.
    if (IHistogramPanes* panes = HistogramPanes()) panes->ShowStoredHistogram(*w, pane_.data(), chosen.Number);
    else LogNotBuiltYet("Histogram analysis");
}

void TfrmReportManager::DeleteClick() {
    const TSavedHistogram* h = Selected();
    if (!h) return;
    // Copied because the refresh at the end refills shown_, where the pointer leads.
    const TSavedHistogram chosen = *h;
    // Any answer other than Yes leaves the histogram alone.
    if (CurrentPrompt().AskButtons("Are you sure you want to delete " + chosen.Name + "?", kBtnYes | kBtnNo) != kMrYes)
        return;
    if (TChartChildWindow* w = host_.ActiveChartWindow(); w && IsHistogramShown(*w, chosen.Number)) {
        CurrentPrompt().ShowMessage("This histogram is currently in use. Close the histogram window first.", "");
        return;
    }
    DeleteHistogram(GetDbFolder(), chosen.Number);
    // Reads the list again so the deleted row disappears; if it was the last one, the text takes
    // the list's place and both buttons are disabled.
    FilterSavedHistograms();
}

void TfrmReportManager::SetPane(TQvTimeStudyBox* pane) { pane_ = pane; }

TQvTimeStudyBox* TfrmReportManager::Pane() const { return pane_.data(); }

// QDialog's accept() and reject() both end here, so the type is remembered whether the dialog was
// used or just closed.
void TfrmReportManager::done(int result) {
    SaveLastReportType(type_);
    QDialog::done(result);
}

// Makes both windows as children of the owner, which deletes them, and then fills the hooks
// through which menus and chart windows reach them. The closures look the windows up when they are
// called instead of capturing them, so a call after a window is gone finds null and does nothing.
void CreateReportWindows(IReportHost& host, QWidget* owner) {
    auto* manager = new TfrmReportManager(host, owner);
    g_manager = manager;
    new TfrmRunReport(host, owner);
    PendingForms().ReportManager.Fill([] () -> QWidget* {
        TfrmReportManager* m = ReportManagerWindow();
        // Clears the pane left from an earlier opening through a time-study pane; otherwise a
        // report started from the menu would go into that old pane.
        if (m) m->SetPane(nullptr);
        return m;
    });
    // A time-study pane's "Time Reports...": a report made or loaded there goes into that pane.
    ChartWindowServices().ReportManager.Fill([](QWidget* owner, int pane) {
        TfrmReportManager* m = ReportManagerWindow();
        if (!m) return;
        auto* window = dynamic_cast<TChartChildWindow*>(owner);
        // An owner that is not a chart window gives no pane, so the report then gets a new one.
        m->SetPane(window ? window->TimeStudies().PaneAt(pane) : nullptr);
        ShowToolWindow(m);
    });
    // "Remove This Window" on the pane of the report's histogram.
    ChartWindowServices().HistogramGoes = [](int number) {
        if (TfrmRunReport* r = RunReportWindow(); r && r->isVisible()) r->HistogramGoes(number);
    };
    // A chart window closing, alone or with its workspace or the program:
    // its report is asked as the report's own Close asks (an unsaved
    // histogram: save it?), then its custom price projection as the Fib
    // price window's Close asks; a report that stays keeps the chart. Both
    // close, as answered, only once the way out has asked everything.
    ChartWindowServices().AskReportsOf = [](TChartChildWindow& window, TLeaveSteps& steps) {
        // Concerns only a visible report that belongs to the closing window. A refusal in
        // AskToClose gives false at once, so the Fib price window is not even asked.
        if (TfrmRunReport* r = RunReportWindow(); r && r->isVisible() && r->ChartWindow() == &window) {
            if (!r->AskToClose()) return false;
            // The step runs later, when the report window may already be gone, so it holds a
            // QPointer and tests it first.
            steps.Add([r = QPointer<TfrmRunReport>(r)] {
                if (r) r->CloseAnswered();
            });
        }
        return AskFibPriceWindowOf(window, steps);
    };
}

// Registers a maker and the menu commands but creates no window itself. The maker runs once a
// start-up host exists, and it sets g_report_host before CreateReportWindows because the windows
// are built on a reference to it.
void InstallReportWindows() {
    AddStartupFormMaker([](IStartupHost& host) {
        g_report_host = std::make_unique<TStartupReportHost>(host);
        CreateReportWindows(*g_report_host, host.MainWindow());
    });
    // The report commands of the main window's Reports menu.
    const std::pair<const char*, int> commands[] = {
        {"DTPAction", kReportDTP}, {"FTBAction", kReportFTB}, {"CTPAction", kReportCTP}};
    for (const auto& [name, type] : commands) {
        // The copy is spelled type = type because a structured binding cannot be captured by its
        // plain name before C++20.
        InstallCommandEntry(name, [type = type](IShellHost&) {
            // Must come before the dialog is shown: showEvent reads the last type back, and that
            // is how the command's type reaches the dialog. For "FTBAction" it opens with
            // kReportFTB chosen.
            SaveLastReportType(type);
            ShowStartupWindow(PendingForms().ReportManager);
        });
    }
}
