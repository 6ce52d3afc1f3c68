// charts_lock.h — the main window kept on the active chart while a floating
// tool window is shown: locked when the window shows, unlocked when it
// hides or goes, once each way whatever the order of the events. The window
// is the armed tool's own (the labels, the text to place): its tool stays.
#pragma once
#include "shell/base/main_tool_host.h"

class TChartsLockWhileShown {
public:
    TChartsLockWhileShown() = default;
    TChartsLockWhileShown(const TChartsLockWhileShown&) = delete;
    TChartsLockWhileShown& operator=(const TChartsLockWhileShown&) = delete;
    ~TChartsLockWhileShown() { Hidden(); }

    void Shown() {
        if (locked_) return;
        if (IMainToolHost* main = MainToolHost()) {
            main->LockToActiveChartWithTool();
            locked_ = true;
        }
    }
    void Hidden() {
        if (!locked_) return;
        locked_ = false;
        if (IMainToolHost* main = MainToolHost()) main->UnlockCharts();
    }

private:
    bool locked_ = false;
};
