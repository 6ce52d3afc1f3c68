// alert_dialog_services.h — what the alert dialogs bring to the main window:
// the dual-time-frame backtest bound to a pane ("Dual Time Frame..." of the
// Backtest menu) and "QV Configuration" behind "Configure...".
#pragma once

class TQuovaneMainForm;

void InstallAlertDialogServices(TQuovaneMainForm& main_form);
