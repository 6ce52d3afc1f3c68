// grid_columns.h — grid columns that show their texts whole: a grid's
// designed widths suit the designed font, and a wider font, a longer date
// format or a longer name widens a column rather than cut its text.
#pragma once

#include <initializer_list>

class QHeaderView;
class QTableView;

// Widens every shown column that is narrower than its header or one of its
// cells in view to that width; wider columns keep their width. A column
// that stretches over the grid's free room is left to stretch.
void WidenColumnsToContents(QTableView* grid);

// Widens the columns to their contents and makes the grid at least as wide
// as all of them and a vertical scroll bar, so that its window never cuts a
// column; its rows may scroll.
void ShowAllColumns(QTableView* grid);

// A small grid that never scrolls: its columns widened to their contents
// and the grid made at least as large as all its rows and columns, so that
// its window cannot be made smaller than that.
void ShowWholeGrid(QTableView* grid);

// A list whose columns share out the width its window has: the columns of
// free text (names, comments, formulas) stretch over it in equal parts,
// never narrower than their captions; every other column keeps the width of
// its header and cells (a time, a state). For a table or a tree alike.
void StretchTextColumns(QHeaderView* header, std::initializer_list<int> text_columns);
