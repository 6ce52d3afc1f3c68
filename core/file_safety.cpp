// file_safety.cpp — see file_safety.h.
#include "core/file_safety.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "platform/file_replace.h"

void TPromptWriteNotifier::Tell(const std::string& message) { CurrentPrompt().ShowMessage(message, ""); }

void TPromptWriteNotifier::Log(const std::string& message) { ::Log().LogError(message); }

void StartFileSafety() {
    static TPromptWriteNotifier notifier;
    platform::SetProfileWriteNotifier(&notifier);
    const std::string base = GetBaseFolder();
    if (base.empty()) return;
    // Saves go into folders at every depth of the base (matrix cycles keep
    // theirs three levels down); each is looked at.
    platform::RemoveStaleTempFiles({base}, platform::kAnyDepth);
}
