// file_safety.cpp — see file_safety.h.
#include "core/file_safety.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "platform/file_replace.h"

namespace {
// Folders under the base folder whose saves are whole-file replacements
// (Groups, alerts, templates, formulas and their own subfolders).
constexpr int kTempFileDepth = 2;
}  // namespace

void TPromptWriteNotifier::Tell(const std::string& message) { CurrentPrompt().ShowMessage(message, ""); }

void TPromptWriteNotifier::Log(const std::string& message) { ::Log().LogError(message); }

void StartFileSafety() {
    static TPromptWriteNotifier notifier;
    platform::SetProfileWriteNotifier(&notifier);
    const std::string base = GetBaseFolder();
    if (base.empty()) return;
    platform::RemoveStaleTempFiles({base}, kTempFileDepth);
}
