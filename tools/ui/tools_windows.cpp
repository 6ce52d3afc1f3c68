#include "tools/ui/tools_windows.h"

// Each tool window that serves a registry slot installs itself below, so the
// program's start names this one function only.
void RegisterToolsWindows() {
}
