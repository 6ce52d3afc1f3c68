// capture_services.h — what the main window brings for a chart to leave the
// program: the CSV export of bars, the "Bars" browser, and the capture,
// e-mail and print commands. Installed while the main window exists.
#pragma once
#include <string>

class QWidget;
class TChart;

// Fills the chart window's CSV export, the bars browser slot and the
// capture and e-mail commands; `owner` parents their dialogs.
void InstallCaptureServices(QWidget* owner);
// Empties them again.
void RemoveCaptureServices();

// Asks for a .csv file in the export folder and writes the bars first..last
// (-1: the ends) to it; a file that cannot be written is reported.
void ExportBarsToCsv(QWidget* owner, TChart& chart, int first, int last);
