// screen_manager_host.cpp — the screen manager as the host of the windows
// inside the main window: the main window's state that a window reaches
// through it (shell_host.h), so no window needs the main window's header.
// While the main window is being destroyed its windows go with it and may
// still ask; the main window then counts as gone: no active chart pane, no
// lock, nothing to refresh.
#include "core/ini_access.h"
#include "shell/command_ids.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QCheckBox>

namespace {

// The main window, or none once its own destruction has begun (its type is
// then no longer the main window's).
TQuovaneMainForm* LiveMainForm(const QObject* manager) { return qobject_cast<TQuovaneMainForm*>(manager->parent()); }

}  // namespace

TQvChartBox* TScreenManager::ActiveChartBox() const {
    const TQuovaneMainForm* main = LiveMainForm(this);
    return main ? main->ActiveChartBox() : nullptr;
}

void TScreenManager::SetActiveChartBox(TQvChartBox* box) {
    if (TQuovaneMainForm* main = LiveMainForm(this)) main->SetActiveChartBox(box);
    UpdateSwingFilePanels();
}

bool TScreenManager::ChartsLocked() const {
    const TQuovaneMainForm* main = LiveMainForm(this);
    return main && main->ChartsLocked();
}

void TScreenManager::LockToActiveChart(const TChartsLock& holder) {
    if (TQuovaneMainForm* main = LiveMainForm(this)) main->LockToActiveChart(holder);
}

void TScreenManager::UnlockCharts(const TChartsLock& holder) {
    if (TQuovaneMainForm* main = LiveMainForm(this)) main->UnlockCharts(holder);
}

int TScreenManager::BarsToShow() const {
    const TQuovaneMainForm* main = LiveMainForm(this);
    return main ? main->BarsToShow() : ReadMainIniInteger("options", "BarsToShow", 263);
}

void TScreenManager::SyncChartButtons() {
    if (TQuovaneMainForm* main = LiveMainForm(this)) main->SyncChartButtons();
}

bool TScreenManager::AutoFibPriceChecked() const {
    const TQuovaneMainForm* main = LiveMainForm(this);
    const auto* box = main ? qobject_cast<const QCheckBox*>(main->CommandWidget(TCommandId::AutoFibPriceCheckBox))
                           : nullptr;
    return box && box->isChecked();
}
