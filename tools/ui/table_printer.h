// table_printer.h — prints a TStringTable: the report tables, the set
// editor's grids and later the other grids. Columns keep their on-screen
// widths, never narrower than their printed texts, within the page width (a
// smaller font when the texts alone are wider); rows flow over as many pages
// as they need, each page starting with the title centred over the table and
// the table's title row. The painting works on any paint device, so tests
// paint pages into images.
#pragma once
#include "tools/string_table.h"

#include <QPainter>
#include <QRectF>

#include <functional>
#include <string>
#include <vector>

class QPaintDevice;
class QPrinter;
class QWidget;

struct TTablePrintOptions {
    std::string title;                  // printed centred above the table on every page, a line for each "\n"
    std::vector<int> col_widths;        // on-screen widths in pixels; missing ones 64
    std::vector<Qt::Alignment> alignments;  // per column; centred when missing
    int first_col = 0;
    int last_col = -1;                  // -1: the last column
    int first_row = 1;                  // first data row printed (row 0 always heads a page)
    int last_row = -1;                  // -1: the last row
    int header_size = 0;                // extra space under the title, in screen pixels
    QString font_family = "Courier New";
    int font_points = 9;
    bool borders = true;                // cell borders drawn
};

// Paints the table onto `painter` inside `page`; `new_page` is called before
// every page after the first and stops the printing when it returns false.
// Returns the number of pages painted.
int PaintStringTable(QPainter& painter, const QRectF& page, const TStringTable& table,
                     const TTablePrintOptions& options, const std::function<bool()>& new_page);

// The room a table has on a printer's page from `top` down: the printable
// area less half an inch at the left and at the right, the margin the other
// printouts keep.
QRectF TablePrintArea(const QPaintDevice& page, double top = 0);

// Prints onto the printer's pages inside TablePrintArea (the document is begun and ended here).
// Returns the number of pages; 0 when the printer could not be started.
int PrintStringTable(QPrinter& printer, const TStringTable& table, const TTablePrintOptions& options);

// Asks the user which printer to print on (the print dialog); false when the
// dialog was cancelled. Tests put a chooser in its place that prints into a
// file without asking; an empty chooser brings the print dialog back.
using TPrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;
void SetPrinterChooser(TPrinterChooser chooser);
bool ChoosePrinter(QPrinter& printer, QWidget* owner);

// Shows the print dialog and prints when the user accepts; false when cancelled.
bool PrintStringTableWithDialog(QWidget* owner, const TStringTable& table, const TTablePrintOptions& options);
