#include "tools/ui/tools_windows.h"

#include "tools/ui/get_color_form.h"

// Each tool window that serves a registry slot installs itself below, so the
// program's start names this one function only.
void RegisterToolsWindows() {
    InstallObjectColorPrompt();
}
