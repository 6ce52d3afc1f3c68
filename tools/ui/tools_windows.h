// tools_windows.h — the drawing tools' part in starting the program: the
// windows and prompts of the tools subsystem that the shell and the chart
// window show through the registries (pending forms, chart-window hooks) are
// installed here, once, before the main window is made.
#pragma once

void RegisterToolsWindows();
