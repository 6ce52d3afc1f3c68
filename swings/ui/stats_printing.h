// stats_printing.h — what the printouts of the swing statistics windows
// share: the printer they print on (the default printer; tests hand in one
// that writes a PDF) and the header block of a bold label ending at a fixed
// x with its value after it.
#pragma once
#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

using TStatsPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
// The printer the statistics windows print on; nullptr: the default printer.
void SetStatsPrinterMaker(TStatsPrinterMaker maker);
std::unique_ptr<QPrinter> MakeStatsPrinter();

// A label and its value of a printout's header.
using TStatsHeaderLines = std::vector<std::pair<QString, QString>>;

// The title centred across `width` with its top at y; returns its height.
int PaintStatsTitle(QPainter& painter, const QString& title, const QFont& font, int width, int y);
// Each label bold, ending at x_end, its value in `font` right after it, one
// text height apart from y on; returns the y below the last line.
int PaintStatsHeader(QPainter& painter, const TStatsHeaderLines& lines, const QFont& font, int x_end, int y);
// "mmm-d-yy  h:mm am/pm" of now.
QString StatsPrintedNow();

// Runs `paint` on the statistics printer with the wait cursor; false when
// the printer could not be started (nothing is printed then).
bool PrintStatsPages(const std::function<void(QPainter&, QPrinter&)>& paint);
