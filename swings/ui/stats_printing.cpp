// stats_printing.cpp — the statistics windows' printer and header block.
#include "swings/ui/stats_printing.h"

#include "core/log.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {
// Supplies the printer for the statistics printouts and paints the parts they share.
// PrintStatsPages takes its printer from MakeStatsPrinter, which asks an installed maker first,
// and runs the caller's paint function between begin and end of one painter. PaintStatsTitle gives
// back a height and PaintStatsHeader the next free y, so callers stack a page from these results.
TStatsPrinterMaker& StatsPrinterMaker() {
    static TStatsPrinterMaker maker;
    return maker;
}
}  // namespace

void SetStatsPrinterMaker(TStatsPrinterMaker maker) { StatsPrinterMaker() = std::move(maker); }

std::unique_ptr<QPrinter> MakeStatsPrinter() {
    if (StatsPrinterMaker()) return StatsPrinterMaker()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

int PaintStatsTitle(QPainter& painter, const QString& title, const QFont& font, int width, int y) {
    painter.setFont(font);
    const QFontMetrics fm(font, painter.device());
    painter.drawText(QRect(0, y, width, fm.height()), Qt::AlignHCenter | Qt::AlignTop, title);
    return fm.height();
}

int PaintStatsHeader(QPainter& painter, const TStatsHeaderLines& lines, const QFont& font, int x_end, int y) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(font, painter.device());
    const QFontMetrics bm(bold, painter.device());
    for (const auto& [label, value] : lines) {
        painter.setFont(bold);
        // Subtracting the bold width gives labels of different lengths one right edge at x_end.
        // The value starts at that same x, so a gap between the two has to come from a blank at
        // the end of the label.
        painter.drawText(x_end - bm.horizontalAdvance(label), y + bm.ascent(), label);
        painter.setFont(font);
        painter.drawText(x_end, y + fm.ascent(), value);
        y += std::max(fm.height(), bm.height());
    }
    return y;
}

QString StatsPrintedNow() {
    return QLocale(QLocale::English).toString(QDateTime::currentDateTime(), "MMM-d-yy  h:mm ap");
}

bool PrintStatsPages(const std::function<void(QPainter&, QPrinter&)>& paint) {
    std::unique_ptr<QPrinter> printer = MakeStatsPrinter();
    // A maker may hand back null; the job then ends before the cursor is changed.
    if (!printer) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    const bool started = painter.begin(printer.get());
    if (started) {
        painter.setPen(Qt::black);
        paint(painter, *printer);
        painter.end();
    } else {
        Log().LogError("Unable to start the printer");
    }
    QApplication::restoreOverrideCursor();
    return started;
}
