// scan_host.h — what the scan windows ask of the main window and its screen
// manager: the charts of the open workspace, a chart window brought to the
// front or switched to a result's swings, the scan-chart messages 1028 and
// 1035 posted to the main window, a wave band switched on in the active
// chart, and the active chart's display state for the swings a scan builds.
// The shell installs it at start-up; tests install a recording one.
#pragma once
#include <vector>

class TChart;
class TQvState;

class IScanHost {
public:
    virtual ~IScanHost() = default;
    virtual void GetOpenCharts(std::vector<TChart*>& charts) = 0;
    virtual void BringChartToFront(const TChart* chart) = 0;
    // The chart's window shows an automatic degree, or the manual swing file
    // `swings_no` when above 0; `ask` confirms a change first.
    virtual void ShowScanSwings(TChart* chart, int degree, bool ask, int swings_no) = 0;
    // Message 1028: open or show chart `chart_no` with the swing degree.
    virtual void PostScanChart(int chart_no, int degree) = 0;
    // Message 1035: open or show chart `chart_no` with manual swing file `swings_no`.
    virtual void PostScanManualChart(int chart_no, int swings_no) = 0;
    // Wave band 0 (W2) .. 6 (Butterfly) made visible in the active chart.
    virtual void ShowWaveBand(int pattern) = 0;
    virtual TQvState* ActiveState() = 0;
};

// None until the shell installs one.
IScanHost* ScanHost();
void SetScanHost(IScanHost* host);
