// shell_start.h — the program-wide services started before the main window
// and stopped after it: global options, holidays, the prompt and the log window.
#pragma once

class TQuovaneMainForm;

// Reads the global options and the holidays, and installs the program's
// message boxes as the prompt of model code.
void StartProgramServices(int argc, char** argv);
// The forms that live for the whole run beside the main window.
void CreateStartupForms(TQuovaneMainForm& main_form);
// Shows the log window (the Window menu's command).
void ShowLogWindow();
void StopProgramServices();
