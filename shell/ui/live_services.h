// live_services.h — the main window's start and stop of the alert and
// listener lists, bound to its screen manager, and the alerts' formula
// files read at start.
#pragma once

class TQuovaneMainForm;

void InstallLiveMainServices(TQuovaneMainForm& main_form);
