// swing_file_grid.cpp — see swing_file_grid.h.
#include "swings/ui/swing_file_grid.h"

#include "core/ui/grid_columns.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

// Builds and fills the read-only tables in which the swing file dialogs list their rows; the
// titles given at creation fix the column count, and a later fill replaces the rows and cuts its
// cells to that count.
QTableWidget* MakeSwingFileGrid(QWidget* parent, const char* object_name, const QStringList& titles) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setObjectName(object_name);
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void FillSwingFileGrid(QTableWidget& grid, const std::vector<TNamedRow>& rows, bool with_type) {
    // Holds through the selection of the first row below as well, so listeners hear nothing of a
    // refill and the caller has to read the current row itself.
    const QSignalBlocker block(grid);
    grid.setRowCount(0);
    for (const TNamedRow& r : rows) {
        const int row = grid.rowCount();
        grid.insertRow(row);
        QStringList cells{QString::number(r.key), QString::fromStdString(r.name)};
        if (with_type) cells << (r.type ? QString(QChar(r.type)) : QString());
        cells << QString::number(r.owner);
        // With three columns and `with_type`, the cells are key, name, type and owner, and the
        // owner is left out.
        for (int c = 0; c < grid.columnCount() && c < cells.size(); ++c)
            grid.setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    if (grid.rowCount() > 0) grid.setCurrentCell(0, 1);
    ShowAllColumns(&grid);
}
