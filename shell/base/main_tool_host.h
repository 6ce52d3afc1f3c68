// main_tool_host.h — what the current-tool slot of the drawing tools asks of
// the main window around a tool: its buttons (by name, and the set buttons
// by release step), the cross-hair, the charts lock, the main window's
// client origin and its controls' commands. The chart window's popup menu
// the slot reaches on the chart window itself. The main window installs
// itself while it exists; without it (tests of the tools alone) the slot
// skips these steps.
#pragma once
#include <QPoint>

#include <string>

class QToolButton;

// The set buttons the release steps raise, as bits.
enum TSetButtonGroups : unsigned {
    kReleaseNone = 0,
    kReleaseFibPrice = 1,   // cmdRETdn, cmdRETup, cmdAPPdn, cmdAPPup, cmdEXPdn, cmdEXPup
    kReleaseCombined = 2,   // the four combined set buttons
    kReleaseFibTime = 4,    // xcmdFibTime2, xcmdFibTime3, FastFibTButton
    kReleaseAllSets = kReleaseFibPrice | kReleaseCombined | kReleaseFibTime,
};

class IMainToolHost {
public:
    virtual ~IMainToolHost() = default;
    // The main window's tool button of that control name, or none.
    virtual QToolButton* ToolButton(const std::string& name) const = 0;
    // Raises the set buttons of the groups (TSetButtonGroups bits).
    virtual void ReleaseSetButtons(unsigned groups) = 0;
    // Switches the cross-hair off when it is on; the default-mouse-mode button then goes down.
    virtual void CancelCrossHair() = 0;
    // Whether some holder keeps the charts lock (shell_host.h, charts_lock.h).
    virtual bool ChartsLocked() const = 0;
    // The top-left corner of the main window's client area, in screen coordinates.
    virtual QPoint ClientOrigin() const = 0;
    // Runs the command of a control as its click would.
    virtual void RunControlCommand(const std::string& name) = 0;
    // The side panels' tool buttons go dim while a tool started from a tool
    // window runs, and come back after it (not while the charts are locked).
    virtual void DisableSideButtons(bool disable) = 0;
};

// The main window while it exists; none otherwise.
IMainToolHost* MainToolHost();
void SetMainToolHost(IMainToolHost* host);
