// live_windows_install.cpp — see live_windows_install.h.
#include "shell/ui/live_windows_install.h"

#include "live/live_data_services.h"
#include "live/ui/edit_list_base_form.h"
#include "live/ui/live_windows.h"
#include "live/ui/my_alerts_form.h"
#include "live/ui/setup_alert_form.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QApplication>
#include <QPointer>

void InstallLiveWindows(TQuovaneMainForm& main_form) {
    RegisterLiveWindows();
    TMainFormServices& services = MainFormServices();
    services.create_quote_list = StartQuoteService;
    // The quote records leave the listener list before it goes with the alerts.
    services.free_lists = [free_alert_lists = services.free_lists] {
        StopQuoteService();
        if (free_alert_lists) free_alert_lists();
    };
    // The live panel's "Edit Symbol History" and the symbol cells of the
    // Quotes window meet the main window's symbol box here.
    LiveDataServices().edit_symbol_history = [] { TEditListBaseForm::EditSymbolHistory(QApplication::activeWindow()); };
    LiveWindowHost().set_symbol_entry = [form = QPointer<TQuovaneMainForm>(&main_form)](const std::string& symbol) {
        if (form) form->ScreenManager()->SetSymbolEntry(symbol);
    };
    // The setup dialog's "Save to My Alerts..." opens My Alerts in save mode.
    SetupAlertFormServices().SaveToMyAlerts.Fill([](QWidget* owner, const std::string& syntax_formula,
                                                    const std::string& comment, bool complete_bar_only,
                                                    bool has_bhl_option) {
        TMyAlertsForm form(owner);
        form.ShowSaveMode(syntax_formula, comment, complete_bar_only, has_bhl_option);
    });
}
