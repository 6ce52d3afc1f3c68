// scan_paste.h — "Paste to Excel" of the scan windows: the grid as
// tab-separated text on the clipboard, then pasted and formatted into a
// spreadsheet (live/xlsx_sheet.h) with the grid's column widths, colours,
// bold text, centring and hairline borders, saved as an .xlsx workbook in the
// export folder and opened with the desktop's default application; when
// nothing opens it the user is told where it is.
#pragma once
#include "live/scan_utilities.h"

#include <string>
#include <vector>

class TStringTable;

// The paste of a result grid. The workbook is the export folder's
// `file_stem` + ".xlsx"; returns its path. A file that cannot be written
// raises with the message the user sees.
std::string PasteGridToExcel(const TStringTable& grid, const std::vector<int>& col_widths,
                             const TScanCellColor& color, const std::string& file_stem);
