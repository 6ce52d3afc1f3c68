// live_windows_install.h — the main window's Alerts and Quotes windows, its
// quote list and the symbol history editor, installed at start-up.
#pragma once

class TQuovaneMainForm;

void InstallLiveWindows(TQuovaneMainForm& main_form);
