#include "tools/ui/tool_option_dialogs.h"

#include "core/log.h"

#include <map>

namespace {

std::map<std::string, TToolOptionDialog>& Dialogs() {
    static std::map<std::string, TToolOptionDialog> dialogs;
    return dialogs;
}

}  // namespace

void InstallToolOptionDialog(const std::string& caption, TToolOptionDialog dialog) {
    if (dialog)
        Dialogs()[caption] = std::move(dialog);
    else
        Dialogs().erase(caption);
}

bool RunToolOptionDialog(const std::string& caption, QWidget* owner) {
    auto it = Dialogs().find(caption);
    if (it == Dialogs().end()) {
        Log().LogInfo(caption + " is not built yet");
        return false;
    }
    // A copy: the dialog runs its own event loop, during which the registry may change.
    const TToolOptionDialog dialog = it->second;
    return dialog(owner);
}
