// scan_results_form.cpp — see scan_results_form.h.
#include "portfolio/ui/scan_results_form.h"

#include "core/date_locale.h"
#include "core/folders.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/grid_columns.h"
#include "core/ui/help.h"
#include "live/scan_utilities.h"
#include "tools/ui/table_printer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace scan_results_form {

constexpr int kHelpContext = 4300;

// A date cell as ScanDateTimeText wrote it: the short date, and for an
// intraday result its time of day "h:nn" after a blank.
std::optional<double> DateOfText(std::string_view text) {
    try {
        size_t end = 0;
        // The parser sets end to where the date stops; what follows, trimmed, is either nothing or
        // the time of day.
        const double day = ParseShortDatePrefix(text, CurrentDateLocale().ShortDateFormat, end);
        const std::string rest = Trim(std::string(text.substr(end)));
        if (rest.empty()) return day;
        const size_t colon = rest.find(':');
        // One or two hour digits, the colon and exactly two more characters: "9:30" has its colon
        // at 1 and size 4, which fits, while "9:3" does not. With no colon, find returns npos,
        // which is above 2 and is refused here too.
        if (colon == 0 || colon > 2 || rest.size() != colon + 3) return std::nullopt;
        int parts[2] = {0, 0};
        for (size_t i = 0; i < rest.size(); ++i) {
            if (i == colon) continue;
            if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
            int& part = parts[i < colon ? 0 : 1];
            // Builds each number digit by digit, so "14:05" ends as 14 and 5.
            part = part * 10 + (rest[i] - '0');
        }
        if (parts[0] > 23 || parts[1] > 59) return std::nullopt;
        // Adding the time to the day lets several results of one day sort by their time.
        return day + EncodeTime(parts[0], parts[1]);
    } catch (const std::exception&) {
        // A text the date parser throws on counts as having no date, so one odd cell does not
        // break off the sort.
        return std::nullopt;
    }
}

}  // namespace scan_results_form

TfrmScanResults::TfrmScanResults(QWidget* parent) : QDialog(parent) {
    setObjectName("frmScanResults");
    auto* top = new QVBoxLayout(this);
    auto* sort_label = new QLabel("Click column heading to sort on that column.", this);
    sort_label->setObjectName("SortLabel");
    top->addWidget(sort_label);
    period_ = new QLabel(this);
    period_->setObjectName("PeriodLabel");
    top->addWidget(period_);
    grid_ = new QTableWidget(this);
    grid_->setObjectName("ResultGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setSectionsClickable(true);
    // The last column takes what is left of the grid's width.
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The header passes the index of the clicked column straight to SortByColumn.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmScanResults::SortByColumn);
    top->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    QPushButton* print = MakeDialogButton(this, "&Print", "PrintButton");
    QPushButton* export_button = MakeDialogButton(this, "&Export", "ExportButton");
    borders_ = new QCheckBox(" Print with col/row borders", this);
    borders_->setObjectName("BordersBox");
    QPushButton* close = MakeDialogButton(this, "Close", "CloseButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    row->addWidget(print);
    row->addWidget(export_button);
    row->addWidget(borders_);
    row->addStretch(1);
    row->addWidget(close);
    row->addWidget(help);
    top->addLayout(row);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(export_button, &QPushButton::clicked, this, [this] { Export(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(scan_results_form::kHelpContext); });
    resize(720, 420);
}

void TfrmScanResults::SetColumns(const std::vector<TScanColumn>& columns) {
    // The data lives in results_ and the grid widget is only a view of it, so each change to the
    // results needs a ShowRows to become visible.
    results_.SetColumns(columns);
    ShowRows();
}

void TfrmScanResults::SetPeriodText(const QString& text) { period_->setText(text); }

void TfrmScanResults::ShowRows() {
    const TStringTable& table = results_.Table();
    const std::vector<TScanColumn>& columns = results_.Columns();
    // Drops the old items and headings but keeps the grid's size, so the counts are set next and
    // the headings after them.
    grid_->clear();
    grid_->setColumnCount(table.ColCount());
    // Row 0 of the table holds the headings, so a table of 6 rows gives 5 grid rows and table row
    // r lands in grid row r - 1.
    grid_->setRowCount(table.RowCount() - 1);
    QStringList headings;
    for (int c = 0; c < table.ColCount(); ++c) headings << QString::fromStdString(table.Cell(c, 0));
    grid_->setHorizontalHeaderLabels(headings);
    for (int r = 1; r < table.RowCount(); ++r)
        for (int c = 0; c < table.ColCount(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(table.Cell(c, r)));
            // The table may have more columns than the column list describes; the bounds check
            // leaves those left-aligned. An alignment of 1 means right.
            const bool right = c < static_cast<int>(columns.size()) && columns[static_cast<size_t>(c)].alignment == 1;
            item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            grid_->setItem(r - 1, c, item);
        }
    // Widths come from the column list on each call, so a width the user dragged is not kept
    // through a sort.
    for (size_t c = 0; c < columns.size(); ++c) grid_->setColumnWidth(static_cast<int>(c), columns[c].width);
    ShowAllColumns(grid_);
}

void TfrmScanResults::SortByColumn(int column) {
    if (column < 0 || column >= results_.Table().ColCount()) return;
    // A repeated click on a column flips the order, and another column starts ascending again:
    // clicks on 2, 2, 3, 2 give ascending, descending, ascending, ascending.
    ascending_ = column == sorted_column_ ? !ascending_ : true;
    sorted_column_ = column;
    // The date column sorts by date, the reference prices by value.
    const TSortStyle style = column == 1 ? TSortStyle::kDate : column >= 4 ? TSortStyle::kNumber : TSortStyle::kText;
    // Sorts the table itself and not the widget, so Print and Export give the rows in the order
    // seen on the screen. DateOfText turns the date cells into comparable values.
    results_.Table().SortByColumn(column, style, ascending_, &scan_results_form::DateOfText);
    ShowRows();
}

bool TfrmScanResults::Print() {
    TTablePrintOptions options;
    options.title = windowTitle().toStdString();
    options.borders = borders_->isChecked();
    // Widths and alignments are pushed together, so both lists stay in step with the table's
    // columns.
    for (const TScanColumn& c : results_.Columns()) {
        options.col_widths.push_back(c.width);
        options.alignments.push_back(c.alignment == 1 ? Qt::AlignRight : Qt::AlignLeft);
    }
    return PrintStringTableWithDialog(this, results_.Table(), options);
}

std::string TfrmScanResults::Export() {
    // The program's export folder, as every other export of the suite; a
    // file that cannot be written is told by the application object.
    const std::string path = BrowseSaveFile(this, GetExportFolder(), "Scan results (*.csv)|*.csv", "csv", "",
                                            {.title = "Export as"});
    if (!path.empty()) WriteGridCsv(results_.Table(), path);
    return path;
}
