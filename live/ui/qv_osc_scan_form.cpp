// qv_osc_scan_form.cpp — see qv_osc_scan_form.h.
#include "live/ui/qv_osc_scan_form.h"
#include "core/ui/date_field.h"

#include "core/ui/number_field.h"

#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "live/scan_utilities.h"
#include "live/ui/scan_grid_view.h"
#include "live/ui/scan_host.h"
#include "live/ui/scan_paste.h"
#include "tools/ui/roll_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QGroupBox* QVOscGroup(QWidget* parent, const char* title, const QString& prefix, std::array<QSpinBox*, 6>& fields) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    const char* labels[] = {"RSI Length:", "Stoch Length:", "MA 1 Length:", "MA 2 Length:", "&Upper Band:",
                            "&Lower Band:"};
    fields = AddScanOscillatorRow(box, grid, 1, 0, prefix);
    for (int k = 0; k < 6; ++k) {
        // The label's "&" marks its field's shortcut key.
        auto* label = new QLabel(labels[k], box);
        label->setBuddy(fields[static_cast<size_t>(k)]);
        grid->addWidget(label, 0, k);
    }
    return box;
}

}  // namespace

TQVOscillatorWeeklytoDailyScanForm::TQVOscillatorWeeklytoDailyScanForm(QWidget* owner)
    : TScanFormBase(owner, "QVOscillatorWeeklytoDailyScanForm", "QV Dual Time Frame Momentum Reversal Scan") {
    roll_bar_->SetShowClose(false);
    BuildControls();
    UpdateButtons();
}

TQVOscillatorWeeklytoDailyScanForm::~TQVOscillatorWeeklytoDailyScanForm() = default;

void TQVOscillatorWeeklytoDailyScanForm::BuildControls() {
    auto* upper = new QHBoxLayout;
    top_->addLayout(upper);
    upper->addLayout(AddListColumn("PortfolioDBGrid", "Charts in portfolio", "ChartsGrid"));

    auto* settings = new QVBoxLayout;
    settings->addWidget(QVOscGroup(this, "Weekly QVOscillator", "", weekly_));
    settings->addWidget(QVOscGroup(this, "Daily\nCrossover", "CrossOver", crossover_));
    auto* date_row = new QHBoxLayout;
    date_ = new TDateField(UserShortDateFormat(), this);
    date_->setObjectName("scanDateCalendar");
    auto* date_label = new QLabel("Scan date", this);
    date_label->setBuddy(date_);
    date_row->addWidget(date_label);
    date_row->addWidget(date_);
    assume_weekly_ = new QCheckBox("Assume last weekly bar is complete", this);
    assume_weekly_->setObjectName("LastWeeklyBarIsCompleteCheckBox");
    date_row->addWidget(assume_weekly_);
    settings->addLayout(date_row);
    upper->addLayout(settings);

    AddResultsView("resultsGrid");
    export_ = MakeScanButton(this, "Export as CSV...", "ExportCSVButton");
    print_ = MakeScanButton(this, "Print...", "PrintButton");
    paste_ = MakeScanButton(this, "Paste To Excel", "PasteToExcelButton");
    auto* help = MakeScanButton(this, "Help", "cmdHelp");
    auto* close = MakeScanButton(this, "Close", "CloseButton");
    AddButtonRow("AbortButton", {export_, print_, paste_, help, close});

    connect(portfolios_, &QListWidget::currentRowChanged, this, [this] { LoadChartList('D'); });
    connect(scan_, &QPushButton::clicked, this, [this] { Scan(); });
    connect(export_, &QPushButton::clicked, this, [this] { Export(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(paste_, &QPushButton::clicked, this, [this] { Paste(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(110); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    connect(view_, &QTableWidget::cellClicked, this, [this](int row, int col) { CellClicked(row, col); });
}

TQVOscScanSettings TQVOscillatorWeeklytoDailyScanForm::Settings() const {
    TQVOscScanSettings s;
    int32_t* weekly[] = {&s.rsi, &s.stoch, &s.ma1, &s.ma2, &s.upper, &s.lower};
    int32_t* crossover[] = {&s.x_rsi, &s.x_stoch, &s.x_ma1, &s.x_ma2, &s.x_upper, &s.x_lower};
    for (size_t k = 0; k < 6; ++k) {
        *weekly[k] = weekly_[k]->value();
        *crossover[k] = crossover_[k]->value();
    }
    s.portfolio = SelectedListNumber(portfolios_);
    if (s.portfolio <= 0) s.portfolio = -1;
    s.assume_weekly_complete = assume_weekly_->isChecked();
    return s;
}

void TQVOscillatorWeeklytoDailyScanForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Coming back from minimized keeps the typed values and the results.
    if (scanning_ || event->spontaneous()) return;
    if (!LoadPortfolioList()) {
        UpdateButtons();
        ShowMessageBox("Unable to open portfolios");
        return;
    }
    paste_->show();
    date_->SetDate(QDate::currentDate());
    grid_.Clear(1);
    row_charts_.assign(1, 0);
    const TQVOscScanSettings s = ReadQVOscScanSettings();
    const int32_t weekly[] = {s.rsi, s.stoch, s.ma1, s.ma2, s.upper, s.lower};
    const int32_t crossover[] = {s.x_rsi, s.x_stoch, s.x_ma1, s.x_ma2, s.x_upper, s.x_lower};
    for (size_t k = 0; k < 6; ++k) {
        weekly_[k]->setValue(weekly[k]);
        crossover_[k]->setValue(crossover[k]);
    }
    settings_read_ = true;
    if (!(s.portfolio > 0 && SelectListNumber(portfolios_, s.portfolio)) && portfolios_->count() > 0)
        portfolios_->setCurrentRow(0);
    RefreshGrid();
    UpdateButtons();
}

void TQVOscillatorWeeklytoDailyScanForm::closeEvent(QCloseEvent* event) {
    if (scanning_) stop_flag_ = true;
    if (settings_read_) WriteQVOscScanSettings(Settings());
    QDialog::closeEvent(event);
}

void TQVOscillatorWeeklytoDailyScanForm::RefreshGrid() {
    const char* headers[] = {"", "Date of Weekly Scan", "Weekly Oscillator", "Daily Crossover"};
    for (int c = 0; c < 4; ++c) grid_.SetCell(c, 0, headers[c]);
    ShowScanGrid(view_, grid_, [this](int c, int r) { return QVOscCellColor(grid_, c, r); });
    view_->setColumnWidth(1, 130);
    view_->setColumnWidth(2, 130);
    view_->setColumnWidth(3, 140);
    view_->setColumnWidth(0, std::max(120, view_->viewport()->width() - 400));
}

void TQVOscillatorWeeklytoDailyScanForm::UpdateButtons() {
    const bool rows = grid_.RowCount() > 1;
    scan_->setEnabled(!scanning_ && tables_loaded_ && !chart_rows_.empty());
    stop_->setEnabled(scanning_);
    export_->setEnabled(!scanning_ && rows);
    print_->setEnabled(!scanning_ && rows);
    paste_->setEnabled(!scanning_ && rows);
}

int32_t TQVOscillatorWeeklytoDailyScanForm::RowChartNumber(int row) const {
    return row > 0 && row < static_cast<int>(row_charts_.size()) ? row_charts_[static_cast<size_t>(row)] : 0;
}

void TQVOscillatorWeeklytoDailyScanForm::Scan() {
    if (scanning_) return;
    if (!CheckNumberFields(this)) return;  // a scan runs only with the numbers typed
    grid_.Clear(1);
    row_charts_.assign(1, 0);
    RefreshGrid();
    const TQVOscScanSettings s = Settings();
    const double date = ScanDateSerial(date_->Date());
    ScanPortfolioCharts('D', [&](const TChartRow& c, TChart& daily) {
        auto weekly = LoadScanChart(c.chart_no, 'W', GetDbFolder());
        if (auto row = ScanChart(daily, weekly.get(), date, s)) {
            grid_.AddRow({row->name, row->date, row->state, row->crossover});
            row_charts_.push_back(row->chart_no);
            RefreshGrid();
        }
    });
}

void TQVOscillatorWeeklytoDailyScanForm::CellClicked(int row, int col) {
    const int32_t chart_no = RowChartNumber(row + 1);
    if (col != 0 || chart_no <= 0 || !ScanHost()) return;
    ScanHost()->PostScanChart(chart_no, 0);
}

void TQVOscillatorWeeklytoDailyScanForm::Print() {
    PrintScanGrid(this, grid_, ScanGridWidths(view_),
                  "QV Dual Time Frame Momentum Reversal Scan\n\nPortfolio - " + PortfolioName());
}

void TQVOscillatorWeeklytoDailyScanForm::Export() {
    try {
        ExportScanGrid(this, grid_, "csv files (*.csv)|*.csv", "csv", false, windowTitle().toStdString());
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TQVOscillatorWeeklytoDailyScanForm::Paste() {
    try {
        PasteGridToExcel(grid_, ScanGridWidths(view_), [this](int c, int r) { return QVOscCellColor(grid_, c, r); },
                         "QVDualTimeFrameScan");
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}
