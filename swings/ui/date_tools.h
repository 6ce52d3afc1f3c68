// date_tools.h — the measuring windows and the calendar as the program's
// start-up windows: their slots of the pending forms (each call gives the
// one window, made on the first), and the chart window's picked bars of
// mouse modes 4, 5 and 6 handed to the window that owns the mode.
#pragma once

void InstallDateTools();
