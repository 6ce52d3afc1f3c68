/*
 * Tabulates first, high, low and last prices with their dates for the weeks or months among a
 * chart pane's visible bars, and saves the table as CSV. Rebuild collects the bars, has
 * BuildIntervalHighLow group them and refills the grid; it runs at the end of the constructor and
 * after each change of interval or "Use Closes". Saving reads the grid's own text through Cells,
 * so the file matches the last rebuild. Nothing here follows the chart, so a scrolled view shows
 * only at the next rebuild.
 */
#include "tools/ui/interval_high_low_form.h"

#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "platform/file_replace.h"
#include "shell/base/pending_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The price columns the eye follows: high and low with their dates.
bool IsShadedColumn(int column) { return column == 2 || column == 3 || column == 6 || column == 7; }
const QColor kIntervalHighLowFormPaleYellow(255, 255, 232);  // 15269887 as $00BBGGRR

}  // namespace

// The form keeps a reference to the pane, and Rebuild reads it again on each change, so the pane
// must outlive the form.
TIntervalHighLowForm::TIntervalHighLowForm(TQvChartBox& box, QWidget* parent) : QDialog(parent), box_(box) {
    setObjectName("IntervalHighLowForm");
    setWindowTitle("Interval High Low");
    interval_ = new QComboBox(this);
    interval_->setObjectName("IntervalComboBox");
    interval_->addItems({"Weekly", "Monthly"});
    use_closes_ = new QCheckBox("Use Closes", this);
    use_closes_->setObjectName("UseClosesCheckBox");
    grid_ = new QTableWidget(this);
    grid_->setObjectName("IntervalGrid");
    grid_->setColumnCount(8);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long dates are cut at the column's edge rather than doubling the rows.
    grid_->setWordWrap(false);
    grid_->setMinimumSize(880, 300);
    QPushButton* save = MakeDialogButton(this, "Save...", "SaveButton");
    QPushButton* close = MakeDialogButton(this, "Close", "CloseButton");
    connect(save, &QPushButton::clicked, this, &TIntervalHighLowForm::SaveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after addItems, because filling an empty combo box already changes its current
    // index.
    connect(interval_, &QComboBox::currentIndexChanged, this, &TIntervalHighLowForm::Rebuild);
    connect(use_closes_, &QCheckBox::toggled, this, &TIntervalHighLowForm::Rebuild);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Interval", this));
    top->addWidget(interval_);
    top->addWidget(use_closes_);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    Rebuild();
}

void TIntervalHighLowForm::Rebuild() {
    const bool closes = use_closes_->isChecked();
    // The index follows the order given to addItems: 1 is "Monthly", and anything else, also no
    // selection, counts as weekly.
    const TIntervalKind kind = interval_->currentIndex() == 1 ? TIntervalKind::kMonthly : TIntervalKind::kWeekly;
    QStringList header;
    for (const std::string& h : IntervalHighLowHeader(closes)) header << QString::fromStdString(h);
    grid_->setHorizontalHeaderLabels(header);
    for (int c : {0, 2, 4, 6}) grid_->setColumnWidth(c, 100);

    std::vector<TBar> bars;
    const TChart* chart = box_.GetChart();
    if (chart) {
        // Visible bars that hold prices: future bars beyond the last real one have none.
        const TChartView& view = box_.View();
        // Both ends are clamped. With a view of bars 150 to 220 and a last real bar of 200, bars
        // 150 to 200 are taken; when first ends up above last, none are.
        const int first = std::max(1, view.FirstVisibleBar);
        const int last = std::min(view.LastVisibleBar, chart->LastBarIndex());
        for (int i = first; i <= last; ++i) bars.push_back(chart->GetBar(i));
    }
    const std::vector<TIntervalHighLowRow> rows = BuildIntervalHighLow(bars, kind, closes);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TIntervalHighLowRow& row = rows[r];
        const double dates[4] = {row.first_date, row.high_date, row.low_date, row.last_date};
        const float prices[4] = {row.first, row.high, row.low, row.last};
        // Each k fills a date and price pair in columns 2k and 2k + 1, so the high (k = 1) lands
        // in columns 2 and 3. The two arrays must keep the same order as the header names.
        for (int k = 0; k < 4; ++k) {
            const QString date = QString::fromStdString(chart->FormatLongDate(dates[k]));
            const QString price = QString::fromStdString(chart->FormatPrice(false, false, prices[k]));
            // The table owns its items and deletes the one it replaces, so repeated rebuilds leave
            // none behind.
            grid_->setItem(r, 2 * k, new QTableWidgetItem(date));
            grid_->setItem(r, 2 * k + 1, new QTableWidgetItem(price));
        }
        for (int c = 0; c < 8; ++c) grid_->item(r, c)->setBackground(IsShadedColumn(c) ? kIntervalHighLowFormPaleYellow : Qt::white);
    }
    // The date columns as wide as their longest date (100 at least), and the
    // grid wide enough to show them all.
    int total = 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    // Even columns hold dates. One that needs 130 pixels gets 130, one that needs 80 gets 100;
    // price columns keep their width but still count in the total.
    for (int c = 0; c < grid_->columnCount(); ++c) {
        if (c % 2 == 0) {
            grid_->resizeColumnToContents(c);
            if (grid_->columnWidth(c) < 100) grid_->setColumnWidth(c, 100);
        }
        total += grid_->columnWidth(c);
    }
    grid_->setMinimumWidth(std::max(880, total));
}

std::vector<std::vector<std::string>> TIntervalHighLowForm::Cells() const {
    std::vector<std::vector<std::string>> cells(1);
    // Reads a header item in every column without a null check, so IntervalHighLowHeader has to
    // supply eight names.
    for (int c = 0; c < grid_->columnCount(); ++c)
        cells[0].push_back(grid_->horizontalHeaderItem(c)->text().toStdString());
    for (int r = 0; r < grid_->rowCount(); ++r) {
        cells.emplace_back();
        for (int c = 0; c < grid_->columnCount(); ++c)
            cells.back().push_back(grid_->item(r, c) ? grid_->item(r, c)->text().toStdString() : std::string());
    }
    return cells;
}

// On failure the reason from ReplaceFileContents is shown here, so callers need not report it
// again.
bool TIntervalHighLowForm::SaveTo(const QString& path) {
    std::string why;
    if (!platform::ReplaceFileContents(path.toStdString(), FormatCsv(Cells()), &why)) {
        ShowMessageBox("Unable to save \"" + path.toStdString() + "\": " + why);
        return false;
    }
    return true;
}

void TIntervalHighLowForm::SaveClick() {
    const std::string path = BrowseSaveFile(this, "", "|*.csv", "csv", "", {.title = "Save"});
    // An empty path means no file was chosen, and nothing is written.
    if (!path.empty()) SaveTo(QString::fromStdString(path));
}

void InstallIntervalHighLowForm() {
    // The caller owns the dialog through the returned pointer, even though it also has `owner` as
    // its Qt parent.
    PendingForms().IntervalHighLow.Fill([](QWidget* owner, TQvChartBox& box) -> std::unique_ptr<QDialog> {
        return std::make_unique<TIntervalHighLowForm>(box, owner);
    });
}
