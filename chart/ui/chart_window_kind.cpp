// chart_window_kind.cpp — see chart_window_kind.h.
#include "chart/ui/chart_window_kind.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/open_chart_dialog.h"
#include "core/prompt.h"

// For a spread the first leg fills the ordinary chart fields and the second leg only the spread_
// ones; one bar type serves both legs. Without a template the request's template_path keeps its
// default.
TChartOpenRequest RequestFromChoice(const TOpenChartChoice& c) {
    TChartOpenRequest r;
    if (c.is_spread) {
        r.chart_no = c.spread[0].chart_no;
        r.name = c.spread[0].name;
        r.vendor = c.spread[0].vendor;
        r.bar_type = c.bar_type;
        r.spread = true;
        r.spread_dir = c.spread[1].dir;
        r.spread_file = c.spread[1].file;
        r.spread_name = c.spread[1].name;
        r.spread_vendor = c.spread[1].vendor;
        r.operation = c.operation;
        r.factor1 = c.factors[0];
        r.factor2 = c.factors[1];
        r.factor3 = c.factors[2];
    } else {
        r.chart_no = c.chart_no;
        r.bar_type = c.bar_type;
        r.name = c.name;
        r.vendor = c.vendor;
    }
    if (c.use_template) r.template_path = c.template_path;
    return r;
}

// The host adopts the window before the chart is opened, so a failed open is undone by closing the
// window rather than deleting it, and the caller gets nullptr.
TChartChildWindow* OpenChartWindow(IShellHost& host, const TChartOpenRequest& request) {
    auto* window = new TChartChildWindow;
    host.AdoptWindow(window);
    if (window->OpenChart(request)) return window;
    // A window that never showed its chart is no change: it goes unasked.
    window->CloseUnasked();
    return nullptr;
}

void RegisterChartWindowKind() {
    TWindowKinds& kinds = WindowKinds();
    kinds.new_chart = [](IShellHost& host, QWidget* owner) -> TQVMDIBaseForm* {
        // The request is declared outside the inner block so that it outlives the dialog, which is
        // destroyed before the chart window is made.
        TChartOpenRequest request;
        {
            TfrmOpenChart dialog(owner);
            if (dialog.ShowModal() != kMrOk) return nullptr;
            request = RequestFromChoice(dialog.Choice());
        }
        return OpenChartWindow(host, request);
    };
    // This window comes without a chart and is not adopted here, unlike the one OpenChartWindow
    // makes.
    kinds.create_chart_window = [](IShellHost&, QWidget*) -> TQVMDIBaseForm* { return new TChartChildWindow; };
    InstallOpenChartDialogMaker();
    RegisterChartWindowKeys();
    RegisterChartBoxLines();
    RegisterChartOverlays();
    RegisterDayLevelCommands();
}
