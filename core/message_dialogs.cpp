// message_dialogs.cpp — see message_dialogs.h.
#include "core/message_dialogs.h"

#include "core/text_utils.h"

void ShowMessageBox(const std::string& message, const std::string& link) {
    CurrentPrompt().ShowMessage(message, link);
}

int ShowMessageDialog(const std::string& message, TMsgDlgType /*type*/, uint16_t buttons, int /*help_context*/) {
    return CurrentPrompt().AskButtons(message, buttons);
}

namespace {
// Every result other than kMrYes counts as no, so the confirmations built on this return true only
// for an explicit Yes.
bool AskYesNo(const std::string& message) {
    return ShowMessageDialog(message, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) == kMrYes;
}
}  // namespace

// Hands back the modal result instead of a bool, because Cancel has to stay distinguishable from
// No.
int AskSaveWorkspace() {
    return ShowMessageDialog("Do you want to save your current workspace first?", TMsgDlgType::mtConfirmation,
                             kBtnYes | kBtnNo | kBtnCancel);
}

bool ConfirmYesNo(const std::string& message) { return AskYesNo(message); }

bool ConfirmCloseWithoutSaving(const std::string& why) {
    // A given reason stands on its own line above the question; an empty one adds no line break
    // either.
    return AskYesNo((why.empty() ? std::string() : why + kLineBreak) + "Do you want to close without saving?");
}

bool ConfirmDelete(const std::string& name) {
    return AskYesNo(std::string("Are you sure you want to") + kLineBreak + "delete " + name + "?");
}

// The quotes become part of the name, so Daily is asked about as "Daily" on the second line of the
// question.
bool ConfirmDeleteQuoted(const std::string& name) { return ConfirmDelete("\"" + name + "\""); }

bool ConfirmReplace(const std::string& name) {
    return AskYesNo("\"" + name + "\" already exists." + kLineBreak + "Do you want to replace it?");
}

void ShowSettingsExceedBars() { ShowMessageBox("Settings exceeds number of bars."); }

void ShowESignalSettingsHelp() {
    ShowMessageBox(std::string("For complete instructions about eSignal symbol settings, download ") + kLineBreak +
                   "the \"QV eSignal Settings User's Guide\" from the QV Owners page.");
}
