// run_report_form.cpp — the time projection report window.
#include "tools/ui/run_report_form.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "chart/ui/time_study_pane.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "core/ui/grid_columns.h"
#include "shell/base/swings_status.h"
#include "tools/primary_pivots.h"
#include "tools/report_print_layout.h"
#include "tools/ui/ctp_build_form.h"
#include "tools/ui/edit_sets_form.h"
#include "tools/ui/report_histogram_panes.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/small_prompts.h"
#include "tools/ui/string_table_model.h"
#include "tools/ui/table_printer.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace {

// The one report window of the run. The constructor sets it as its last step and the destructor
// clears it, so RunReportWindow() gives null before the first and after the last.
TfrmRunReport* g_window = nullptr;

// Edit button captions, in kind order.
constexpr const char* kEditCaptions[kSetKindCount] = {
    "TCR - Time Cycle Ratio Sets",     "CD - Calendar Day Count Sets",   "TD - Trading Day Count Sets",
    "BLR - Fib Time Blitz Ratio Sets", "BLC - Fib Time Blitz CD Sets",    "BLT - Fib Time Blitz TD Sets",
    "CT2 - Custom Time2 Ratio Sets",   "CT3 - Custom Time3 Ratio Sets",   "CTC - Custom Time CD Sets",
    "CTT - Custom Time TD Sets"};
// The order the setup page lists them in.
constexpr TSetKind kSetOrder[kSetKindCount] = {TSetKind::kTCR, TSetKind::kTD,  TSetKind::kCD,  TSetKind::kBLR,
                                               TSetKind::kBLC, TSetKind::kBLT, TSetKind::kCT2, TSetKind::kCT3,
                                               TSetKind::kCTC, TSetKind::kCTT};

// Which report types a kind serves, and whether it needs a daily chart.
bool KindEnabled(TSetKind kind, int type, bool daily) {
    // Kinds counted in calendar days (CD, BLC, CTC) also need a daily chart; the others depend on
    // the report type alone. For example, an FTB report on a chart that is not daily turns on BLR
    // and BLT and leaves BLC off.
    switch (kind) {
    case TSetKind::kTCR:
    case TSetKind::kTD: return type == kReportDTP || type == kReportCTP;
    case TSetKind::kCD: return (type == kReportDTP || type == kReportCTP) && daily;
    case TSetKind::kBLR:
    case TSetKind::kBLT: return type == kReportFTB;
    case TSetKind::kBLC: return type == kReportFTB && daily;
    case TSetKind::kCTC: return type == kReportCTP && daily;
    // CT2, CT3 and CTT arrive here. A kind added to the enum without its own case would silently
    // count as a CTP kind too.
    default: return type == kReportCTP;
    }
}

// The sets as the program reads them: the sets folder and QV.INI [Sets].
class TFolderSets : public IReportSets {
public:
    std::string LastSetFile(TSetKind kind) override { return GetLastSetFile(kind); }
    const TStringTable& Load(const std::string& path) override {
        // The table is kept in the member because the caller gets a reference. The next Load
        // overwrites it, so one table must be used up before another is loaded.
        table_ = LoadSetTable(path);
        return table_;
    }
    bool Ct2UseInternal() override { return ReadCT2UseInternal(); }

private:
    TStringTable table_;
};

// The busy cursor and the progress window of a build that runs past half a
// second, stepped once per set file read.
class TBuildProgress {
public:
    TBuildProgress(QWidget* owner, int files) : owner_(owner), files_(files) { timer_.start(); }
    // Restores the cursor only if Step set it, since override cursors stack and a restore too many
    // would take away someone else's. As a destructor it also runs when a build throws.
    ~TBuildProgress() {
        if (busy_) QApplication::restoreOverrideCursor();
    }
    void Step() {
        ++read_;
        // The time is looked at only here, so a build that reads no further file after the half
        // second shows no window.
        if (!form_ && timer_.elapsed() > 500) {
            busy_ = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            form_ = std::make_unique<TprogressForm>(owner_);
            form_->SetMax(files_);
            // Catches up on the files read before the window existed. With read_ at 5 the loop
            // makes four steps, and the StepIt below makes the fifth.
            for (int i = 1; i < read_; ++i) form_->StepIt();
            form_->show();
        }
        if (form_) {
            form_->StepIt();
            // Lets the progress window paint during the build. User input stays queued, as a click
            // handled here could start a second build inside the running one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

private:
    QWidget* owner_;
    int files_;
    int read_ = 0;
    bool busy_ = false;
    QElapsedTimer timer_;
    std::unique_ptr<TprogressForm> form_;
};

Qt::Alignment ReportTableAlignment(int col) {
    return ReportTableColumnCentred(col) ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignRight | Qt::AlignVCenter);
}

// A grid as the summary page prints it: its cells, the first row scrolled
// into view (model row r is table row r + 1) and its on-screen widths.
TPrintGrid PrintGridOf(const TStringTable& table, const QTableView& view) {
    TPrintGrid grid;
    for (int r = 0; r < table.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table.ColCount(); ++c) row.push_back(table.Cell(c, r));
        grid.Rows.push_back(std::move(row));
    }
    // rowAt gives -1 when no row is at the top, which becomes model row 0 and so table row 1, the
    // first below the titles. With model row 4 at the top of the view, TopRow is 5.
    grid.TopRow = std::max(view.rowAt(0), 0) + 1;
    // A hidden column keeps its place with width 0, so the widths stay in step with the cells of
    // each row.
    for (int c = 0; c < table.ColCount(); ++c) grid.ColumnWidths.push_back(view.isColumnHidden(c) ? 0 : view.columnWidth(c));
    grid.Width = std::max(view.width(), 1);
    return grid;
}

// The hour-glass while the long table prints, back on every exit.
class TPrintBusyCursor {
public:
    TPrintBusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Gives the cursor a chance to appear before printing blocks the event loop; user input
        // waits until later.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~TPrintBusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time when it is destroyed, so copying is ruled out.
    TPrintBusyCursor(const TPrintBusyCursor&) = delete;
    TPrintBusyCursor& operator=(const TPrintBusyCursor&) = delete;
};

const QColor kPaleYellow(0xFF, 0xFF, 0xE8);  // $E8FFFF
const QColor kNavy(0x00, 0x00, 0x80);

}  // namespace

TPendingCall<void()>& CustomTimeBuilderWindow() {
    // Made on the first call and shared by all callers through the reference, so whoever fills it
    // and whoever calls it meet at the same object whatever the start-up order.
    static TPendingCall<void()> call("Cust Time Proj.");
    return call;
}

TfrmRunReport* RunReportWindow() { return g_window; }

// Passes the analysis on to the window if there is one; without a report window there is nothing
// to forget.
void ForgetReportHistogram(const IReportHistogramAnalysis* analysis) {
    if (g_window) g_window->ForgetHistogram(analysis);
}

// Builds the whole window once; showEvent resets it for each new report. Both tables start with
// one row, the titles, and the two pages must be built before anything calls UpdateProjectionRange
// or BuildReport, which write to widgets of both.
TfrmRunReport::TfrmRunReport(IReportHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), table_(1, 12, 0), hist_(1, 4, 0) {
    setObjectName("frmRunReport");
    // ChartGone runs when the chart held by the lock goes. The lock is taken in showEvent and
    // released in closeEvent, so it covers the time the report is open.
    lock_.EndWithChart([this] { ChartGone(); });
    setWindowTitle(QString::fromStdString(ReportTypeName(type_)));
    for (int c = 0; c < 12; ++c) table_.SetCell(c, 0, kReportTitles[static_cast<size_t>(c)]);
    // Row 0 holds the titles, which the fill methods keep by cutting the tables back to one row.
    // The fourth column, the bar number, gets no title because the view hides it.
    for (int c = 0; c < 3; ++c) hist_.SetCell(c, 0, c == 0 ? "Day" : c == 1 ? "Target Date" : "Score");

    auto* outer = new QVBoxLayout(this);
    // One widget holds everything below the caption bar, so that rolling up can hide it all in one
    // call.
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(body_);
    auto* setup = new QWidget;
    auto* results = new QWidget;
    BuildSetupPage(setup);
    BuildTablePage(results);
    pages_->addTab(setup, "&Setup");
    pages_->addTab(results, "&Table and Histogram");
    layout->addWidget(pages_, 1);

    auto* buttons = new QHBoxLayout;
    print_summary_ = new QPushButton("Print one page summary");
    print_long_ = new QPushButton("Print a long table");
    save_ = new QPushButton("Save histogram");
    save_show_ = new QPushButton("Save histogram and show below chart");
    close_ = new QPushButton("Close");
    auto* help = new QPushButton("Help");
    for (QPushButton* b : {print_summary_, print_long_, save_, save_show_, close_, help}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(print_summary_, &QPushButton::clicked, this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        if (ChoosePrinter(printer, this)) PrintSummary(printer);
    });
    connect(print_long_, &QPushButton::clicked, this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        if (ChoosePrinter(printer, this)) PrintLongTable(printer);
    });
    connect(save_, &QPushButton::clicked, this, &TfrmRunReport::SaveClick);
    connect(save_show_, &QPushButton::clicked, this, &TfrmRunReport::SaveAndShowClick);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // Connected only after the tabs and buttons exist. Adding the first tab already emits
    // currentChanged, and PageChanged would then reach for buttons that have not been made.
    connect(pages_, &QTabWidget::currentChanged, this, &TfrmRunReport::PageChanged);
    ShowResultControls(false);
    resize(900, 720);
    // The caption bar of the tool windows, without its close button (the
    // report closes through "Close", which asks about an unsaved histogram).
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->setObjectName("RunReportRollBar");
    roll_bar_->SetShowClose(false);
    roll_bar_->SetCaption(windowTitle());
    // Runs after a click on the bar's roll-up button. The bar calls it from its mouse handler and
    // not from ToggleRollUp, so a roll-up made by code has to set the body's visibility itself, as
    // SetRolledUp does.
    roll_bar_->OnAfterRollup = [this](TRollBar*) {
        body_->setVisible(!roll_bar_->IsRolledUp());
        if (QWidget* main = host_.MainWindow()) main->activateWindow();
    };
    g_window = this;
}

TfrmRunReport::~TfrmRunReport() {
    // The marker listener captures this window, so it must be gone before the window is, or the
    // next marker move would call into freed memory.
    RemoveListener();
    // Clears the pointer only if it still means this window, so that destroying an older window
    // does not hide a newer one.
    if (g_window == this) g_window = nullptr;
}

void TfrmRunReport::SetRolledUp(bool up) {
    // The bar can only toggle, so asking for the state it already has must stop here or it would
    // flip the window the other way. The body is set by hand afterwards because OnAfterRollup does
    // not run on this path; the main window is not activated either.
    if (up == roll_bar_->IsRolledUp()) return;
    roll_bar_->ToggleRollUp();
    body_->setVisible(!roll_bar_->IsRolledUp());
}

bool TfrmRunReport::IsRolledUp() const { return roll_bar_->IsRolledUp(); }

void TfrmRunReport::BuildSetupPage(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    swing_file_ = new QLabel;
    swing_file_->setObjectName("SwingFileLabel");
    marker_date_ = new QLabel;
    auto* top = new QHBoxLayout;
    top->addWidget(swing_file_);
    top->addWidget(new QLabel("Project from pivot:"));
    top->addWidget(marker_date_, 1);
    v->addLayout(top);

    auto* step1 = new QGroupBox("Step 1:  Set projection range, begin and end dates");
    auto* g1 = new QGridLayout(step1);
    start_ = new TIntSpinBox;
    start_->setRange(0, 999);
    start_->setObjectName("StartBox");
    length_ = new TIntSpinBox;
    length_->setRange(0, 999);
    // Set before valueChanged is connected below. Otherwise UpdateProjectionRange would run while
    // the labels it writes, among them project_from_ on the other page, do not exist yet.
    length_->setValue(66);
    length_->setObjectName("LengthBox");
    begin_label_ = new QLabel;
    end_label_ = new QLabel;
    // The labels name their boxes, as a refused number is reported by them.
    auto* start_label = new QLabel("Start  projection");
    start_label->setBuddy(start_);
    auto* length_label = new QLabel("Length of projection range in bars:");
    length_label->setBuddy(length_);
    g1->addWidget(start_label, 0, 0);
    g1->addWidget(start_, 0, 1);
    g1->addWidget(new QLabel("bars past the marker"), 0, 2);
    g1->addWidget(length_label, 1, 0);
    g1->addWidget(length_, 1, 1);
    g1->addWidget(new QLabel("Begin date:"), 2, 0);
    g1->addWidget(begin_label_, 2, 1, 1, 2);
    g1->addWidget(new QLabel("End date:"), 3, 0);
    g1->addWidget(end_label_, 3, 1, 1, 2);
    v->addWidget(step1);
    // A text that is no number of its box is refused when the user leaves the
    // box, presses Enter or closes the window, and the box keeps it and the
    // keyboard. The dates still follow every number as it is typed.
    for (QSpinBox* box : {start_, length_}) {
        TakeNumberWhenGiven(box);
        box->setKeyboardTracking(true);
    }
    connect(start_, &QSpinBox::valueChanged, this, [this] { UpdateProjectionRange(); });
    connect(length_, &QSpinBox::valueChanged, this, [this] { UpdateProjectionRange(); });

    auto* step2 = new QGroupBox("Step 2: Select sets for reports");
    auto* g2 = new QGridLayout(step2);
    int row = 0;
    for (TSetKind kind : kSetOrder) {
        // The controls are stored by kind number while the rows follow kSetOrder. Code that walks
        // the page from top to bottom, as PrintSummary does, must go through kSetOrder to find
        // them.
        TSetControl& c = sets_[static_cast<int>(kind)];
        c.combo = new QComboBox;
        c.edit = new QPushButton(kEditCaptions[static_cast<int>(kind)]);
        g2->addWidget(c.combo, row, 0);
        g2->addWidget(c.edit, row, 1);
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // FillSetCombos can select the stored file without writing it back to the settings.
        connect(c.combo, &QComboBox::activated, this, [this, kind] { SetChosen(kind); });
        connect(c.edit, &QPushButton::clicked, this, [this, kind] { EditSet(kind); });
        ++row;
    }
    group_ = new QComboBox;
    for (const char* g : kSetGroups) group_->addItem(g);
    default_sets_ = new QPushButton("Use QV default sets");
    g2->addWidget(new QLabel("Select Set Group"), row, 0);
    g2->addWidget(group_, row + 1, 0);
    g2->addWidget(default_sets_, row + 1, 1);
    // Here too activated matters: showEvent sets the group back to the first entry, and that must
    // not overwrite the user's chosen sets.
    connect(group_, &QComboBox::activated, this, [this] { ApplyGroup(group_->currentText().toStdString()); });
    connect(default_sets_, &QPushButton::clicked, this, [this] { ApplyGroup("Default"); });
    v->addWidget(step2);

    step3_ = new QGroupBox("Step 3:  Build a CTP Report");
    auto* g3 = new QHBoxLayout(step3_);
    auto* build = new QPushButton("Click to build a Custom Time Report...");
    g3->addWidget(build);
    // The first pair of parentheses fetches the shared call and the second makes it, so whatever
    // fills the slot later is used without reconnecting the button.
    connect(build, &QPushButton::clicked, this, [] { CustomTimeBuilderWindow()(); });
    v->addWidget(step3_);
    v->addStretch(1);
}

void TfrmRunReport::BuildTablePage(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    chart_name_ = new QLabel;
    table_swing_file_ = new QLabel;
    table_swing_file_->setObjectName("TableSwingFileLabel");
    project_from_ = new QLabel;
    range_label_ = new QLabel;
    auto* info = new QGridLayout;
    info->addWidget(chart_name_, 0, 0);
    info->addWidget(table_swing_file_, 0, 1);
    info->addWidget(new QLabel("Project from:"), 1, 0);
    info->addWidget(project_from_, 1, 1);
    info->addWidget(new QLabel("Range:"), 2, 0);
    info->addWidget(range_label_, 2, 1);
    threshold_ = new TIntSpinBox;
    threshold_->setRange(0, 999);
    threshold_->setObjectName("ThresholdBox");
    auto* ok = new QPushButton("OK");
    ok->setObjectName("ThresholdOk");
    auto* threshold_label = new QLabel("Show scores above:");
    threshold_label->setBuddy(threshold_);
    info->addWidget(threshold_label, 0, 2);
    info->addWidget(threshold_, 0, 3);
    info->addWidget(ok, 0, 4);
    v->addLayout(info);
    // A new threshold takes effect on OK, on the next visit to the page or with any other rebuild;
    // changing the number alone leaves the table as it is.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (pages_->currentIndex() == 1 && CheckNumberFields(this)) BuildReport();
    });

    table_model_ = new TStringTableModel(table_, this);
    table_view_ = new QTableView;
    table_view_->setModel(table_model_);
    table_view_->verticalHeader()->hide();
    table_view_->setWordWrap(false);
    // Covers columns 0 to 10. Column 11 is the bar index, which is hidden below.
    for (int c = 0; c < 11; ++c) table_model_->SetColumnAlignment(c, ReportTableAlignment(c));
    table_model_->SetCellColors([this](int col, int row) -> std::optional<TCellColors> {
        // The score stands in column 1. A score of 30 colours the whole row, while one of 29
        // colours just the first two columns and leaves the rest to the default.
        const int score = std::atoi(table_.Cell(1, row).c_str());
        if (score > 29 || col <= 1) return TCellColors{kNavy, kPaleYellow};
        return std::nullopt;
    });
    const int widths[12] = {0, 59, 64, 50, 82, 28, 82, 28, 82, 28, 32, 0};
    // Each column gets its listed width and one pixel more, so 59 becomes 60. The first entry is
    // not used here, as column 0 gets its own width below, and the last belongs to the hidden
    // column.
    for (int c = 1; c < 12; ++c) table_view_->setColumnWidth(c, widths[c] + 1);
    table_view_->setColumnHidden(11, true);
    table_view_->horizontalHeader()->setStretchLastSection(false);
    table_view_->setColumnWidth(0, 110);
    connect(table_view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRunReport::SortTable);

    hist_model_ = new TStringTableModel(hist_, this);
    hist_view_ = new QTableView;
    hist_view_->setModel(hist_model_);
    hist_view_->verticalHeader()->hide();
    hist_model_->SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    hist_model_->SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    hist_model_->SetColumnAlignment(2, Qt::AlignCenter);
    hist_model_->SetCellColors([](int, int) -> std::optional<TCellColors> { return TCellColors{kNavy, kPaleYellow}; });
    hist_view_->setColumnWidth(0, 40);
    hist_view_->setColumnWidth(1, 110);
    hist_view_->setColumnWidth(2, 45);
    hist_view_->setColumnHidden(3, true);
    hist_view_->setMaximumWidth(220);
    connect(hist_view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRunReport::SortHistogram);

    auto* grids = new QHBoxLayout;
    grids->addWidget(table_view_, 1);
    grids->addWidget(hist_view_);
    v->addLayout(grids, 3);

    score_chart_ = new QChart;
    score_chart_->legend()->hide();
    // One bar per histogram date at its place on a date axis: a candle from
    // 0 to the score, red for the top scores and black for the others.
    auto* x_axis = new QDateTimeAxis;
    auto* y_axis = new QValueAxis;
    // The scores are short numbers: the axis makes room for them whole.
    y_axis->setTruncateLabels(false);
    y_axis->setTitleText("Score");
    y_axis->setLabelFormat("%d");
    score_chart_->addAxis(x_axis, Qt::AlignBottom);
    score_chart_->addAxis(y_axis, Qt::AlignLeft);
    // The loop runs over the addresses of the two members, so that both series are made and set up
    // by the same lines. Rising and falling colours are equal, since the colour tells top scores
    // from others and not a direction.
    for (QCandlestickSeries** series : {&black_, &red_}) {
        const QColor color = series == &red_ ? QColor(Qt::red) : QColor(Qt::black);
        *series = new QCandlestickSeries;
        (*series)->setIncreasingColor(color);
        (*series)->setDecreasingColor(color);
        (*series)->setPen(QPen(color));
        (*series)->setBodyOutlineVisible(false);
        (*series)->setCapsVisible(false);
        (*series)->setBodyWidth(1.0);
        score_chart_->addSeries(*series);
        (*series)->attachAxis(x_axis);
        (*series)->attachAxis(y_axis);
        connect(*series, &QCandlestickSeries::clicked, this, [this](QCandlestickSet* set) {
            // A candle not found in the map gives -1, which ScoreBarClicked turns away.
            if (set) ScoreBarClicked(bar_index_.value(set, -1));
        });
    }
    // Fewer date labels on a narrower chart, so they never run into each other.
    connect(score_chart_, &QChart::plotAreaChanged, this, [this] { FitDateLabels(); });
    chart_view_ = new QChartView(score_chart_);
    chart_view_->setMinimumHeight(150);
    v->addWidget(chart_view_, 2);
}

// Asks the host afresh on each call, so the answer follows the active window. It is null without a
// chart window, and a box may still have no chart, so callers test both.
TQvChartBox* TfrmRunReport::ActiveBox() const {
    TChartChildWindow* w = host_.ActiveChartWindow();
    return w ? w->ChartBox() : nullptr;
}

TReportDateFormats TfrmRunReport::Formats() const {
    // The report writes years with four digits whatever the user's format.
    return {FourDigitYearFormat(CurrentDateLocale().ShortDateFormat), "h:nn"};
}

void TfrmRunReport::FillSetCombos() {
    TQvChartBox* box = ActiveBox();
    // Without a chart the report counts as not daily, which turns the calendar day kinds off.
    const bool daily = box && box->GetChart() && box->GetChart()->GetIntervalCode() == 'D';
    for (int k = 0; k < kSetKindCount; ++k) {
        const TSetKind kind = static_cast<TSetKind>(k);
        TSetControl& c = sets_[static_cast<size_t>(k)];
        c.combo->clear();
        for (const std::string& f : ListSetFiles(kind)) c.combo->addItem(QString::fromStdString(f));
        // The settings hold a full path while the combo lists bare file names, so only the name
        // part is compared.
        const std::string last = std::filesystem::path(GetLastSetFile(kind)).filename().string();
        // When the stored file is no longer in the folder, findText gives -1 and the combo shows
        // nothing selected. SetChosen then ignores its empty text.
        c.combo->setCurrentIndex(c.combo->findText(QString::fromStdString(last)));
        const bool on = KindEnabled(kind, type_, daily);
        c.combo->setEnabled(on);
        c.edit->setEnabled(on);
    }
}

void TfrmRunReport::SetChosen(TSetKind kind) {
    const QString text = sets_[static_cast<int>(kind)].combo->currentText();
    if (text.isEmpty()) return;
    // The name is appended directly, so GetSetsFolder() has to end with a separator.
    SaveLastSetFile(kind, GetSetsFolder() + text.toStdString());
}

void TfrmRunReport::EditSet(TSetKind kind) {
    const QString text = sets_[static_cast<int>(kind)].combo->currentText();
    EditReportSets(this, kind, text.isEmpty() ? std::string() : GetSetsFolder() + text.toStdString());
    // Editing can change which files exist, so all the lists are read again; the selections then
    // come from the settings and not from what the combos showed before.
    FillSetCombos();
}

void TfrmRunReport::ApplyGroup(const std::string& group) {
    TQvChartBox* box = ActiveBox();
    const bool daily = box && box->GetChart() && box->GetChart()->GetIntervalCode() == 'D';
    for (int k = 0; k < kSetKindCount; ++k) {
        const TSetKind kind = static_cast<TSetKind>(k);
        // Writes only the kinds the current report can use. The others keep the user's last file,
        // which stays stored for a report type that does use them.
        if (KindEnabled(kind, type_, daily)) SaveLastSetFile(kind, SetGroupPath(group, kind));
    }
    FillSetCombos();
}

void TfrmRunReport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    // Starts a fresh report: the custom entries, the tie to a shown histogram and the unsaved mark
    // of the last one are dropped. The lock is taken first, so the chart is held before anything
    // is read from it.
    lock_.Take();
    request_.Custom.clear();
    shown_histogram_ = nullptr;
    unsaved_ = false;
    group_->setVisible(type_ == kReportDTP);
    default_sets_->setVisible(type_ != kReportDTP);
    step3_->setVisible(type_ == kReportCTP);
    group_->setCurrentIndex(0);
    FillSetCombos();
    // Going back to the setup page must not run PageChanged. Its one effect there, hiding the
    // result buttons, is done directly below.
    pages_->blockSignals(true);
    pages_->setCurrentIndex(0);
    pages_->blockSignals(false);
    ShowResultControls(false);
    // Drops a listener left from an earlier show before adding the new one, or one marker move
    // would rebuild the report twice.
    RemoveListener();
    if (TQvChartBox* box = ActiveBox()) {
        listened_ = box;
        marker_bar_ = box->MarkerBarNumber();
        listener_ = box->Marker().AddListener([this](int bar) { MarkerMoved(bar); }, this);
    }
    // The report is of its chart: the chart's window asks it to close as
    // it closes (ChartWindowServices().AskReportsOf), and the lock the
    // report holds ends it with that chart (nothing is left to project
    // from or to save the histogram for).
    chart_window_ = host_.ActiveChartWindow();
    // Needs the marker bar read just above, since the begin and end dates are counted from it.
    UpdateProjectionRange();
    std::string swings;
    if (TChartChildWindow* w = host_.ActiveChartWindow())
        if (const ISwingsStatus* s = w->PaneSwings(); s && ActiveBox() && ActiveBox()->HasPrimarySwings())
            swings = s->GetPrimaryName();
    swing_file_->setText(QString::fromStdString(swings));
    table_swing_file_->setText(QString::fromStdString(swings));
    setWindowTitle(QString::fromStdString(ReportTypeName(type_)));
    roll_bar_->SetCaption(windowTitle());
    TQvChartBox* box = ActiveBox();
    chart_name_->setText(box && box->GetChart() ? QString::fromStdString(box->GetChart()->GetName()) : QString());
}

// May be called again at any time: once removed, the id is -1 and the call does nothing more.
// Exceptions are swallowed because the destructor also comes through here, and one leaving it
// would end the program.
void TfrmRunReport::RemoveListener() {
    if (!listened_.isNull() && listener_ >= 0) {
        try {
            listened_->Marker().RemoveListener(listener_);
        } catch (...) {
        }
    }
    listener_ = -1;
    listened_ = nullptr;
}

void TfrmRunReport::ChartGone() {
    if (!isVisible()) return;
    // Must come before close(), because closeEvent would otherwise ask whether to save.
    unsaved_ = false;   // its chart is gone: nothing to save it for
    close();
}

void TfrmRunReport::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) RemoveListener();  // minimized: still listening
    QWidget::hideEvent(event);
}

// Tells whether the window may close now. Only No lets an unsaved report go; Cancel keeps it open,
// and so does Yes, whether or not the save went through. After a successful save unsaved_ is
// false, so the next close passes without a question.
bool TfrmRunReport::AskToClose() {
    if (!unsaved_) return true;
    const int answer = CurrentPrompt().AskButtons("Do you want to save this histogram?", kBtnYes | kBtnNo | kBtnCancel);
    if (answer == kMrYes) AskNameAndSaveHistogram();
    return answer == kMrNo;
}

void TfrmRunReport::CloseAnswered() {
    // For a caller that has already asked through AskToClose. The flag makes closeEvent skip its
    // own question, and since close() handles the event before it returns, the flag can be taken
    // back right after.
    answered_ = true;
    close();
    answered_ = false;
}

void TfrmRunReport::closeEvent(QCloseEvent* event) {
    if (!answered_ && !AskToClose()) {
        event->ignore();
        return;
    }
    // The custom time builder belongs to the report and goes with it.
    if (TfrmCTPbuild* builder = CtpBuilderWindow(); builder && builder->isVisible()) builder->close();
    // Reached only when the close goes ahead; a refused close returns above and keeps the lock on
    // the chart.
    lock_.Release();
    event->accept();
}

// Works out the begin and end bars and writes them to the labels of both pages. It is called on
// show, on each number typed and on each marker move, and leaves the labels alone when there is no
// chart.
void TfrmRunReport::UpdateProjectionRange() {
    TQvChartBox* box = ActiveBox();
    if (!box || !box->GetChart()) return;
    TChart& chart = *box->GetChart();
    // A bar number of 0 or less means the marker is not known yet, so the box is asked again.
    if (marker_bar_ <= 0) marker_bar_ = box->MarkerBarNumber();
    const std::string marker_text = chart.FormatBarLongDate(marker_bar_);
    marker_date_->setText(QString::fromStdString(marker_text));
    project_from_->setText(QString::fromStdString(" " + marker_text));
    // At least 1, since std::clamp needs its upper bound not to be below its lower one.
    const int total = std::max(chart.TotalBarCount(), 1);
    // Bars count from 1, and both ends stay within the chart. With the marker on bar 100, a start
    // of 10, a length of 66 and 150 bars in all, the range is 110 to 150, as 176 is cut to the
    // last bar.
    const int start = std::clamp(marker_bar_ + start_->value(), 1, total);
    const int end = std::min(start + length_->value(), total);
    const std::string begin_text = chart.FormatLongDate(chart.GetBar(start).Date);
    const std::string end_text = chart.FormatLongDate(chart.GetBar(end).Date);
    begin_label_->setText(QString::fromStdString(begin_text));
    end_label_->setText(QString::fromStdString(end_text));
    range_label_->setText(QString::fromStdString(" " + begin_text + " - " + end_text));
}

void TfrmRunReport::MarkerMoved(int bar) {
    marker_bar_ = bar;
    UpdateProjectionRange();
    // A histogram shown below the chart follows the marker even while the setup page is in front,
    // because BuildReport also sends it the new scores.
    if (pages_->currentIndex() == 1 || shown_histogram_) BuildReport();
}

void TfrmRunReport::AddCustomTimeValues(int first_bar, int second_bar, int kind_code, int origin_bar) {
    // The entry takes the origin bar third, before the kind, unlike the parameters. The set file
    // is read now, so choosing another file later does not change entries already added. Entries
    // pile up until the next show clears them.
    request_.Custom.push_back(
        {first_bar, second_bar, origin_bar, kind_code, GetLastSetFile(static_cast<TSetKind>(kind_code))});
}

void TfrmRunReport::ForgetHistogram(const IReportHistogramAnalysis* analysis) {
    // The pointer is only compared, not followed, so the analysis may already be partly destroyed.
    // Without this call the next build would send its scores to an object that is gone.
    if (analysis && analysis == shown_histogram_) shown_histogram_ = nullptr;
}

void TfrmRunReport::HistogramGoes(int number) {
    // Matches by saved number instead of by pointer. A negative number is passed over, since -1
    // stands for scores that have not been saved and would match the wrong histogram.
    if (shown_histogram_ && number >= 0 && shown_histogram_->HistogramNumber() == number) shown_histogram_ = nullptr;
}

// Reads the chart and the boxes, runs the engine and refills both grids and the score chart. It
// returns false without a chart, after an error or when nothing falls in the range, and callers
// must then not use the results.
bool TfrmRunReport::BuildReport() {
    TQvChartBox* box = ActiveBox();
    if (!box || !box->GetChart()) return false;
    TChart& chart = *box->GetChart();
    if (marker_bar_ <= 0) marker_bar_ = box->MarkerBarNumber();
    // The report keeps its own picture of the chart, which the grids and SortTable go on using
    // after the build for dates and formats.
    chart_ = TReportChart::FromChart(chart, box->GetState().IsCalendarDays(), TPrimaryPivots(box->PaneSwings()));
    // The fields are filled from the window one by one, and request_.Custom is left alone, so the
    // entries from AddCustomTimeValues survive every rebuild of the same report.
    request_.Type = type_;
    request_.MarkerBar = marker_bar_;
    request_.Start = start_->value();
    request_.Length = length_->value();
    request_.Threshold = threshold_->value();
    bool built = false;
    try {
        TFolderSets sets;
        // Lives inside the try block, so the progress window and the busy cursor are gone before a
        // message is shown, also when the build throws.
        TBuildProgress progress(this, TReportEngine::SetFilesToRead(chart_, request_));
        built = engine_.Build(chart_, request_, sets, [&] { progress.Step(); });
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
        return false;
    }
    if (!built) {
        table_view_->hide();
        hist_view_->hide();
        chart_view_->hide();
        CurrentPrompt().ShowMessage("No hits within projection range.", "");
        return false;
    }
    table_view_->show();
    hist_view_->show();
    chart_view_->show();
    // The grids sort these copies. The engine's own rows keep their order, and Scores() reads from
    // there.
    rows_ = engine_.Rows();
    hist_rows_ = engine_.Histogram().Rows();
    FillTable();
    FillHistogram();
    FillScoreChart();
    // The new scores have not been saved under any number, so -1 goes with them; SaveAndShowClick
    // sends the real number once there is one.
    if (shown_histogram_) shown_histogram_->UpdateScores(Scores(), -1);
    // Every successful build counts as unsaved, even one with the same settings as a histogram
    // saved a moment ago.
    unsaved_ = true;
    return true;
}

void TfrmRunReport::FillTable() {
    const TReportDateFormats formats = Formats();
    // Cuts the table back to its title row before the rows are added again. The view learns of the
    // change only through Reset, so that has to come after the last row.
    table_.SetRowCount(1);
    for (const TReportRow& r : rows_) {
        const auto cells = ReportRowCells(r, chart_, formats);
        table_.AddRow(std::vector<std::string>(cells.begin(), cells.end()));
    }
    table_model_->Reset();
    table_view_->scrollToTop();
    // The designed widths suit the designed font; a date in another font or
    // format widens its column rather than lose its year.
    ShowAllColumns(table_view_);
}

void TfrmRunReport::FillHistogram() {
    const TReportDateFormats formats = Formats();
    hist_.SetRowCount(1);
    for (const THistogramRow& h : hist_rows_)
        hist_.AddRow({HistogramDayText(h), FormatReportDateTime(h.Date(), formats), std::to_string(h.Score),
                      std::to_string(h.Bar)});
    hist_model_->Reset();
    hist_view_->scrollToTop();
    ShowAllColumns(hist_view_);
    // The limit of 220 pixels gives way when the columns need more: a minimum width of 260 raises
    // it to 260, while one of 180 leaves it at 220.
    hist_view_->setMaximumWidth(std::max(220, hist_view_->minimumWidth()));
}

namespace {

// A stored date (days since 30 December 1899) as the milliseconds of the
// date axis, read as local time as the axis writes it.
qint64 AxisTime(double date) {
    // The whole days and the time of day are converted apart. For 2.5 the day is 1 January 1900
    // and the rest is 43200000 milliseconds, which is noon. Rounding matters because a fraction
    // such as 9:30 is not exact in binary and cutting it off could lose a millisecond.
    const double days = std::floor(date);
    const qint64 ms = static_cast<qint64>(std::llround((date - days) * 86400000.0));
    const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch() + ms;
}

}  // namespace

void TfrmRunReport::FillScoreChart() {
    TReportHistogram h;
    // Works on a copy in date order, so the order the user gave the grid stays untouched and the
    // chart does not depend on it.
    h.Rows() = hist_rows_;
    std::sort(h.Rows().begin(), h.Rows().end(),
              [](const THistogramRow& a, const THistogramRow& b) { return a.Minute < b.Minute; });
    const auto points = h.ScorePoints();
    red_->clear();
    black_->clear();
    // Clearing a series deletes its candles, so the map would be left with dead pointers as keys
    // if it were not emptied along with them.
    bar_index_.clear();
    const int width = h.ScoreBarWidth();
    for (QCandlestickSeries* series : {red_, black_}) {
        // Equal minimum and maximum fix the bar width in pixels, so it does not change as the
        // chart is resized.
        series->setMinimumColumnWidth(width);
        series->setMaximumColumnWidth(width);
    }
    int high = 0;
    double first = 0, last = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const TScorePoint& p = points[i];
        // Open and low are 0, high and close are the score, which makes a solid bar standing on
        // the axis without wicks.
        auto* set = new QCandlestickSet(0, p.Score, 0, p.Score, static_cast<qreal>(AxisTime(p.Date)));
        // The number is the point's place in date order. ScoreBarClicked sorts the rows by the
        // same key to find it again, so the two sorts must stay alike.
        bar_index_.insert(set, static_cast<int>(i));
        (p.Red ? red_ : black_)->append(set);
        high = std::max(high, p.Score);
        if (i == 0) first = p.Date;
        last = p.Date;
    }
    auto* x = static_cast<QDateTimeAxis*>(score_chart_->axes(Qt::Horizontal).front());
    // Set before FitDateLabels, which looks for an h in this format to tell whether the labels
    // carry times.
    x->setFormat(chart_.Interval() == 'I' ? "d-MMM-yy h:mm" : "d-MMM-yy");
    // The projection range when it spans time; else the dates shown, a day either side.
    const TProjectionRange& range = engine_.Range();
    if (range.End > range.Begin)
        x->setRange(QDateTime::fromMSecsSinceEpoch(AxisTime(range.Begin)),
                    QDateTime::fromMSecsSinceEpoch(AxisTime(range.End)));
    else if (!points.empty())
        x->setRange(QDateTime::fromMSecsSinceEpoch(AxisTime(first - 1)),
                    QDateTime::fromMSecsSinceEpoch(AxisTime(last + 1)));
    FitDateLabels();
    // The axis reaches at least 10, so that small scores look small: a highest score of 4 gives 0
    // to 10, one of 37 gives 0 to 37.
    static_cast<QValueAxis*>(score_chart_->axes(Qt::Vertical).front())->setRange(0, std::max(high, 10));
}

void TfrmRunReport::FitDateLabels() {
    const QList<QAbstractAxis*> axes = score_chart_->axes(Qt::Horizontal);
    if (axes.isEmpty()) return;
    auto* x = static_cast<QDateTimeAxis*>(axes.front());
    // A label's width and as much again between labels.
    const QFontMetrics metrics(x->labelsFont());
    const QString widest = x->format().contains('h') ? "28-Sep-26 23:59" : "28-Sep-26";
    const double room = 2.0 * metrics.horizontalAdvance(widest);
    // One tick more than the label spaces that fit, between 2 and 13. A label 60 pixels wide takes
    // 120, so a plot of 600 has five spaces and six ticks.
    int ticks = static_cast<int>(std::clamp(score_chart_->plotArea().width() / room, 1.0, 12.0)) + 1;
    // Labels at least a day apart (a minute with times): closer ones would
    // write one date twice over a short projection range.
    const double unit = x->format().contains('h') ? 60000.0 : 86400000.0;
    const double span = static_cast<double>(x->max().toMSecsSinceEpoch() - x->min().toMSecsSinceEpoch());
    // Caps the ticks by the time shown. Over three days a limit of 6 comes down to 4, one per day.
    // The upper bound is at least 2 from the line above, as the clamp requires.
    if (span >= 0 && std::isfinite(span)) ticks = std::clamp(static_cast<int>(span / unit) + 1, 2, ticks);
    // Setting the count can move the plot area, which calls this method again, so an unchanged
    // count is left alone to let that come to rest.
    if (x->tickCount() != ticks) x->setTickCount(ticks);
}

void TfrmRunReport::SortTable(int col) {
    // Only the first five columns can be sorted; clicks on the projected values to their right do
    // nothing.
    if (col < 0 || col > 4) return;
    // Each column remembers its own direction. A click uses the stored one and leaves the opposite
    // for the next click.
    const bool asc = table_ascending_[static_cast<size_t>(col)];
    table_ascending_[static_cast<size_t>(col)] = !asc;
    auto key = [&](const TReportRow& a, const TReportRow& b) {
        switch (col) {
        case 0: return a.TargetDate < b.TargetDate;
        case 1: return a.Score() < b.Score();
        case 2: return a.Value < b.Value;
        case 3: return a.Kind < b.Kind;
        default: return chart_.BarDate(a.OriginBar) < chart_.BarDate(b.OriginBar);
        }
    };
    // Equal rows keep their earlier order, so sorting by date and then by score leaves the dates
    // in order within each score. Descending swaps the arguments; negating the comparison would
    // call equal rows less than each other, which the sort does not allow.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TReportRow& a, const TReportRow& b) {
        return asc ? key(a, b) : key(b, a);
    });
    FillTable();
}

void TfrmRunReport::SortHistogram(int col) {
    // The day column is not sortable and column 3 is hidden. The score chart needs no refill
    // afterwards, since it orders its bars by date itself.
    if (col < 1 || col > 2) return;
    const bool asc = hist_ascending_[static_cast<size_t>(col)];
    hist_ascending_[static_cast<size_t>(col)] = !asc;
    std::stable_sort(hist_rows_.begin(), hist_rows_.end(), [&](const THistogramRow& a, const THistogramRow& b) {
        const bool less = col == 1 ? a.Minute < b.Minute : a.Score < b.Score;
        const bool more = col == 1 ? b.Minute < a.Minute : b.Score < a.Score;
        return asc ? less : more;
    });
    FillHistogram();
}

void TfrmRunReport::ScoreBarClicked(int index) {
    std::vector<THistogramRow> by_date = hist_rows_;
    std::sort(by_date.begin(), by_date.end(),
              [](const THistogramRow& a, const THistogramRow& b) { return a.Minute < b.Minute; });
    if (index < 0 || index >= static_cast<int>(by_date.size())) return;
    // FirstRowOnOrAfter needs the rows in rising date order, so the table gives up whatever sort
    // the user had chosen.
    SortRowsByDate(rows_, true);
    // The rows now stand in rising order, so the next click on the date column has to turn them
    // round.
    table_ascending_[0] = false;
    FillTable();
    const size_t row = FirstRowOnOrAfter(rows_, by_date[static_cast<size_t>(index)].Date());
    if (row < rows_.size())
        table_view_->scrollTo(table_model_->index(static_cast<int>(row), 0), QAbstractItemView::PositionAtTop);
}

void TfrmRunReport::PageChanged(int index) {
    if (index == 1) {
        // The report is built from what the boxes show: a text that is no
        // number of its box is refused naming the box, whose page comes
        // forward, and nothing is built from the box's last number.
        if (!CheckNumberFields(this)) return;
        // Without a report there is nothing to show on this page, so the setup page comes back.
        // Signals are blocked meanwhile, or the change of page would call this method from within
        // itself.
        if (!BuildReport()) {
            pages_->blockSignals(true);
            pages_->setCurrentIndex(0);
            pages_->blockSignals(false);
            ShowResultControls(false);
            return;
        }
        ShowResultControls(true);
    } else {
        ShowResultControls(false);
    }
}

void TfrmRunReport::ShowResultControls(bool on) {
    // Printing and saving need a built report. Close and Help are not in the list and stay
    // visible.
    for (QPushButton* b : {print_summary_, print_long_, save_, save_show_}) b->setVisible(on);
}

std::vector<THistogramScore> TfrmRunReport::Scores() const {
    std::vector<THistogramScore> scores;
    // Reads the engine's rows and not the sorted copies, so what is saved or shown below the chart
    // does not depend on how the grid was last sorted.
    for (const THistogramRow& h : engine_.Histogram().Rows()) scores.push_back({h.Date(), h.Score});
    return scores;
}

// Returns the saved number and name, or -1 and an empty name when no chart is open, the user gives
// no name or the save fails. Only a completed save clears unsaved_, so after any of the others
// closing still asks.
std::pair<int, std::string> TfrmRunReport::AskNameAndSaveHistogram() {
    TQvChartBox* box = ActiveBox();
    if (!box || !box->GetChart()) {
        CurrentPrompt().ShowMessage("The histogram cannot be saved: no chart is open.", "");
        return {-1, {}};
    }
    const int chart_no = box->GetChart()->ChartNumber();
    const std::optional<std::string> name = PendingForms().NewHistogramName(this, chart_no, type_);
    if (!name) return {-1, {}};
    try {
        const int number = SaveHistogramTables(GetDbFolder(), *name, chart_no, type_, Scores());
        unsaved_ = false;
        return {number, *name};
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
        return {-1, {}};
    }
}

void TfrmRunReport::SaveClick() { AskNameAndSaveHistogram(); }

void TfrmRunReport::SetPane(TQvTimeStudyBox* pane) { pane_ = pane; }

TQvTimeStudyBox* TfrmRunReport::Pane() const { return pane_.data(); }

void TfrmRunReport::SaveAndShowClick() {
    // Builds again first, so that what gets saved matches the boxes as they are now; if that
    // fails, no name is asked for.
    if (!BuildReport()) return;
    const auto [number, name] = AskNameAndSaveHistogram();
    if (number < 0) return;
    // A histogram already below the chart takes the scores and its new number in place. Otherwise
    // one is opened in the chosen pane, provided there is a chart window and the pane service
    // exists; without them the histogram is saved but not shown.
    if (shown_histogram_) {
        shown_histogram_->UpdateScores(Scores(), number);
    } else if (TChartChildWindow* w = host_.ActiveChartWindow(); w && HistogramPanes()) {
        shown_histogram_ = HistogramPanes()->ShowReportHistogram(*w, pane_.data(), Scores(), number, type_);
    }
    if (shown_histogram_) shown_histogram_->SetHistogramName(name);
}

bool TfrmRunReport::PrintSummary(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.setBrush(Qt::NoBrush);
    QFont font10("Courier New");
    font10.setPointSizeF(10);
    QFont font9 = font10;
    font9.setPointSizeF(9);
    // Measured against the printer, so the widths and heights come in its dots, the same unit as
    // the page size handed to the layout.
    const QFontMetrics metrics10(font10, &printer);
    const QFontMetrics metrics9(font9, &printer);

    TSummaryPrintInput in;
    in.PageWidth = printer.width();
    in.PageHeight = printer.height();
    in.ResolutionX = printer.logicalDpiX();
    in.LineHeight = metrics10.boundingRect("Q").height();
    in.Width10 = [&](const std::string& s) { return metrics10.horizontalAdvance(QString::fromStdString(s)); };
    in.Width9 = [&](const std::string& s) { return metrics9.horizontalAdvance(QString::fromStdString(s)); };
    in.ReportName = ReportTypeName(type_);
    in.DateTime = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
    in.Chart = chart_name_->text().toStdString();
    in.SwingFile = table_swing_file_->text().toStdString();
    in.ProjectFrom = project_from_->text().toStdString();
    in.Range = range_label_->text().toStdString();
    in.Threshold = threshold_->text().toStdString();
    for (int i = 0; i < kSetKindCount; ++i) {
        // The labels are taken by position i and the combos through kSetOrder[i], so
        // kPrintSetLabels has to list the kinds in that same order.
        const QComboBox* combo = sets_[static_cast<size_t>(kSetOrder[i])].combo;
        in.Sets.push_back({kPrintSetLabels[i], combo->isEnabled(), combo->currentText().toStdString()});
    }
    // The grids go to paper as they stand on screen, with the current sort, scroll position and
    // column widths.
    in.Histogram = PrintGridOf(hist_, *hist_view_);
    in.Table = PrintGridOf(table_, *table_view_);

    const TSummaryPrintLayout layout = LayoutReportSummary(in);
    for (const TPrintText& t : layout.Texts) {
        const bool small = t.Points == 9;
        painter.setFont(small ? font9 : font10);
        // The layout gives the top of a line while drawText takes its baseline, so the ascent is
        // added: a top of 100 with an ascent of 30 draws at 130.
        const int ascent = small ? metrics9.ascent() : metrics10.ascent();
        painter.drawText(QPoint(t.X, t.Y + ascent), QString::fromStdString(t.Text));
    }
    const QRectF chart(layout.Chart.Left, layout.Chart.Top, layout.Chart.Right - layout.Chart.Left,
                       layout.Chart.Bottom - layout.Chart.Top);
    // An empty chart box is skipped. Otherwise the chart is stretched to fill it, and its
    // proportions may differ from those on screen.
    if (chart.isValid()) chart_view_->render(&painter, chart, chart_view_->viewport()->rect(), Qt::IgnoreAspectRatio);
    return painter.end();
}

bool TfrmRunReport::PrintLongTable(QPrinter& printer) {
    TPrintBusyCursor busy;
    return PrintStringTable(printer, table_, LongTableOptions()) > 0;
}

TTablePrintOptions TfrmRunReport::LongTableOptions() const {
    TTablePrintOptions options;
    options.title = ReportTypeName(type_);
    for (int c = 0; c < table_.ColCount(); ++c) {
        // The hidden column gets its entry too, so that widths and alignments can be looked up by
        // table column.
        options.col_widths.push_back(table_view_->columnWidth(c));
        options.alignments.push_back(ReportTableAlignment(c));
    }
    // Every row and every column but the hidden bar index.
    options.first_col = 0;
    // With 12 columns this is 10, which leaves out column 11.
    options.last_col = table_.ColCount() - 2;
    options.header_size = 125;
    return options;
}
