// roc_scan_form.cpp — see roc_scan_form.h.
#include "live/ui/roc_scan_form.h"
#include "core/ui/date_field.h"

#include "core/ui/number_field.h"

#include "common/civil_date.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "live/ui/scan_grid_view.h"
#include "live/ui/scan_paste.h"
#include "tools/ui/roll_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kRocOscNames[] = {"Daily", "Weekly", "Monthly"};

}  // namespace

TRocAndQVOscScanForm::TRocAndQVOscScanForm(QWidget* owner)
    : TScanFormBase(owner, "RocAndQVOscScanForm", "Roc And QV Oscillator Scan") {
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    roll_bar_->SetShowClose(false);
    BuildControls();
    UpdateButtons();
}

TRocAndQVOscScanForm::~TRocAndQVOscScanForm() = default;

void TRocAndQVOscScanForm::BuildControls() {
    auto* upper = new QHBoxLayout;
    top_->addLayout(upper);
    upper->addLayout(AddListColumn("PortfolioGrid", "Charts", "ChartGrid"));

    auto* settings = new QVBoxLayout;
    auto* look_backs = new QGroupBox("Rate of Change", this);
    auto* lg = new QGridLayout(look_backs);
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        show_[i] = new QCheckBox("Show", look_backs);
        show_[i]->setObjectName("Show" + n);
        counts_[i] = MakeScanSpin(look_backs, "Barsback" + n, 1, 999);
        SetNumberFieldCaption(counts_[i], "Rate of Change " + n);
        units_[i] = new QComboBox(look_backs);
        units_[i]->setObjectName("Interval" + n);
        units_[i]->addItems({"Days", "Weeks", "Months"});
        lg->addWidget(show_[i], i, 0);
        lg->addWidget(counts_[i], i, 1);
        lg->addWidget(units_[i], i, 2);
        connect(show_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            counts_[i]->setEnabled(on);
            units_[i]->setEnabled(on);
        });
        SetNumberFieldEnabledBy(counts_[i], show_[i]);
    }
    settings->addWidget(look_backs);

    auto* oscs = new QGroupBox("QV Oscillator", this);
    auto* og = new QGridLayout(oscs);
    const char* heads[] = {"RSI", "Stoch", "MA1", "MA2", "Upper", "Lower"};
    for (int k = 0; k < 6; ++k) og->addWidget(new QLabel(heads[k], oscs), 0, k + 1);
    for (int r = 0; r < 3; ++r) {
        TOscRow& row = osc_[r];
        row.wanted = new QCheckBox(kRocOscNames[r], oscs);
        row.wanted->setObjectName(kRocOscNames[r]);
        og->addWidget(row.wanted, r + 1, 0);
        row.fields = AddScanOscillatorRow(oscs, og, r + 1, 1, kRocOscNames[r]);
    }
    settings->addWidget(oscs);

    auto* dates = new QHBoxLayout;
    auto* date_label = new QLabel("Scan date", this);
    dates->addWidget(date_label);
    date_ = new TDateField(UserShortDateFormat(), this);
    date_->setObjectName("ScanDate");
    date_label->setBuddy(date_);
    dates->addWidget(date_);
    assume_weekly_ = new QCheckBox("Assume last weekly bar is complete", this);
    assume_weekly_->setObjectName("AssumeWeeklyComplete");
    assume_monthly_ = new QCheckBox("Assume last monthly bar is complete", this);
    assume_monthly_->setObjectName("AssumeMonthlyComplete");
    dates->addWidget(assume_weekly_);
    dates->addWidget(assume_monthly_);
    settings->addLayout(dates);

    auto* standard = new QHBoxLayout;
    standard->addWidget(new QLabel("Standard", this));
    standard_name_ = new QLineEdit(this);
    standard_name_->setObjectName("StandardName");
    standard_name_->setReadOnly(true);
    standard_name_->setFrame(true);
    standard->addWidget(standard_name_);
    select_standard_ = MakeScanButton(this, "Select As Standard", "SelectStandard");
    clear_standard_ = MakeScanButton(this, "Clear Standard", "ClearStandard");
    standard->addWidget(select_standard_);
    standard->addWidget(clear_standard_);
    settings->addLayout(standard);
    upper->addLayout(settings);

    AddResultsView("ResultsGrid")->setMinimumHeight(220);
    print_ = MakeScanButton(this, "Print", "PrintButton");
    export_csv_ = MakeScanButton(this, "Export as CSV", "ExportCsvButton");
    export_html_ = MakeScanButton(this, "Export as HTML", "ExportHtmlButton");
    paste_ = MakeScanButton(this, "Paste to Excel", "PasteButton");
    auto* help = MakeScanButton(this, "Help", "HelpButton");
    auto* close = MakeScanButton(this, "Close", "CloseButton");
    AddButtonRow("StopButton", {print_, export_csv_, export_html_, paste_, help, close});

    connect(portfolios_, &QListWidget::currentRowChanged, this, [this] { PortfolioChosen(); });
    connect(charts_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(select_standard_, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = charts_->currentItem();
        if (!item) return;
        standard_no_ = item->data(Qt::UserRole).toInt();
        standard_name_->setText(item->text());
        UpdateButtons();
    });
    connect(clear_standard_, &QPushButton::clicked, this, [this] {
        standard_no_ = 0;
        standard_name_->clear();
        UpdateButtons();
    });
    for (QCheckBox* b : show_) connect(b, &QCheckBox::toggled, this, [this] { WriteHeaders(); });
    connect(scan_, &QPushButton::clicked, this, [this] { Scan(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(export_csv_, &QPushButton::clicked, this, [this] { Export(false); });
    connect(export_html_, &QPushButton::clicked, this, [this] { Export(true); });
    connect(paste_, &QPushButton::clicked, this, [this] { Paste(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(101); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
}

TRocScanSettings TRocAndQVOscScanForm::Settings() const {
    TRocScanSettings s;
    for (size_t i = 0; i < 4; ++i) {
        s.look_backs[i].show = show_[i]->isChecked();
        s.look_backs[i].count = counts_[i]->value();
        s.look_backs[i].unit = units_[i]->currentIndex();
    }
    for (size_t r = 0; r < 3; ++r) {
        TRocOscillator& o = s.oscillators[r];
        o.wanted = osc_[r].wanted->isChecked();
        int32_t* values[] = {&o.rsi, &o.stoch, &o.ma1, &o.ma2, &o.upper, &o.lower};
        for (size_t k = 0; k < 6; ++k) *values[k] = osc_[r].fields[k]->value();
    }
    s.portfolio = SelectedListNumber(portfolios_);
    if (s.portfolio <= 0) s.portfolio = -1;
    s.assume_weekly_complete = assume_weekly_->isChecked();
    s.assume_monthly_complete = assume_monthly_->isChecked();
    return s;
}

void TRocAndQVOscScanForm::ApplySettings(const TRocScanSettings& s) {
    for (size_t i = 0; i < 4; ++i) {
        show_[i]->setChecked(s.look_backs[i].show);
        counts_[i]->setValue(s.look_backs[i].count);
        units_[i]->setCurrentIndex(s.look_backs[i].unit);
        counts_[i]->setEnabled(s.look_backs[i].show);
        units_[i]->setEnabled(s.look_backs[i].show);
    }
    for (size_t r = 0; r < 3; ++r) {
        const TRocOscillator& o = s.oscillators[r];
        osc_[r].wanted->setChecked(o.wanted);
        const int32_t values[] = {o.rsi, o.stoch, o.ma1, o.ma2, o.upper, o.lower};
        for (size_t k = 0; k < 6; ++k) osc_[r].fields[k]->setValue(values[k]);
    }
    if (s.portfolio > 0) SelectListNumber(portfolios_, s.portfolio);
}

void TRocAndQVOscScanForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Coming back from minimized keeps the typed values and the results.
    if (scanning_ || event->spontaneous()) return;
    for (TOscRow& row : osc_) {
        row.fields[4]->setValue(80);
        row.fields[5]->setValue(20);
    }
    for (QComboBox* u : units_) u->setCurrentIndex(0);
    if (!LoadPortfolioList()) {
        UpdateButtons();
        ShowMessageBox("Unable to open portfolios");
        return;
    }
    ApplySettings(ReadRocScanSettings());
    settings_read_ = true;
    if (portfolios_->currentRow() < 0 && portfolios_->count() > 0) portfolios_->setCurrentRow(0);
    date_->SetDate(QDate::currentDate());
    grid_.Clear(1);
    WriteHeaders();
    UpdateButtons();
}

void TRocAndQVOscScanForm::closeEvent(QCloseEvent* event) {
    if (scanning_) stop_flag_ = true;
    // Settings never read (the tables did not load) are not written over
    // what is stored with the controls' defaults.
    if (settings_read_) WriteRocScanSettings(Settings());
    QDialog::closeEvent(event);
}

void TRocAndQVOscScanForm::PortfolioChosen() {
    LoadChartList('D');
    standard_no_ = 0;
    standard_name_->clear();
    UpdateButtons();
}

void TRocAndQVOscScanForm::WriteHeaders() {
    const auto headers = RocScanHeaders(Settings());
    for (int c = 0; c < kRocColumns; ++c) grid_.SetCell(c, 0, headers[static_cast<size_t>(c)]);
    RefreshGrid();
}

int32_t TRocAndQVOscScanForm::CellColor(int col, int row) const {
    return RocCellColor(grid_, col, row, standard_no_ > 0);
}

void TRocAndQVOscScanForm::RefreshGrid() {
    ShowScanGrid(view_, grid_, [this](int c, int r) { return CellColor(c, r); });
    for (int c = 1; c < kRocColumns; ++c) view_->setColumnWidth(c, 80);
    // Column 0 takes the width the others leave.
    int others = 0;
    for (int c = 1; c < kRocColumns; ++c) others += view_->columnWidth(c);
    view_->setColumnWidth(0, std::max(120, view_->viewport()->width() - others));
}

void TRocAndQVOscScanForm::UpdateButtons() {
    const bool rows = grid_.RowCount() > 1;
    scan_->setEnabled(!scanning_ && tables_loaded_ && !chart_rows_.empty());
    stop_->setEnabled(scanning_);
    select_standard_->setEnabled(!scanning_ && SelectedListNumber(charts_) > 0);
    clear_standard_->setEnabled(!scanning_ && standard_no_ > 0);
    export_csv_->setEnabled(!scanning_ && exported_enabled_);
    export_html_->setEnabled(!scanning_ && exported_enabled_);
    paste_->setEnabled(!scanning_ && rows);
    print_->setEnabled(!scanning_);
}

void TRocAndQVOscScanForm::Scan() {
    if (scanning_) return;
    if (!CheckNumberFields(this)) return;  // a scan runs only with the numbers typed
    grid_.Clear(1);
    WriteHeaders();
    const TRocScanSettings s = Settings();
    const double date = ScanDateSerial(date_->Date());
    const bool weekly_wanted = s.oscillators[kRocWeekly].wanted;
    const bool monthly_wanted = s.oscillators[kRocMonthly].wanted;
    const std::filesystem::path db = GetDbFolder();
    // The daily chart given; its weekly and monthly charts when wanted.
    auto add_row = [&](int32_t number, const TChart& daily) {
        auto weekly = weekly_wanted ? LoadScanChart(number, 'W', db) : nullptr;
        auto monthly = monthly_wanted ? LoadScanChart(number, 'M', db) : nullptr;
        grid_.AddRow(RocScanRow(daily, weekly.get(), monthly.get(), date, s));
    };
    if (standard_no_ > 0) {
        try {
            if (auto daily = LoadScanChart(standard_no_, 'D', db)) {
                add_row(standard_no_, *daily);
                grid_.AddRow();
            }
        } catch (const std::exception& e) {
            Log().LogError(e.what());
        }
    }
    const bool finished = ScanPortfolioCharts('D', [&](const TChartRow& c, TChart& daily) {
        add_row(c.chart_no, daily);
        RefreshGrid();
    });
    if (finished) {
        exported_enabled_ = true;
        if (view_->rowCount() > 0) view_->setCurrentCell(0, 0);
    }
    RefreshGrid();
    UpdateButtons();
}

void TRocAndQVOscScanForm::Print() {
    const TRocScanSettings s = Settings();
    std::string title = "Portfolio: " + PortfolioName();
    if (!standard_name_->text().isEmpty()) title += "\nStandard Chart: " + standard_name_->text().toStdString();
    for (int r = 0; r < 3; ++r) {
        const TRocOscillator& o = s.oscillators[static_cast<size_t>(r)];
        if (!o.wanted) continue;
        char line[200];
        std::snprintf(line, sizeof line, "%s:  RSI = %d, Stoch = %d, MA1 = %d, MA2 = %d, Upper = %d%%, Lower = %d%%",
                      kRocOscNames[r], o.rsi, o.stoch, o.ma1, o.ma2, o.upper, o.lower);
        title += "\n" + std::string(line);
    }
    title += "\n";
    PrintScanGrid(this, grid_, ScanGridWidths(view_), title);
}

void TRocAndQVOscScanForm::Export(bool html) {
    try {
        if (html) ExportScanGrid(this, grid_, "HTML Files|*.html", "html", true, windowTitle().toStdString());
        else ExportScanGrid(this, grid_, "CSV Files|*.csv", "csv", false, windowTitle().toStdString());
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TRocAndQVOscScanForm::Paste() {
    try {
        PasteGridToExcel(grid_, ScanGridWidths(view_), [this](int c, int r) { return CellColor(c, r); },
                         "RocAndQVOscScan");
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}
