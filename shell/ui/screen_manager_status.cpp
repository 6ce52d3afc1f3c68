// screen_manager_status.cpp — the screen manager hands the bar a chart window
// shows (the hot bar under the mouse, the bar the keyboard marker moved to)
// on to the main window's status panels. While the main window is being
// destroyed there is nothing to show it in.
#include "shell/ui/main_form.h"
#include "shell/ui/main_window_keys.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"

#include <QLabel>

namespace {
TMainWindowKeys* StatusKeys(QObject* manager) {
    auto* main = qobject_cast<TQuovaneMainForm*>(manager->parent());
    return main ? main->findChild<TMainWindowKeys*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
}  // namespace

void TScreenManager::ShowBarInfo(int bar) {
    if (TMainWindowKeys* keys = StatusKeys(this)) keys->ShowBarInfo(bar);
}

void TScreenManager::SetCrossHairPriceText(const std::string& text) {
    if (TMainWindowKeys* keys = StatusKeys(this)) keys->SetCrossHairPriceText(text);
}

void TScreenManager::ShowToolPrice(const std::string& text) {
    auto* main = qobject_cast<TQuovaneMainForm*>(parent());
    auto* panel = main ? main->findChild<TStatusPanel*>() : nullptr;
    if (QLabel* open = panel ? panel->Label("panOpen") : nullptr) open->setText(QString::fromStdString(text));
}

void TScreenManager::RefreshStatusPanels() {
    if (TMainWindowKeys* keys = StatusKeys(this)) {
        keys->RefreshStatusPanels();
        keys->UpdateSwingFilePanels();
    }
}

void TScreenManager::UpdateSwingFilePanels() {
    auto* main = qobject_cast<TQuovaneMainForm*>(parent());
    if (!main) return;
    if (auto* keys = main->findChild<TMainWindowKeys*>(QString(), Qt::FindDirectChildrenOnly))
        keys->UpdateSwingFilePanels();
}
