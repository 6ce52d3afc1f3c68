// swings_commands.h — the main window's swing and wave-band controls, installed
// by their control names so the main window runs them on its active pane.
#pragma once

void InstallSwingsCommands();
