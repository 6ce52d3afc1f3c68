// live_bar_services.h — what the live-data panel and the links to outside
// programs install at start-up: the selected feed's connection question, the
// bridge and the portfolio manager's commands, and the alert button's flash
// for the alerts.
#pragma once

struct TAlertHost;
class TQuovaneMainForm;
class TScreenManager;

void InstallLiveBarServices(TQuovaneMainForm& main_form);
// A fired alert that does not pop up flashes the alert-list button.
void FillLiveBarAlertHost(TAlertHost& host, TScreenManager& screens);
