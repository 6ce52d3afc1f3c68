// live_bar_services.cpp — see live_bar_services.h.
#include "shell/ui/live_bar_services.h"

#include "live/alert_host.h"
#include "shell/ui/live_panel.h"
#include "shell/ui/main_form.h"
#include "shell/ui/outside_links_ui.h"
#include "shell/ui/screen_manager.h"

#include <QPointer>

// Ties the live-data panel and the screen manager to callbacks that others call later. Each
// callback holds a QPointer, so a call after the window or the screen manager is gone answers
// false or does nothing.
void InstallLiveBarServices(TQuovaneMainForm& main_form) {
    MainFormServices().confirm_feed_connection = [form = QPointer<TQuovaneMainForm>(&main_form)] {
        return form && form->LivePanel() && form->LivePanel()->ConfirmFeedConnection();
    };
    // Calling this again adds no second TOutsideLinks while the window has one among its children.
    if (!main_form.findChild<TOutsideLinks*>()) new TOutsideLinks(main_form);
}

void FillLiveBarAlertHost(TAlertHost& host, TScreenManager& screens) {
    host.flash_alert_button = [screens = QPointer<TScreenManager>(&screens)] {
        if (screens) screens->FlashAlertButton();
    };
}
