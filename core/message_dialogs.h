// message_dialogs.h — the program's message box and yes/no/OK/cancel dialog,
// and the ready-made confirmations built on them. They ask through the prompt
// in use (the windows' own boxes in the programs, a script in tests), so model
// code may call them.
#pragma once
#include "core/prompt.h"

#include <cstdint>
#include <string>

// Accepted for the callers' sake; every type looks the same.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// A message closed with OK; a non-empty link text is shown under it and opened when clicked.
void ShowMessageBox(const std::string& message, const std::string& link = "");
// A question with the buttons of the set (kBtnYes | kBtnNo | kBtnOk | kBtnCancel);
// returns the modal result (kMrOk, kMrCancel, kMrYes, kMrNo). The type and the
// help context change nothing.
int ShowMessageDialog(const std::string& message, TMsgDlgType type, uint16_t buttons, int help_context = 0);

int AskSaveWorkspace();                        // Yes, No, Cancel: the modal result
bool ConfirmYesNo(const std::string& message);  // true when Yes
// "Do you want to close without saving?", after `why` saving failed when
// one is given.
bool ConfirmCloseWithoutSaving(const std::string& why = "");
bool ConfirmDelete(const std::string& name);
bool ConfirmDeleteQuoted(const std::string& name);
bool ConfirmReplace(const std::string& name);
void ShowSettingsExceedBars();
void ShowESignalSettingsHelp();
