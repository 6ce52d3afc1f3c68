// swing_file_grid.h — the read-only grids of the swing file dialogs: one row
// per listed table row, whole rows selected, the first row current.
#pragma once
#include "swings/swing_file_tables.h"

#include <QStringList>

#include <vector>

class QTableWidget;
class QWidget;

// A grid with the given column titles.
QTableWidget* MakeSwingFileGrid(QWidget* parent, const char* object_name, const QStringList& titles);
// Fills the grid with the rows: key, name, then (by the grid's column count)
// the type when `with_type`, and the owner number.
void FillSwingFileGrid(QTableWidget& grid, const std::vector<TNamedRow>& rows, bool with_type);
