// live_windows.h — the Alerts and Quotes windows as the screen manager opens
// them, and the program's one quote list. The main window makes the quote
// list when it first shows and frees it when it goes; RegisterLiveWindows
// fills the window kinds so the screen manager's toggles and the workspace
// reader open both windows. What the windows ask of the main window beyond
// the shell host comes through TLiveWindowHost.
#pragma once
#include <functional>
#include <string>

class IShellHost;
class TQVMDIBaseForm;
class TQuoteRecordList;

struct TLiveWindowHost {
    // Puts a symbol into the main window's symbol box (a click on a symbol
    // cell of the Quotes window).
    std::function<void(const std::string& symbol)> set_symbol_entry;
};
TLiveWindowHost& LiveWindowHost();

// The main window's quote list (quotes.qv of the alerts folder); none
// before StartQuoteService and after StopQuoteService.
void StartQuoteService();
void StopQuoteService();
TQuoteRecordList* ProgramQuoteList();

// The window kinds of the Alerts and Quotes windows, bound to the program's
// alert list and quote list.
void RegisterLiveWindows();
TQVMDIBaseForm* CreateQuotesWindow(IShellHost& host);
TQVMDIBaseForm* CreateAlertsWindow(IShellHost& host);

// The window positions kept in QV.INI under the form's name.
class QWidget;
void RestoreWindowPosition(QWidget& window, const char* name);
void StoreWindowPosition(const QWidget& window, const char* name);
