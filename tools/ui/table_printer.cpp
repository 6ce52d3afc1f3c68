// table_printer.cpp — pages of a string table on a printer or any paint
// device. Column widths are the on-screen ones at the device's resolution,
// never narrower than their printed texts; a table wider than the page gives
// up the room beyond its texts first, then prints in a smaller font, so no
// text is ever cut.
#include "tools/ui/table_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kDefaultWidth = 64;
constexpr double kScreenDpi = 96.0;

Qt::Alignment AlignmentOf(const TTablePrintOptions& o, int col) {
    return col < static_cast<int>(o.alignments.size()) ? o.alignments[col] : Qt::Alignment(Qt::AlignHCenter);
}

}  // namespace

int PaintStringTable(QPainter& painter, const QRectF& page, const TStringTable& table,
                     const TTablePrintOptions& options, const std::function<bool()>& new_page) {
    const int last_col = options.last_col < 0 ? table.ColCount() - 1 : std::min(options.last_col, table.ColCount() - 1);
    const int first_col = std::clamp(options.first_col, 0, last_col);
    const int last_row = options.last_row < 0 ? table.RowCount() - 1 : std::min(options.last_row, table.RowCount() - 1);
    const int first_row = std::max(options.first_row, 1);

    QPaintDevice* device = painter.device();
    const double dpi = device ? device->logicalDpiX() : kScreenDpi;
    QFont font(options.font_family);
    font.setPointSizeF(options.font_points);
    QFont bold = font;
    bold.setBold(true);

    // What each column's printed texts need in the print font (titles bold),
    // with the cell's padding on both sides.
    auto needs = [&](double& pad) {
        pad = QFontMetricsF(font, device).height() * 1.3 * 0.2;
        const QFontMetricsF plain(font, device), heavy(bold, device);
        std::vector<double> out;
        for (int c = first_col; c <= last_col; ++c) {
            const int shown = c < static_cast<int>(options.col_widths.size()) ? options.col_widths[c] : kDefaultWidth;
            double need = 0;
            if (shown > 0) {
                need = heavy.horizontalAdvance(QString::fromStdString(table.Cell(c, 0)));
                for (int r = first_row; r <= last_row; ++r)
                    need = std::max(need, plain.horizontalAdvance(QString::fromStdString(table.Cell(c, r))));
                need = std::ceil(need) + 2 * pad + 1;
            }
            out.push_back(need);
        }
        return out;
    };
    double pad = 0;
    std::vector<double> need = needs(pad);
    // A page too narrow for every text prints them smaller rather than cut them.
    const double needed = std::accumulate(need.begin(), need.end(), 0.0);
    if (needed > page.width() && needed > 0) {
        font.setPointSizeF(options.font_points * page.width() / needed * 0.98);
        bold.setPointSizeF(font.pointSizeF());
        need = needs(pad);
    }
    // The on-screen widths at the page's resolution, each at least its texts'
    // need; when that is wider than the page, the room beyond the needs shrinks.
    std::vector<double> widths;
    for (int c = first_col; c <= last_col; ++c) {
        const int w = c < static_cast<int>(options.col_widths.size()) ? options.col_widths[c] : kDefaultWidth;
        widths.push_back(w > 0 ? std::max(w * dpi / kScreenDpi, need[c - first_col]) : 0.0);
    }
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    const double least = std::accumulate(need.begin(), need.end(), 0.0);
    if (total > page.width() && total > least)
        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] = need[i] + (widths[i] - need[i]) * std::max(0.0, page.width() - least) / (total - least);

    painter.setFont(font);
    const double h = QFontMetricsF(font, device).height() * 1.3;
    const double header = options.header_size * dpi / kScreenDpi;

    auto paint_row = [&](double y, int row, bool title) {
        double x = page.left();
        painter.setFont(title ? bold : font);
        for (int c = first_col; c <= last_col; ++c) {
            const double w = widths[c - first_col];
            if (w <= 0) continue;
            const QRectF cell(x, y, w, h);
            if (title) painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            if (options.borders) painter.drawRect(cell);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            painter.drawText(inner, static_cast<int>(AlignmentOf(options, c) | Qt::AlignVCenter),
                             QString::fromStdString(table.Cell(c, row)));
            x += w;
        }
    };
    // The title stands centred over the table, a line of its own for each
    // of its lines.
    const double table_width = std::min(std::accumulate(widths.begin(), widths.end(), 0.0), page.width());
    const QStringList title_lines =
        options.title.empty() ? QStringList() : QString::fromStdString(options.title).split('\n');
    auto start_page = [&] {
        double y = page.top();
        painter.setFont(bold);
        for (const QString& line : title_lines) {
            painter.drawText(QRectF(page.left(), y, table_width, h), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += h;
        }
        y += header;
        paint_row(y, 0, true);
        return y + h;
    };

    int pages = 1;
    double y = start_page();
    for (int r = first_row; r <= last_row; ++r) {
        // A page holds at least one data row, however small it is.
        if (y + h > page.bottom() && r > first_row) {
            if (new_page && !new_page()) return pages;
            ++pages;
            y = start_page();
        }
        paint_row(y, r, false);
        y += h;
    }
    return pages;
}

QRectF TablePrintArea(const QPaintDevice& page, double top) {
    const double margin = page.logicalDpiX() / 2.0;
    return QRectF(margin, top, std::max(page.width() - 2 * margin, 0.0), std::max(page.height() - top, 0.0));
}

int PrintStringTable(QPrinter& printer, const TStringTable& table, const TTablePrintOptions& options) {
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    painter.setBrush(Qt::NoBrush);
    const QRectF page = TablePrintArea(printer);
    const int pages = PaintStringTable(painter, page, table, options, [&] { return printer.newPage(); });
    painter.end();
    return pages;
}

namespace {
TPrinterChooser& PrinterChooser() {
    static TPrinterChooser chooser;
    return chooser;
}
}  // namespace

void SetPrinterChooser(TPrinterChooser chooser) { PrinterChooser() = std::move(chooser); }

bool ChoosePrinter(QPrinter& printer, QWidget* owner) {
    if (PrinterChooser()) return PrinterChooser()(printer, owner);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

namespace {
// The document's name, which the print dialog also proposes as the name of a
// file to print to: the title's first line that holds anything, without the
// characters a file name cannot hold (a title of several lines would give a
// name with a line break in it).
QString PrintDocName(const std::string& title) {
    for (QString line : QString::fromStdString(title).split('\n')) {
        for (QChar& c : line)
            if (c == '/' || c == '\\') c = '-';
            else if (c.category() == QChar::Other_Control) c = ' ';
        line = line.simplified();
        if (!line.isEmpty()) return line;
    }
    return {};
}
}  // namespace

bool PrintStringTableWithDialog(QWidget* owner, const TStringTable& table, const TTablePrintOptions& options) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(PrintDocName(options.title));
    if (!ChoosePrinter(printer, owner)) return false;
    PrintStringTable(printer, table, options);
    return true;
}
