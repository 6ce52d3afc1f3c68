// alert_service.h — the program's one listener list and alert list: made
// when the main window first shows (after the live feed was offered),
// loaded from alerts.qv, installed where the chart windows and the analyses
// reach them, and freed when the main window goes.
#pragma once
#include "live/alert_host.h"

class TAlertList;
class TListenerList;

// Makes and loads both lists. The host's empty entries take the program's
// own: the setup dialogs, the sound player, the alert e-mail, the "popUp" option and the main
// thread's event queue. `ask_to_connect`: whether loading may ask the user
// to connect the live feed (once).
void StartAlertService(TAlertHost host, bool ask_to_connect);
// Frees both lists (the alerts without saving) and takes them out of use.
void StopAlertService();

TAlertList* ProgramAlertList();
TListenerList* ProgramListenerList();

// At program start: the alerts' formula table reads the formula files.
void LoadAlertFormulas();
