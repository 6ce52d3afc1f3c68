// scan_paste.cpp — see scan_paste.h.
#include "live/ui/scan_paste.h"

#include "core/folders.h"
#include "core/log.h"
#include "tools/string_table.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <filesystem>

namespace {

TScanFileOpener& Opener() {
    static TScanFileOpener opener;
    return opener;
}

TSpreadsheetMaker& Maker() {
    static TSpreadsheetMaker maker;
    return maker;
}

bool OpenWithDesktop(const std::string& path) {
    if (Opener()) return Opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace

void SetScanFileOpener(TScanFileOpener opener) { Opener() = std::move(opener); }
void SetSpreadsheetMaker(TSpreadsheetMaker maker) { Maker() = std::move(maker); }

std::string PasteGridToExcel(const TStringTable& grid, const std::vector<int>& col_widths,
                             const TScanCellColor& color, const std::string& file_stem) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(GridClipboardText(grid)));
    const std::string path = (std::filesystem::path(GetExportFolder()) / (file_stem + ".csv")).string();
    WriteGridCsv(grid, path);
    if (!OpenWithDesktop(path)) Log().LogWarning("No program opened " + path);
    if (!Maker()) return path;
    std::unique_ptr<ISpreadsheetAutomation> sheet = Maker()();
    if (sheet) FormatGridInSpreadsheet(*sheet, grid, col_widths, color);
    return path;
}
