// live_windows_install.cpp — see live_windows_install.h.
#include "shell/ui/live_windows_install.h"

#include "live/ui/edit_list_base_form.h"
#include "live/ui/live_windows.h"
#include "shell/base/command_entries.h"
#include "shell/ui/main_form.h"

#include <QApplication>

void InstallLiveWindows(TQuovaneMainForm& /*main_form*/) {
    RegisterLiveWindows();
    TMainFormServices& services = MainFormServices();
    services.create_quote_list = StartQuoteService;
    // The quote records leave the listener list before it goes with the alerts.
    services.free_lists = [free_alert_lists = services.free_lists] {
        StopQuoteService();
        if (free_alert_lists) free_alert_lists();
    };
    InstallCommandEntry("EditSymbolHistoryAction",
                        [](IShellHost&) { TEditListBaseForm::EditSymbolHistory(QApplication::activeWindow()); });
}
