// scan_paste.cpp — see scan_paste.h.
#include "live/ui/scan_paste.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/desktop_open.h"
#include "live/xlsx_sheet.h"
#include "tools/string_table.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include <filesystem>

// Makes the tab-separated text of a grid once and uses it both for the clipboard and as the
// content of a new sheet, which is then formatted, saved and opened. The clipboard is set first,
// so it holds the text even when saving throws.
std::string PasteGridToExcel(const TStringTable& grid, const std::vector<int>& col_widths,
                             const TScanCellColor& color, const std::string& file_stem) {
    const std::string text = GridClipboardText(grid);
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    TXlsxSheet sheet(text);
    FormatGridInSpreadsheet(sheet, grid, col_widths, color);
    const std::string path = (std::filesystem::path(GetExportFolder()) / (file_stem + ".xlsx")).string();
    sheet.SaveAs(path);
    // The desktop's answer may come later; the window goes on meanwhile.
    OpenWithDesktop(QUrl::fromLocalFile(QString::fromStdString(path)), [path](const std::string& why) {
        // `path` is captured by value, since this can run after the function has returned.
        ShowMessageBox("The workbook is saved as \"" + path + "\"; it could not be opened: " + why + ".");
    });
    return path;
}
