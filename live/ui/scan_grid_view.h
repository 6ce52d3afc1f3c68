// scan_grid_view.h — what the three scan windows share: showing a result
// grid (a TStringTable) in a table widget with the scan's cell colours and
// bold text, the grid's column widths, its export to CSV or HTML through a
// save dialog in the export folder, its printing, the lists of portfolios
// and charts, and the progress text beside Stop.
#pragma once
#include "live/scan_tables.h"
#include "live/scan_utilities.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

class QDate;
class QGridLayout;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;
class TStringTable;

// Rebuilds the view from the grid; hidden columns stay hidden.
void ShowScanGrid(QTableWidget* view, const TStringTable& grid, const TScanCellColor& color);
std::vector<int> ScanGridWidths(const QTableWidget* view);
// Asks a file in the export folder and writes the grid there as CSV (or
// HTML); an empty path when cancelled. A write failure raises.
std::string ExportScanGrid(QWidget* owner, const TStringTable& grid, const std::string& filter,
                           const std::string& extension, bool html, const std::string& title);
// The print dialog, then the grid with the title lines above it.
bool PrintScanGrid(QWidget* owner, const TStringTable& grid, const std::vector<int>& widths,
                   const std::string& title);
// "Scanning 3 of 200: Gamma".
std::string ScanProgressText(int done, int total, const std::string& name);
// Fills a list with the portfolios' names (the number as the item's data).
void FillPortfolioList(QListWidget* list, const std::vector<TPortfolioRow>& portfolios);
void FillChartList(QListWidget* list, const std::vector<TChartRow>& charts);
// Selects the row whose number is `number`; false when none has it.
bool SelectListNumber(QListWidget* list, int number);
int SelectedListNumber(const QListWidget* list);

// A push button that never takes Return as the dialog's default.
QPushButton* MakeScanButton(QWidget* parent, const char* text, const QString& name);
QSpinBox* MakeScanSpin(QWidget* parent, const QString& name, int low, int high);
// The date of a calendar as days since 30 December 1899.
double ScanDateSerial(const QDate& date);

// One row of QV oscillator fields: RSI, stochastic, MA 1 and MA 2 lengths
// (2 to 999) and the upper and lower bands (1 to 99), put into `grid` at
// `row` from column `col` on, named `prefix` + the settings' key, followed
// by the four preset buttons that set the four lengths.
std::array<QSpinBox*, 6> AddScanOscillatorRow(QWidget* parent, QGridLayout* grid, int row, int col,
                                              const QString& prefix);
