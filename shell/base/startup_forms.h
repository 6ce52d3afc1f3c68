// startup_forms.h — the windows that subsystems make at start-up for the
// whole run (the report windows, the Fibonacci price window, ...). Each
// subsystem registers its maker while the program starts, before the main
// window exists; once the main window is made the shell runs the makers in
// the order they were registered, handing them what they may ask of it.
#pragma once
#include <functional>

class QWidget;

// What a start-up window asks of the main window; the active chart it
// finds through the program's host (program_host.h).
class IStartupHost {
public:
    virtual ~IStartupHost() = default;
    // The main window: the owner of the start-up windows.
    virtual QWidget* MainWindow() = 0;
    // Puts the "Calendar days / Bars" button down and runs its command.
    virtual void SwitchToCalendarDays() = 0;
};

using TStartupFormMaker = std::function<void(IStartupHost& host)>;
// Adds a maker; makers run in the order added.
void AddStartupFormMaker(TStartupFormMaker maker);
// Runs every maker (the shell, once its main window exists).
void MakeStartupForms(IStartupHost& host);
// Forgets the makers (tests).
void ClearStartupFormMakers();
