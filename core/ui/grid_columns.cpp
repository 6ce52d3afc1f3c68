// grid_columns.cpp — see grid_columns.h.
#include "core/ui/grid_columns.h"

#include "core/ui/control_helpers.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {

// The width that shows the column's header and its cells in view.
int ColumnNeed(const QTableView* grid, int column) {
    const QAbstractItemView* cells = grid;  // the view's own measure of its cells
    const QHeaderView* header = grid->horizontalHeader();
    const int need = std::max(cells->sizeHintForColumn(column), header->isHidden() ? 0 : header->sectionSizeHint(column));
    return std::max(need, header->minimumSectionSize());
}

// The width a stretching column keeps at the least: a stretched last
// column never shrinks below the header's default section size.
int StretchedNeed(const QTableView* grid, int column) {
    const QHeaderView* header = grid->horizontalHeader();
    const int need = ColumnNeed(grid, column);
    return header->sectionResizeMode(column) == QHeaderView::Stretch ? need
                                                                      : std::max(need, header->defaultSectionSize());
}

// A column that takes whatever room the grid has: only its need counts.
bool ColumnStretches(const QTableView* grid, int column) {
    const QHeaderView* header = grid->horizontalHeader();
    if (header->sectionResizeMode(column) == QHeaderView::Stretch) return true;
    if (!header->stretchLastSection()) return false;
    for (int c = column + 1; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) return false;
    return true;
}

// The width of the grid's frame, row headers and shown columns.
int WholeColumnsWidth(const QTableView* grid) {
    int width = 2 * grid->frameWidth();
    if (!grid->verticalHeader()->isHidden()) width += grid->verticalHeader()->sizeHint().width();
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            width += ColumnStretches(grid, c) ? StretchedNeed(grid, c) : grid->columnWidth(c);
    return width;
}

}  // namespace

void WidenColumnsToContents(QTableView* grid) {
    if (!grid || !grid->model()) return;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || ColumnStretches(grid, c)) continue;
        const int need = ColumnNeed(grid, c);
        if (need > grid->columnWidth(c)) grid->setColumnWidth(c, need);
    }
}

void ShowAllColumns(QTableView* grid) {
    if (!grid || !grid->model()) return;
    WidenColumnsToContents(grid);
    const bool scrolls = grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    grid->setMinimumWidth(WholeColumnsWidth(grid) + (scrolls ? GetScrollBarWidth() : 0));
}

void ShowWholeGrid(QTableView* grid) {
    if (!grid || !grid->model()) return;
    WidenColumnsToContents(grid);
    int height = 2 * grid->frameWidth();
    if (!grid->horizontalHeader()->isHidden()) height += grid->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (!grid->isRowHidden(r)) height += grid->rowHeight(r);
    grid->setMinimumSize(WholeColumnsWidth(grid), height);
}


void StretchTextColumns(QHeaderView* header, std::initializer_list<int> text_columns) {
    if (!header) return;
    header->setStretchLastSection(false);
    // The widest caption of the text columns: a stretched column never goes narrower.
    int caption = 0;
    for (const int c : text_columns)
        if (c >= 0 && c < header->count()) caption = std::max(caption, header->sectionSizeHint(c));
    header->setMinimumSectionSize(std::max(header->minimumSectionSize(), caption));
    for (int c = 0; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    for (const int c : text_columns)
        if (c >= 0 && c < header->count()) header->setSectionResizeMode(c, QHeaderView::Stretch);
}
