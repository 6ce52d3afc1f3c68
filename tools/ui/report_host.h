// report_host.h — what the report windows ask of the main window: the active
// chart window and the "Calendar days / Bars" command. The report holds
// the charts lock itself (charts_lock.h). The shell implements it when it makes the
// report windows at start-up; tests use a small fake.
#pragma once

class QWidget;
class TChartChildWindow;

class IReportHost {
public:
    virtual ~IReportHost() = default;
    // The active chart window; none without one.
    virtual TChartChildWindow* ActiveChartWindow() = 0;
    // Puts the main window's "Calendar days / Bars" button down and runs it.
    virtual void SwitchToCalendarDays() = 0;
    // The window the dialogs are owned by.
    virtual QWidget* MainWindow() = 0;
};
