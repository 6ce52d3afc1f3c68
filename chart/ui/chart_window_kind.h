// chart_window_kind.h — makes the chart window known to the shell at start-up:
// the screen manager's "New Chart..." road (the open-chart dialog, then a
// chart window opened on the choice), the empty chart window the workspace
// reader fills, and the open-chart dialog the chart model offers when a chart
// record has gone.
#pragma once

class QWidget;
class TChartChildWindow;
class IShellHost;
struct TChartOpenRequest;
struct TOpenChartChoice;

void RegisterChartWindowKind();
// The chart window's pane state and chart keys for the main window's key map
// (chart_window_keys.cpp); RegisterChartWindowKind registers them too.
void RegisterChartWindowKeys();

// The request a choice of the open-chart dialog makes.
TChartOpenRequest RequestFromChoice(const TOpenChartChoice& choice);
// A new chart window added to the host's area and opened on the request;
// nullptr (the window closed) when the chart could not be loaded.
TChartChildWindow* OpenChartWindow(IShellHost& host, const TChartOpenRequest& request);
