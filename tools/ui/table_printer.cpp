// table_printer.cpp — pages of a string table on a printer or any paint device.
#include "tools/ui/table_printer.h"

#include <QPrintDialog>
#include <QPrinter>

int PaintStringTable(QPainter&, const QRectF&, const TStringTable&, const TTablePrintOptions&,
                     const std::function<bool()>&) {
    return 0;
}

int PrintStringTable(QPrinter&, const TStringTable&, const TTablePrintOptions&) { return 0; }

bool PrintStringTableWithDialog(QWidget*, const TStringTable&, const TTablePrintOptions&) { return false; }
