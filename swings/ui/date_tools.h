// date_tools.h — the measuring windows and the calendar as the program's
// start-up windows: made once under the main window, found by the main
// window's menus through their slots of the pending forms (none before they
// are made), and the chart window's picked bars of mouse modes 4, 5 and 6
// handed to the window that owns the mode.
#pragma once

class QWidget;

void InstallDateTools();
// Makes the windows under `owner` unless they exist.
void MakeDateToolWindows(QWidget* owner);
