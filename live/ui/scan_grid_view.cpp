// scan_grid_view.cpp — see scan_grid_view.h.
#include "live/ui/scan_grid_view.h"

#include "core/folders.h"
#include "core/ui/file_dialogs.h"
#include "tools/string_table.h"
#include "tools/ui/table_printer.h"

#include "common/civil_date.h"
#include "core/ui/number_field.h"

#include <QDate>
#include <QFont>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>

#include <algorithm>

namespace {

// Shows a string table in a table widget, sends such a table to a file or the printer, and builds
// the lists, spin boxes and buttons around it. Row 0 of a grid holds the headings, so grid row r
// appears at view row r - 1. ScanGridWidths reports a hidden column as 0, and PrintScanGrid reads
// those zeros to drop trailing columns. List items carry their number under Qt::UserRole, written
// by the two fill functions and read by the two selection functions. Colours come with red in the
// lowest byte, so 0x0000FF is pure red.
QColor ScanQColor(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

void ShowScanGrid(QTableWidget* view, const TStringTable& grid, const TScanCellColor& color) {
    view->setColumnCount(grid.ColCount());
    // The heading row is not a data row: a grid of 5 rows gives 4 view rows.
    view->setRowCount(grid.RowCount() - 1);
    QStringList headers;
    for (int c = 0; c < grid.ColCount(); ++c) headers << QString::fromStdString(grid.Cell(c, 0));
    view->setHorizontalHeaderLabels(headers);
    QFont bold = view->font();
    bold.setBold(true);
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(grid.Cell(c, r)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setFont(bold);
            // The colour callback gets grid coordinates, so its first data row is 1, not 0.
            item->setBackground(ScanQColor(color(c, r)));
            item->setForeground(Qt::black);
            if (c > 0) item->setTextAlignment(Qt::AlignCenter);
            // The view takes ownership of the item and deletes the one that was in the cell, so a
            // repeated call does not pile items up.
            view->setItem(r - 1, c, item);
        }
    }
}

std::vector<int> ScanGridWidths(const QTableWidget* view) {
    std::vector<int> widths;
    for (int c = 0; c < view->columnCount(); ++c) widths.push_back(view->isColumnHidden(c) ? 0 : view->columnWidth(c));
    return widths;
}

std::string ExportScanGrid(QWidget* owner, const TStringTable& grid, const std::string& filter,
                           const std::string& extension, bool html, const std::string& title) {
    const std::string path = BrowseSaveFile(owner, GetExportFolder(), filter, extension, "");
    if (path.empty()) return path;
    if (html) WriteGridHtml(grid, path, title);
    else WriteGridCsv(grid, path);
    return path;
}

bool PrintScanGrid(QWidget* owner, const TStringTable& grid, const std::vector<int>& widths,
                   const std::string& title) {
    TTablePrintOptions options;
    options.title = title;
    options.col_widths = widths;
    options.last_col = -1;
    // Hidden columns are not printed: they are the last ones of any grid.
    int last = static_cast<int>(widths.size()) - 1;
    while (last > 0 && widths[static_cast<size_t>(last)] == 0) --last;
    // Widths of 80, 60, 0, 0 take `last` from 3 down to 1. The loop stops at 0, so the first
    // column stays in range even when its width is 0; a zero between two shown columns is not
    // skipped here.
    options.last_col = last;
    return PrintStringTableWithDialog(owner, grid, options);
}

std::string ScanProgressText(int done, int total, const std::string& name) {
    return "Scanning " + std::to_string(done) + " of " + std::to_string(total) + (name.empty() ? "" : ": " + name);
}

namespace {
// A list of portfolios or charts never narrower than its longest name (up
// to a width any screen has room for) and never lower than four rows, so
// each name shows whole and the list never shrinks to a sliver.
void FitListToNames(QListWidget* list) {
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    const QStyle* style = list->style();
    // The room a row needs beside its text: both frame edges, a vertical scroll bar, the margins
    // on each side of the text and 4 spare pixels.
    const int chrome = 2 * list->frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                       2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 4;
    // The minimum only grows. With 40 pixels of extras a 300 pixel name asks for 340, while a 500
    // pixel name is held at 400; a larger minimum set earlier stays.
    list->setMinimumWidth(std::max(list->minimumWidth(), std::min(widest + chrome, 400)));
    // An empty list has no row to measure, so the font height stands in for it.
    const int row = std::max(list->fontMetrics().height(), list->count() ? list->sizeHintForRow(0) : 0);
    list->setMinimumHeight(std::max(list->minimumHeight(), 4 * row + 2 * list->frameWidth()));
}
}  // namespace

void FillPortfolioList(QListWidget* list, const std::vector<TPortfolioRow>& portfolios) {
    list->clear();
    for (const TPortfolioRow& p : portfolios) {
        // Passing the list as parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(QString::fromStdString(p.name), list);
        item->setData(Qt::UserRole, p.number);
    }
    FitListToNames(list);
}

void FillChartList(QListWidget* list, const std::vector<TChartRow>& charts) {
    list->clear();
    for (const TChartRow& c : charts) {
        auto* item = new QListWidgetItem(QString::fromStdString(c.name), list);
        item->setData(Qt::UserRole, c.chart_no);
    }
    FitListToNames(list);
}

bool SelectListNumber(QListWidget* list, int number) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == number) {
            // The first match wins when a number occurs twice; without a match the current row is
            // left as it was.
            list->setCurrentRow(i);
            return true;
        }
    return false;
}

int SelectedListNumber(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    // 0 means that no row is current, so an item numbered 0 could not be told apart from that.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QPushButton* MakeScanButton(QWidget* parent, const char* text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QSpinBox* MakeScanSpin(QWidget* parent, const QString& name, int low, int high) {
    auto* spin = new TIntSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    return spin;
}

double ScanDateSerial(const QDate& d) { return static_cast<double>(civil::SerialFromYmd(d.year(), d.month(), d.day())); }

// The returned array keeps the order of kKeys: four lengths, then the upper and lower band. The
// row takes ten grid columns; with `col` 1 the fields lie in 1 to 6 and the presets in 7 to 10.
std::array<QSpinBox*, 6> AddScanOscillatorRow(QWidget* parent, QGridLayout* grid, int row, int col,
                                              const QString& prefix) {
    static constexpr const char* kKeys[] = {"RSILength", "StochLength", "MA1Length", "MA2Length", "UpperPct", "LowerPct"};
    static constexpr int kPresets[4][4] = {{34, 21, 13, 13}, {21, 13, 8, 8}, {13, 8, 5, 5}, {8, 5, 3, 3}};
    static constexpr const char* kCaptions[] = {"34 21 13  13", "21 13  8  8", "13  8  5  5", "8  5  3  3"};
    static constexpr const char* kNames[] = {"RSI Length", "Stoch Length", "MA 1 Length", "MA 2 Length", "Upper Band",
                                             "Lower Band"};
    std::array<QSpinBox*, 6> fields{};
    for (int k = 0; k < 6; ++k) {
        fields[static_cast<size_t>(k)] = MakeScanSpin(parent, prefix + kKeys[k], k < 4 ? 2 : 1, k < 4 ? 999 : 99);
        SetNumberFieldCaption(fields[static_cast<size_t>(k)], prefix + " " + kNames[k]);
        grid->addWidget(fields[static_cast<size_t>(k)], row, col + k);
    }
    for (int p = 0; p < 4; ++p) {
        QPushButton* preset = MakeScanButton(parent, kCaptions[p], prefix + "Preset" + QString::number(p + 1));
        grid->addWidget(preset, row, col + 6 + p);
        // `fields` is captured by value because the local array is gone when a click arrives. The
        // first preset sets 34, 21, 13 and 13 and leaves both bands alone.
        QObject::connect(preset, &QPushButton::clicked, parent, [fields, p] {
            for (size_t k = 0; k < 4; ++k) fields[k]->setValue(kPresets[p][k]);
        });
    }
    return fields;
}
