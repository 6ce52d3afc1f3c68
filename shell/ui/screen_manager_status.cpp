// screen_manager_status.cpp — the screen manager hands the bar a chart window
// shows (the hot bar under the mouse, the bar the keyboard marker moved to)
// on to the main window's status panels. While the main window is being
// destroyed there is nothing to show it in.
#include "shell/ui/main_form.h"
#include "shell/ui/main_window_keys.h"
#include "shell/ui/screen_manager.h"

void TScreenManager::ShowBarInfo(int bar) {
    auto* main = qobject_cast<TQuovaneMainForm*>(parent());
    if (!main) return;
    if (auto* keys = main->findChild<TMainWindowKeys*>(QString(), Qt::FindDirectChildrenOnly)) keys->ShowBarInfo(bar);
}

void TScreenManager::UpdateSwingFilePanels() {
    auto* main = qobject_cast<TQuovaneMainForm*>(parent());
    if (!main) return;
    if (auto* keys = main->findChild<TMainWindowKeys*>(QString(), Qt::FindDirectChildrenOnly))
        keys->UpdateSwingFilePanels();
}
