// command_entries.h — the commands of main-window controls that a subsystem
// brings (the controls marked as entry points of the command table): a
// subsystem installs the command under the control's name at start-up, and
// the main window runs it, given the shell, when the control is used. Names are the command
// table's ("xcmdTrendLine"); nothing here knows the main window's headers.
// A button may also bring a command for the right mouse button (a tool's
// options dialog), run on the right press after the button is pressed down.
#pragma once
#include <functional>
#include <string>

class IShellHost;

// Replaces the command of the named control (an empty one removes it).
void InstallCommandEntry(const std::string& name, std::function<void(IShellHost&)> command);
// The installed command of the named control, or nullptr.
const std::function<void(IShellHost&)>* FindCommandEntry(const std::string& name);

// The same for the right mouse button pressed on the named button.
void InstallRightButtonEntry(const std::string& name, std::function<void(IShellHost&)> command);
const std::function<void(IShellHost&)>* FindRightButtonEntry(const std::string& name);

// Commands of two-state controls (the "PDL" and "DPL" switches), told whether
// the control is now down; installed and found like the commands above.
void InstallSwitchEntry(const std::string& name, std::function<void(IShellHost&, bool down)> command);
const std::function<void(IShellHost&, bool down)>* FindSwitchEntry(const std::string& name);

// The settings dialog of a two-state control, run on the right press before
// its switch: true when the user confirmed it. The main window then puts the
// control down and runs the switch, or leaves it up.
void InstallSwitchDialogEntry(const std::string& name, std::function<bool(IShellHost&)> dialog);
const std::function<bool(IShellHost&)>* FindSwitchDialogEntry(const std::string& name);
