// browse_bar_list_form.cpp — see browse_bar_list_form.h.
#include "chart/ui/browse_bar_list_form.h"

#include "chart/bar_browse_rows.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_window_services.h"
#include "core/chart.h"
#include "core/ui/control_helpers.h"
#include "core/ui/grid_columns.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kBarGridRowHeight = 17;
constexpr int kBarGridDateWidth = 188;
// More rows than this and the grid opens at the end of the list.
constexpr int kBarGridScrollRows = 31;
}  // namespace

TBrowseBarListForm::TBrowseBarListForm(QWidget* owner, TQvChartBox& pane) : QDialog(owner), pane_(pane) {
    setObjectName("BrowseBarListForm");
    TChart* chart = pane_.GetChart();
    setWindowTitle(QString::fromStdString(chart ? chart->GetName() : std::string()));
    resize(760, 560);

    bar_count_label_ = new QLabel("0 Bars", this);
    bar_count_label_->setObjectName("BarCountLabel");
    high_label_ = new QLabel(this);
    high_label_->setObjectName("highLabel");
    low_label_ = new QLabel(this);
    low_label_->setObjectName("lowlabel");

    grid_ = new QTableWidget(this);
    grid_->setObjectName("BarDisplayGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(kBarGridRowHeight);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setColumnCount(9);
    grid_->setHorizontalHeaderLabels(
        {" Date", " Open", " High", " Low", " Close", " Change", " Range", " Volume", " Op Int"});

    auto* close = MakeDialogButton(this, "Close", "cmdClose");
    auto* export_button = MakeDialogButton(this, "Export as CSV", "ExportButton");
    export_button->setToolTip("Export visible bars");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_button, &QPushButton::clicked, this, [this] { ExportClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(bar_count_label_);
    top->addStretch();
    top->addWidget(high_label_);
    top->addSpacing(16);
    top->addWidget(low_label_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(export_button);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    FillGrid();
}

void TBrowseBarListForm::showEvent(QShowEvent* e) {
    if (e->spontaneous()) {  // back from minimized: as it was
        QDialog::showEvent(e);
        return;
    }
    // Laid out now: the columns fill the grid's width.
    grid_->setColumnWidth(0, kBarGridDateWidth);
    FitGridColumn(grid_, 0);
    // A narrow grid keeps the whole date readable.
    if (grid_->columnWidth(0) < kBarGridDateWidth) grid_->setColumnWidth(0, kBarGridDateWidth);
    // Columns wider than the grid widen the window rather than scroll out of sight.
    ShowAllColumns(grid_);
    // At that width before the dialog is placed over its owner's middle:
    // widened after, it would grow to the right, past the owner's edge.
    layout()->activate();
    QDialog::showEvent(e);
    // The end of a long list is in view (the header counts as a row), from its first column.
    if (grid_->rowCount() + 1 > kBarGridScrollRows)
        grid_->scrollToItem(grid_->item(grid_->rowCount() - 16, 0), QAbstractItemView::PositionAtTop);
    grid_->horizontalScrollBar()->setValue(0);
}

void TBrowseBarListForm::FillGrid() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TChart* chart = pane_.GetChart();
    TBarBrowseList list;
    if (chart) list = BuildBarBrowseList(*chart, pane_.View().FirstVisibleBar, pane_.View().LastVisibleBar);
    first_ = list.first;
    last_ = list.last;
    grid_->setRowCount(static_cast<int>(list.rows.size()));
    for (int r = 0; r < static_cast<int>(list.rows.size()); ++r)
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(list.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    if (chart) bar_count_label_->setText(QString::fromStdString(list.count_text));
    high_label_->setText(QString::fromStdString(list.high_text));
    low_label_->setText(QString::fromStdString(list.low_text));
    QGuiApplication::restoreOverrideCursor();
}

void TBrowseBarListForm::ExportClick() {
    if (TChart* chart = pane_.GetChart()) ChartWindowServices().ExportBarsToCsv(*chart, first_, last_);
}

std::unique_ptr<QDialog> MakeBrowseBarListForm(QWidget* owner, TQvChartBox& pane) {
    return std::make_unique<TBrowseBarListForm>(owner, pane);
}
