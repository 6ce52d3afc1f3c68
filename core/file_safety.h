// file_safety.h — what each program does at start-up so that its settings and
// saves never fail unseen and leave nothing behind: a settings write that
// fails is told to the user through the prompt (once per file in a run) and
// written to the log (every time), and the temporary files of saves that a
// killed program left anywhere in the base folder are removed. (A folder
// outside the base, such as the one the backups go to, is looked at when the
// program first writes into it.)
#pragma once
#include "platform/private_profile.h"

#include <string>

// Puts failed settings writes on the prompt and in the log.
class TPromptWriteNotifier final : public platform::IProfileWriteNotifier {
public:
    void Tell(const std::string& message) override;
    void Log(const std::string& message) override;
};

// Installs the notifier above for the program's life and removes the stale
// temporary files of the base folder and the folders under it. Called once,
// early in each program's start-up, after its prompt is installed.
void StartFileSafety();
