// swing_file_dialogs.h — the swing file dialogs offered to the rest of the
// program: "Manual Swings", the name dialog (for swing files, histograms and
// price histograms), "Open Swings", "Delete Swing Files" through the shell's
// pending-form slots, and "Swing File Update Parameters:" as the manual
// swings' update prompt with its bar picking (mouse mode 8).
#pragma once

#include <cstdint>
#include <string>

class QWidget;

// Fills the slots and prompts; the chart window's picked-bar service keeps
// serving the other modes through whatever was installed before.
void RegisterSwingFileDialogs();
// Empties what RegisterSwingFileDialogs filled (tests).
void UnregisterSwingFileDialogs();

// The name dialog for a swing file of the chart: false on Cancel.
bool AskSwingFileName(QWidget* owner, int32_t chart_no, std::string& name);
