// scan_paste.h — "Paste to Excel" of the scan windows: the grid as
// tab-separated text on the clipboard, and as a CSV file in the export
// folder opened with the desktop's default application. When a spreadsheet
// automation is installed the grid is then pasted and formatted through it;
// none is shipped, so the paste ends after the CSV. Tests put a recording
// automation and an opener that opens nothing in place.
#pragma once
#include "live/scan_utilities.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStringTable;

// Opens a file with the desktop's default application; false when none did.
using TScanFileOpener = std::function<bool(const std::string& path)>;
// Empty brings the desktop back.
void SetScanFileOpener(TScanFileOpener opener);

// Makes the spreadsheet automation; none means there is none to use.
using TSpreadsheetMaker = std::function<std::unique_ptr<ISpreadsheetAutomation>()>;
void SetSpreadsheetMaker(TSpreadsheetMaker maker);

// The paste of a result grid. The CSV is the export folder's `file_stem`
// + ".csv"; returns its path. A file that cannot be written, and an
// automation failure, raise with the message the user sees.
std::string PasteGridToExcel(const TStringTable& grid, const std::vector<int>& col_widths,
                             const TScanCellColor& color, const std::string& file_stem);
