// shell_fuzz_world.h — what the window-level fuzz targets share: the one
// application, a base folder of the process's own holding the demo
// portfolio's charts (Beta is chart 3), every subsystem registered as the
// program's start-up registers them, the real main window, and a prompt and
// log that answer without a user. Made once and kept for the whole run.
#pragma once
#include "chart/tests/ui/demo_charts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/folders.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/quiet_core.h"
#include "live/ui/scan_forms.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/tools_windows.h"

#include <QApplication>

#include <memory>
#include <string>

struct TShellFuzzWorld {
    TShellFuzzWorld() {
        ShellTestApp();
        UseExeFolder(folder.Path("bin") + "/");
        charts = std::make_unique<TDemoCharts>(folder.Root());
        RegisterChartWindowKind();
        RegisterToolsWindows();
        RegisterSwings();
        RegisterStudies();
        RegisterScanForms();
        main = new TQuovaneMainForm;
        main->show();
        QApplication::processEvents();
    }
    // Beta in a chart window with its tab, as "New Chart..." opens it.
    TChartChildWindow* OpenBeta() const {
        TChartOpenRequest request;
        request.chart_no = 3;
        TChartChildWindow* w = OpenChartWindow(*main->ScreenManager(), request);
        if (w) main->ScreenManager()->AddWindowTab(w);
        QApplication::processEvents();
        return w;
    }
    // Closes every window without asking.
    void CloseAll() const {
        main->ScreenManager()->CloseWorkspace(false);
        QApplication::processEvents();
    }
    TScreenManager& Screens() const { return *main->ScreenManager(); }

    TQuietFuzzLog log;
    TQuietFuzzPrompt prompt{kMrNo};
    fuzz::Folder folder{"shell"};
    std::unique_ptr<TDemoCharts> charts;
    TQuovaneMainForm* main = nullptr;   // never freed: it goes with the process
};

inline TShellFuzzWorld& ShellFuzzWorld() {
    static TShellFuzzWorld* world = new TShellFuzzWorld;
    return *world;
}
