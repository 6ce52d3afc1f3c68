// fake_shell_host.h — a stand-in for the main window and screen manager that
// chart windows are tested inside: an MDI area of its own that implements
// the host interface and records what the windows ask of the shell.
#pragma once
#include "shell/base/mdi_base_form.h"
#include "shell/base/shell_host.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>
#include <vector>

class TFakeShellHost : public QMainWindow, public IShellHost {
public:
    TFakeShellHost() {
        area_ = new QMdiArea(this);
        setCentralWidget(area_);
        resize(1000, 700);
    }
    ~TFakeShellHost() override { CloseAll(); }

    QMdiArea* MdiArea() const { return area_; }

    // Closes every window as the workspace's close does: nothing is asked.
    void CloseAll() {
        closing_ = true;
        for (QMdiSubWindow* w : area_->subWindowList()) w->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closing_ = false;
    }

    TQvChartBox* ActiveChartBox() const override { return active_chart_box_; }
    void SetActiveChartBox(TQvChartBox* box) override { active_chart_box_ = box; }
    // The lock as the main window keeps it: held while any holder holds it.
    bool ChartsLocked() const override { return charts_locked; }
    void LockToActiveChart(const TChartsLock& holder) override {
        lock_holders.insert(&holder);
        charts_locked = true;
    }
    void UnlockCharts(const TChartsLock& holder) override {
        if (lock_holders.erase(&holder)) charts_locked = !lock_holders.empty();
    }
    int BarsToShow() const override { return bars_to_show; }
    void UpdateMainCommands() override { ++command_updates; }
    void SyncChartButtons() override { ++button_syncs; }
    void ShowBarInfo(int bar) override { bars_shown.push_back(bar); }
    bool LastBarDisplay() const override { return last_bar_display; }
    bool IsClosingWorkspace() const override { return closing_; }
    void SaveWorkspace() override { ++saves; }
    bool HasModifiedCharts() const override {
        for (QMdiSubWindow* w : area_->subWindowList())
            if (auto* form = qobject_cast<TQVMDIBaseForm*>(w); form && !form->IsClosed() && form->IsModified())
                return true;
        return false;
    }
    TQVMDIBaseForm* GetActiveChild() const override {
        return qobject_cast<TQVMDIBaseForm*>(area_->activeSubWindow());
    }
    bool IsChildMaximized() const override {
        const auto windows = area_->subWindowList();
        return !windows.empty() && windows.front()->isMaximized();
    }
    void AdoptWindow(TQVMDIBaseForm* window) override {
        window->SetScreenManager(this);
        area_->addSubWindow(window);
        window->show();
    }
    void RemoveWindowTab(TQVMDIBaseForm*) override { ++tabs_removed; }

    // What the test sets, and what the windows asked.
    bool charts_locked = false;
    std::set<const TChartsLock*> lock_holders;
    int bars_to_show = 263;
    bool last_bar_display = true;
    int command_updates = 0;
    int button_syncs = 0;
    int saves = 0;
    int tabs_removed = 0;
    std::vector<int> bars_shown;  // every bar the status panels were asked to show

private:
    QMdiArea* area_ = nullptr;
    TQvChartBox* active_chart_box_ = nullptr;
    bool closing_ = false;
};
