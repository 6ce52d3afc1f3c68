// scan_paste.cpp — see scan_paste.h.
#include "live/ui/scan_paste.h"

#include "core/folders.h"
#include "core/log.h"
#include "live/xlsx_sheet.h"
#include "tools/string_table.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <filesystem>

namespace scan_paste {

TScanFileOpener& Opener() {
    static TScanFileOpener opener;
    return opener;
}

bool OpenWithDesktop(const std::string& path) {
    if (Opener()) return Opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace scan_paste

void SetScanFileOpener(TScanFileOpener opener) { scan_paste::Opener() = std::move(opener); }

std::string PasteGridToExcel(const TStringTable& grid, const std::vector<int>& col_widths,
                             const TScanCellColor& color, const std::string& file_stem) {
    const std::string text = GridClipboardText(grid);
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    TXlsxSheet sheet(text);
    FormatGridInSpreadsheet(sheet, grid, col_widths, color);
    const std::string path = (std::filesystem::path(GetExportFolder()) / (file_stem + ".xlsx")).string();
    sheet.SaveAs(path);
    if (!scan_paste::OpenWithDesktop(path)) Log().LogWarning("No program opened " + path);
    return path;
}
