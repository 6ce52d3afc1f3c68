// live_services.cpp — see live_services.h.
#include "shell/ui/live_services.h"

#include "live/es_facade.h"
#include "live/live_chart_install.h"
#include "live/ui/alert_service.h"
#include "live/ui/es_feed_ui.h"
#include "live/ui/es_timers.h"
#include "live/ui/ib_contract_form.h"
#include "live/ui/live_option_forms.h"
#include "shell/ui/alert_dialog_services.h"
#include "shell/ui/live_bar_services.h"
#include "shell/ui/live_windows_install.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QPointer>

// Binds the alert service and the live-data parts to the main window through the shared
// MainFormServices slots. The alert service starts later, when DeferredStart calls
// create_alert_list with the answer to the feed's connection question, and it ends when the
// window's destructor calls free_lists.
void InstallLiveMainServices(TQuovaneMainForm& main_form) {
    LoadAlertFormulas();
    TMainFormServices& services = MainFormServices();
    services.create_alert_list = [form = QPointer<TQuovaneMainForm>(&main_form)](bool connected) {
        if (!form) return;
        // The host's callbacks keep this bare pointer, so the service must be stopped while the
        // screen manager still lives; the window's destructor runs free_lists before its children
        // go.
        TScreenManager* screens = form->ScreenManager();
        TAlertHost host;
        host.notify_alerts_changed = [screens] {
            screens->NotifyAlertsChanged();
            screens->RefreshAlertWindows();
        };
        host.stop_auto_flip = [screens] { screens->StopAutoFlip(); };
        FillLiveBarAlertHost(host, *screens);
        host.has_chart_window_with_id = [screens](const std::string& id) { return screens->HasChartWindowWithId(id); };
        host.show_chart_window_with_id = [screens](const std::string& id) { screens->ShowChartWindowWithId(id); };
        host.has_chart_window = [screens](const std::string& symbol, const std::string& interval) {
            return screens->HasChartWindow(symbol, interval);
        };
        StartAlertService(std::move(host), connected);
    };
    // Must be set before InstallLiveWindows, which captures this function and wraps it: at
    // shutdown quotes stop first, then alerts, then eSignal. Set afterwards, it would replace the
    // wrapper and StopQuoteService would not run.
    services.free_lists = [] {
        StopAlertService();
        FreeESignal();
    };
    InstallAlertDialogServices(main_form);
    InstallLiveBarServices(main_form);
    InstallLiveWindows(main_form);
    InstallESignalFeedUi();
    InstallESignalTimers();
    InstallInteractiveBrokers();
    InstallLiveCharts();
    // Looked up at each call; without a window or screen manager the group is an empty string.
    InstallLiveDataForms([form = QPointer<TQuovaneMainForm>(&main_form)] {
        return form && form->ScreenManager() ? form->ScreenManager()->ChooseWorkspaceGroup() : std::string();
    });
}
