// scan_form_base.cpp — see scan_form_base.h.
#include "live/ui/scan_form_base.h"

#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "live/ui/scan_grid_view.h"
#include "tools/ui/roll_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSizePolicy>
#include <QTableWidget>
#include <QVBoxLayout>

TScanFormBase::TScanFormBase(QWidget* owner, const char* object_name, const char* caption) : QDialog(owner) {
    setObjectName(object_name);
    setWindowTitle(caption);
    setModal(false);
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->SetCaption(windowTitle());
    top_ = new QVBoxLayout(this);
}

QVBoxLayout* TScanFormBase::AddListColumn(const char* portfolios_name, const char* charts_label,
                                          const char* charts_name) {
    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel("Portfolios", this));
    portfolios_ = new QListWidget(this);
    portfolios_->setObjectName(portfolios_name);
    lists->addWidget(portfolios_);
    lists->addWidget(new QLabel(charts_label, this));
    charts_ = new QListWidget(this);
    charts_->setObjectName(charts_name);
    lists->addWidget(charts_);
    return lists;
}

QTableWidget* TScanFormBase::AddResultsView(const char* name) {
    view_ = new QTableWidget(this);
    view_->setObjectName(name);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->setMinimumHeight(200);
    top_->addWidget(view_);
    return view_;
}

QHBoxLayout* TScanFormBase::AddButtonRow(const char* stop_name, const std::vector<QPushButton*>& right) {
    auto* buttons = new QHBoxLayout;
    scan_ = MakeScanButton(this, "Scan", "ScanButton");
    stop_ = MakeScanButton(this, "Stop", stop_name);
    progress_ = new QLabel(this);
    progress_->setObjectName("ProgressLabel");
    // The progress names the chart being read: it takes the room the row
    // has, and a long name never widens the window.
    progress_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(scan_);
    buttons->addWidget(stop_);
    buttons->addWidget(progress_, 1);
    for (QPushButton* b : right) buttons->addWidget(b);
    top_->addLayout(buttons);
    connect(stop_, &QPushButton::clicked, this, [this] { stop_flag_ = true; });
    return buttons;
}

bool TScanFormBase::LoadPortfolioList() {
    try {
        FillPortfolioList(portfolios_, LoadScanPortfolios(GetDbFolder()));
        tables_loaded_ = true;
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
        tables_loaded_ = false;
    }
    return tables_loaded_;
}

void TScanFormBase::LoadChartList(char type) {
    chart_rows_.clear();
    const int number = SelectedListNumber(portfolios_);
    if (tables_loaded_ && number != 0) {
        try {
            chart_rows_ = LoadScanCharts(GetDbFolder(), number, type);
        } catch (const std::exception& e) {
            Log().LogError(e.what());
        }
    }
    FillChartList(charts_, chart_rows_);
    UpdateButtons();
}

std::string TScanFormBase::PortfolioName() const {
    const QListWidgetItem* item = portfolios_->currentItem();
    return item ? item->text().toStdString() : std::string();
}

bool TScanFormBase::ScanEach(int total, const std::function<std::string(int)>& name,
                             const std::function<void(int)>& one) {
    stop_flag_ = false;
    scanning_ = true;
    UpdateButtons();
    QApplication::processEvents();
    bool stopped = false;
    for (int i = 0; i < total; ++i) {
        progress_->setText(QString::fromStdString(ScanProgressText(i + 1, total, name(i))));
        try {
            one(i);
        } catch (const std::exception& e) {
            // One chart's failure skips only that chart.
            Log().LogDebug("Scan of " + name(i) + ": " + e.what());
        }
        QApplication::processEvents();
        if (stop_flag_) {
            stopped = true;
            break;
        }
    }
    scanning_ = false;
    progress_->setText(stopped ? "Stopped" : "");
    UpdateButtons();
    return !stopped;
}

bool TScanFormBase::ScanPortfolioCharts(char interval, const std::function<void(const TChartRow&, TChart&)>& one) {
    const std::vector<TChartRow> charts = chart_rows_;
    return ScanEach(
        static_cast<int>(charts.size()), [&](int i) { return charts[static_cast<size_t>(i)].name; },
        [&](int i) {
            const TChartRow& c = charts[static_cast<size_t>(i)];
            std::unique_ptr<TChart> chart = LoadScanChart(c.chart_no, interval ? interval : c.type, GetDbFolder());
            if (!chart) {
                Log().LogError("Unable to open chart #" + std::to_string(c.chart_no));
                return;
            }
            one(c, *chart);
        });
}
