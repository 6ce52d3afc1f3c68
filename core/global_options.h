// global_options.h — the program-wide options read from QV.INI once at start,
// before any window exists. The running program changes some of them and
// writes them back at once through the setters below.
#pragma once
#include "core/int_range.h"

#include <string>

struct TGlobalOptions {
    // [Livedata]
    int BarCount = 100;                  // bars asked for a live chart when the request names none
    bool LimitLiveBarsOnLoad = false;    // cap restored live charts at MaxBars / MaxDays
    int MaxBars = 100;
    int MaxDays = 100;
    // [Display]
    bool LastPrice = true;               // the price pane draws the last-price marker
    bool LineValueHints = false;         // the chart pane hints the values of the line under the mouse
    // [Alerts]
    bool AlertPopUp = true;              // a firing alert pops up the alert window
    // [options]
    bool TimerVisible = true;            // chart windows show their automatic-update button
    bool UseSnap = true;                 // drawn tools snap to bar prices
    bool ShowIndicatorValues = true;     // time-study panes show their indicators' last values
    bool ShowChartIndicatorValues = true;
    int ComputationUpdateInterval = 100; // milliseconds
    bool AutoDeleteOutOfRangeLines = true;
    // Not stored: the main window's "Shortcut Computations" check mark, which
    // has the indicators leave out the chart's last bar. Starts unchecked.
    bool ShortcutComputations = false;
    // [eSignal]
    int CPUSharing = 5;
    int CPUSleep = 1;
    int MessageQueueSize = 4000;
    int TickServerQueueSize = 1000;
};

// The paces above as a file may hold them: the eSignal settings dialog's
// fields, and for the computations timer, which no dialog sets, a
// millisecond to ten seconds (0 would spin, a huge one would never
// recompute). ReadGlobalOptions holds each read value to its range.
inline constexpr TIntRange kComputationUpdateMs{1, 10000};
inline constexpr TIntRange kCPUSharingSteps{1, 9999};
inline constexpr TIntRange kCPUSleepMs{0, 9999};
// [eSignal] WaitSeconds, read where the connection starts.
inline constexpr TIntRange kESignalWaitSeconds{1, 9999};

// The options in use.
TGlobalOptions& GlobalOptions();

// Fills GlobalOptions() from QV.INI; missing or garbled keys give the defaults above.
void ReadGlobalOptions();

// The setters that keep QV.INI in step with the running program.
void SetLiveBarCount(int count);   // [Livedata] BarCount
void SetTimerVisible(bool flag);   // [options] TimerVisible
void SaveAlertPopUp();             // [Alerts] popUp
void SaveLineValueHints();         // [Display] LineValueHints

// The text of a QV.INI holding every option above at its default, for a new
// installation.
std::string DefaultMainIniText();
