// wave_scan_form.cpp — see wave_scan_form.h.
#include "live/ui/wave_scan_form.h"

#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/ui/grid_columns.h"
#include "core/ui/help.h"
#include "core/message_dialogs.h"
#include "live/ui/scan_grid_view.h"
#include "live/ui/scan_host.h"
#include "tools/ui/roll_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lays out the wave scan dialog, runs its scan and acts on clicks in the results. Showing the form
// loads its ranges and lists and settles the mode; Scan then clears the results and hands the
// charts one by one to ScanOne, either the open ones or those of the portfolio. grid_ and
// row_charts_ grow together, with the heading at index 0, so that a clicked row finds its chart.
// BuildControls has to run first, as the other methods use the controls without checking them.
constexpr const char* kWaveHeaders[kWaveColumns] = {"Chart", "Bar Pattern", "P/T", "Swing", "Date", "W2", "W3",
                                                    "W4", "W5", "WC", "Gart", "Btrfly", "", "", ""};
// Columns from 12 on need no width here, because RefreshGrid hides them.
constexpr int kWaveWidths[12] = {160, 100, 35, 35, 150, 30, 30, 30, 30, 30, 30, 30};

QCheckBox* WaveBox(QWidget* parent, const char* text, const char* name, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// Row 0 and column 0 are coloured as headings; elsewhere a cell is red when its text is an X in
// either case, and white otherwise.
int32_t WaveCellColor(const TStringTable& grid, int col, int row) {
    if (row == 0 || col == 0) return kScanButtonFace;
    return UpperCase(grid.Cell(col, row)) == "X" ? kScanRed : kScanWhite;
}

}  // namespace

TWaveScanForm::TWaveScanForm(QWidget* owner) : TScanFormBase(owner, "WaveScanForm", "End of Wave Scan") {
    BuildControls();
    UpdateButtons();
}

TWaveScanForm::~TWaveScanForm() = default;

void TWaveScanForm::BuildControls() {
    auto* upper = new QHBoxLayout;
    top_->addLayout(upper);

    QVBoxLayout* lists = AddListColumn("DBGrid1", "Charts", "DBGrid2");
    by_portfolio_ = new QRadioButton("By Portfolio", this);
    by_portfolio_->setObjectName("ByPortfolioButton");
    by_workspace_ = new QRadioButton("By Workspace", this);
    by_workspace_->setObjectName("ByWorkspaceButton");
    auto* modes = new QHBoxLayout;
    modes->addWidget(by_portfolio_);
    modes->addWidget(by_workspace_);
    // Index 0 puts the mode buttons above what AddListColumn has already placed in the column.
    lists->insertLayout(0, modes);
    workspace_charts_ = new QListWidget(this);
    workspace_charts_->setObjectName("ChartsInWorkspaceListBox");
    // SetMode shows either this list or charts_, so the two take turns in the same column.
    workspace_charts_->hide();
    lists->addWidget(workspace_charts_);
    upper->addLayout(lists);

    auto* choices = new QVBoxLayout;
    auto* swings = new QGroupBox("Swings", this);
    auto* sg = new QGridLayout(swings);
    sg->addWidget(new QLabel("Auto", swings), 0, 0);
    // The position in this array is the degree's index in Options and in UpdateButtons, so the
    // order of the boxes matters.
    degrees_ = {WaveBox(swings, "Short Term", "SW1CheckBox", true),
                WaveBox(swings, "Intermediate Term", "Sw2CheckBox", false),
                WaveBox(swings, "Long Term", "SW3CheckBox", false), WaveBox(swings, "Major Term", "Sw4CheckBox", false)};
    for (int i = 0; i < 4; ++i) sg->addWidget(degrees_[static_cast<size_t>(i)], i + 1, 0);
    sg->addWidget(new QLabel("Manual", swings), 0, 1);
    manual_ = {WaveBox(swings, "Ed1", "Ed1CheckBox", true), WaveBox(swings, "Ed2", "Ed2CheckBox", false),
               WaveBox(swings, "Ed3", "Ed3CheckBox", false)};
    for (int i = 0; i < 3; ++i) sg->addWidget(manual_[static_cast<size_t>(i)], i + 1, 1);
    price_ = WaveBox(swings, "Price", "PriceCheckBox", true);
    time_ = WaveBox(swings, "Time", "TimeCheckBox", true);
    sg->addWidget(price_, 1, 2);
    sg->addWidget(time_, 2, 2);
    choices->addWidget(swings);

    auto* patterns = new QGroupBox("Patterns", this);
    auto* pl = new QHBoxLayout(patterns);
    // Both arrays run in step with the pattern index that Options uses, and each needs kWaveCount
    // entries. A hint serves as the box's label as well as its tooltip.
    const char* names[] = {"DoEOW2Checkbox", "DoEOW3Checkbox", "DoEOW4Checkbox", "DoEOW5Checkbox",
                           "DoEOWCCheckbox", "DoGartleyCheckBox", "DoButterflyCheckBox"};
    const char* hints[] = {"W2", "W3", "W4", "W5", "WC", "Gartley", "Butterfly"};
    for (int p = 0; p < kWaveCount; ++p) {
        patterns_[static_cast<size_t>(p)] = WaveBox(patterns, hints[p], names[p], true);
        patterns_[static_cast<size_t>(p)]->setToolTip(hints[p]);
        pl->addWidget(patterns_[static_cast<size_t>(p)]);
    }
    choices->addWidget(patterns);

    choices->addWidget(new QLabel("Bar Patterns", this));
    bar_patterns_ = new QListWidget(this);
    bar_patterns_->setObjectName("BarPatternCheckListBox");
    // The row number is the index passed to WaveBarPatternName and the one Options stores the
    // check mark under, so the list must stay unsorted.
    for (int i = 0; i < 7; ++i) {
        auto* item = new QListWidgetItem(WaveBarPatternName(i), bar_patterns_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    bar_patterns_->setMaximumHeight(130);
    choices->addWidget(bar_patterns_);
    upper->addLayout(choices);

    AddResultsView("resultsGrid");
    export_ = MakeScanButton(this, "Export", "ExportButton");
    print_ = MakeScanButton(this, "Print", "PrintButton");
    auto* close = MakeScanButton(this, "Close", "CloseButton");
    auto* help = MakeScanButton(this, "Help", "cmdHelp");
    AddButtonRow("AbortButton", {export_, print_, close, help});

    // A mode change toggles two buttons, the one going off and the one coming on. Acting only on
    // the latter gives one SetMode call per change.
    connect(by_portfolio_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetMode(false);
    });
    connect(by_workspace_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetMode(true);
    });
    connect(portfolios_, &QListWidget::currentRowChanged, this, [this] { LoadChartList(0); });
    for (QCheckBox* b : degrees_) connect(b, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    for (QCheckBox* b : manual_) connect(b, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(price_, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(time_, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(scan_, &QPushButton::clicked, this, [this] { Scan(); });
    connect(export_, &QPushButton::clicked, this, [this] { Export(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(11020); });
    // The view's rows are counted without the heading, while grid_ keeps the heading in row 0: a
    // click on the view's row 0 becomes row 1.
    connect(view_, &QTableWidget::cellClicked, this, [this](int row, int col) { ClickCell(row + 1, col); });
}

bool TWaveScanForm::WorkspaceMode() const { return by_workspace_->isChecked(); }

// Takes a snapshot of the boxes. ScanOne asks for a new one for each chart, so a box changed
// during a scan would count from the next chart on.
TWaveScanOptions TWaveScanForm::Options() const {
    TWaveScanOptions o;
    for (size_t i = 0; i < 4; ++i) o.degrees[i] = degrees_[i]->isChecked();
    for (size_t i = 0; i < 3; ++i) o.manual[i] = manual_[i]->isChecked();
    o.price = price_->isChecked();
    o.time = time_->isChecked();
    for (size_t p = 0; p < kWaveCount; ++p) o.patterns[p] = patterns_[p]->isChecked();
    for (int i = 0; i < 7; ++i) o.bar_patterns[static_cast<size_t>(i)] = bar_patterns_->item(i)->checkState() == Qt::Checked;
    // Without a host the state is null, and whoever reads the options has to allow for that.
    o.state = ScanHost() ? ScanHost()->ActiveState() : nullptr;
    return o;
}

void TWaveScanForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Coming back from minimized keeps the choices and the results.
    if (scanning_ || event->spontaneous()) return;
    ranges_ = LoadWaveScanRanges();
    bool loaded = LoadPortfolioList();
    try {
        // The swings read here are dropped; only an exception matters. It marks the tables as not
        // loaded, which disables portfolio mode below.
        LoadScanManualSwings(GetDbFolder(), 0);
    } catch (const std::exception&) {
        loaded = tables_loaded_ = false;
    }
    by_portfolio_->setEnabled(loaded);
    if (!loaded) {
        // setChecked emits nothing when the button is already on, so SetMode is also called
        // directly. Without that, showing the form a second time would keep the old list of open
        // charts.
        by_workspace_->setChecked(true);
        SetMode(true);
        ClearResults();
        return;
    }
    if (portfolios_->currentRow() < 0 && portfolios_->count() > 0) portfolios_->setCurrentRow(0);
    ClearResults();
    by_portfolio_->setChecked(true);
    SetMode(false);
}

void TWaveScanForm::closeEvent(QCloseEvent* event) {
    // Closing the dialog does not by itself end a Scan call that is still running, so the stop
    // flag is raised for it.
    if (scanning_) stop_flag_ = true;
    QDialog::closeEvent(event);
}

// Swaps the visible chart list and fills it afresh. Scan also calls this in workspace mode, to
// renew open_charts_ before it uses the pointers.
void TWaveScanForm::SetMode(bool workspace) {
    portfolios_->setEnabled(!workspace);
    charts_->setVisible(!workspace);
    workspace_charts_->setVisible(workspace);
    if (workspace) {
        // Emptied first, so that without a host no pointers from an earlier call remain.
        open_charts_.clear();
        if (ScanHost()) ScanHost()->GetOpenCharts(open_charts_);
        workspace_charts_->clear();
        for (TChart* chart : open_charts_) workspace_charts_->addItem(QString::fromStdString(chart->GetName()));
    } else {
        LoadChartList(0);
    }
    UpdateButtons();
}

// Leaves only the heading. row_charts_ gets one null entry for it, which keeps its indexes equal
// to the row numbers of grid_. Export stays disabled until a scan has finished.
void TWaveScanForm::ClearResults() {
    grid_.Clear(1);
    row_charts_.assign(1, nullptr);
    for (int c = 0; c < kWaveColumns; ++c) grid_.SetCell(c, 0, kWaveHeaders[c]);
    export_->setEnabled(false);
    RefreshGrid();
}

void TWaveScanForm::RefreshGrid() {
    ShowScanGrid(view_, grid_, [this](int c, int r) { return WaveCellColor(grid_, c, r); });
    for (int c = 0; c < kWaveColumns; ++c) {
        if (c < 12) view_->setColumnWidth(c, kWaveWidths[c]);
        // Set for both cases on each refresh, so a column below 12 is shown again if it was
        // hidden.
        view_->setColumnHidden(c, c >= 12);
    }
    ShowAllColumns(view_);
}

// Packs the seven swing boxes into one array, degrees at 0 to 3 and manual swings at 4 to 6: "Ed2"
// is manual_[1] and lands at index 5. WaveScanEnabled decides from these and the price and time
// boxes, and a running scan overrules it.
void TWaveScanForm::UpdateButtons() {
    std::array<bool, 7> swings{};
    for (size_t i = 0; i < 4; ++i) swings[i] = degrees_[i]->isChecked();
    for (size_t i = 0; i < 3; ++i) swings[4 + i] = manual_[i]->isChecked();
    scan_->setEnabled(!scanning_ && WaveScanEnabled(price_->isChecked(), time_->isChecked(), swings));
    stop_->setEnabled(scanning_);
}

// Appends one chart's matches to the results. If its manual swings can't be read, the failure is
// logged and the chart is still scanned, with an empty manual list.
void TWaveScanForm::ScanOne(TChart& chart) {
    std::vector<std::pair<std::string, int32_t>> manual;
    try {
        manual = LoadScanManualSwings(GetDbFolder(), chart.ChartNumber());
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
    }
    // Both containers must grow in the same callback. A row added to one alone would shift the
    // chart of each later row.
    ScanChartSwings(chart, Options(), ranges_, manual, [this](const TWaveScanRow& row) {
        grid_.AddRow(WaveScanCells(row));
        row_charts_.push_back(row.chart);
    });
    // Refreshing after each chart puts its rows in the view before the next chart begins.
    RefreshGrid();
}

void TWaveScanForm::Scan() {
    // A second call must leave before ClearResults, which would wipe the rows the first scan is
    // still filling.
    if (scanning_) return;
    ClearResults();
    bool finished = true;
    if (WorkspaceMode()) {
        // Charts may have been opened or closed since the mode was chosen, so the list is read
        // again before its pointers are dereferenced.
        SetMode(true);
        finished = ScanEach(
            static_cast<int>(open_charts_.size()),
            [this](int i) { return open_charts_[static_cast<size_t>(i)]->GetName(); },
            [this](int i) { ScanOne(*open_charts_[static_cast<size_t>(i)]); });
    } else {
        finished = ScanPortfolioCharts(0, [this](const TChartRow&, TChart& chart) {
            ScanOne(chart);
            // The chart goes when the next one is read: its rows keep none.
            for (TChart*& kept : row_charts_)
                if (kept == &chart) kept = nullptr;
        });
    }
    // When the scan did not finish, its rows stay in the grid but Export remains disabled.
    export_->setEnabled(finished);
    UpdateButtons();
}

// Valid rows run from 1 to RowCount() - 1; the heading and anything beyond the grid are ignored.
// RouteWaveScanClick picks the action from the mode, the row's cells and the column, and the code
// here only carries it out. Failures are logged without a message to the user.
void TWaveScanForm::ClickCell(int row, int col) {
    if (row <= 0 || row >= grid_.RowCount()) return;
    IScanHost* host = ScanHost();
    if (!host) return;
    const TWaveClick click = RouteWaveScanClick(WorkspaceMode(), grid_.Row(row), col);
    try {
        if (click.action == TWaveClickAction::kBringToFront) {
            // Stays null for rows whose chart a portfolio scan has let go, and the check below
            // then ends the click.
            TChart* chart = static_cast<size_t>(row) < row_charts_.size() ? row_charts_[static_cast<size_t>(row)] : nullptr;
            // The chart's window may have closed since the scan.
            std::vector<TChart*> open;
            host->GetOpenCharts(open);
            // Only the pointer's value is compared. The chart itself is not touched until it has
            // been found among the open ones.
            if (!chart || std::find(open.begin(), open.end(), chart) == open.end()) return;
            host->BringChartToFront(chart);
            host->ShowScanSwings(chart, click.degree, true, click.swings_no);
        } else if (click.action == TWaveClickAction::kShowScanChart) {
            host->PostScanChart(click.chart_no, click.degree);
        } else if (click.action == TWaveClickAction::kShowScanManualChart) {
            host->PostScanManualChart(click.chart_no, click.swings_no);
        }
        // A negative pattern means there is no band to show. The early return above skips this
        // too, so a chart that is no longer open brings up no band.
        if (click.pattern >= 0) host->ShowWaveBand(click.pattern);
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
    }
}

void TWaveScanForm::Print() {
    // Widths come from the view as it stands, not from kWaveWidths.
    PrintScanGrid(this, grid_, ScanGridWidths(view_), "Portfolio: " + PortfolioName());
}

void TWaveScanForm::Export() {
    // Unlike a failed click, a failed export is shown to the user.
    try {
        ExportScanGrid(this, grid_, "csv files (*.csv)|*.csv", "csv", false, windowTitle().toStdString());
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}
