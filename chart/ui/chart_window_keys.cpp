// chart_window_keys.cpp — the chart window's answers to the main window's
// key map (shell/base/chart_keys.h): its pane's state and the chart keys,
// each running the same method as the window's own button or menu item.
#include "chart/chart_view.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/markee.h"
#include "shell/base/chart_keys.h"

namespace {

TChartChildWindow* AsChartWindow(TQVMDIBaseForm& window) { return dynamic_cast<TChartChildWindow*>(&window); }

void RunChartKey(TChartChildWindow& w, TChartKey key, int argument, int key_code, Qt::KeyboardModifiers modifiers) {
    TQvChartBox& box = *w.ChartBox();
    // The window's scrolling counts 1 towards the first bar, the map's +1 towards the last.
    const int window_direction = argument > 0 ? 0 : 1;
    // A change of the view's range, then the window repainted.
    auto OnView = [&](void (TChartView::*change)()) {
        (box.View().*change)();
        w.RepaintChart();
    };
    switch (key) {
    case TChartKey::kMarker: box.Marker().HandleKey(key_code, modifiers); break;
    case TChartKey::kScrollPage: w.ScrollPage(window_direction); break;
    case TChartKey::kToggleFreezeScale: w.ToggleFreezeScale(); break;
    case TChartKey::kResetView: w.ResetView(); break;
    case TChartKey::kZoomIn: OnView(&TChartView::ZoomIn); break;
    case TChartKey::kZoomOut: OnView(&TChartView::ZoomOut); break;
    case TChartKey::kCycleZoom: OnView(&TChartView::CycleRange); break;
    case TChartKey::kStartAtMarker: OnView(&TChartView::SetFirstToMarker); break;
    case TChartKey::kEndAtMarker: OnView(&TChartView::SetLastToMarker); break;
    case TChartKey::kToggleGrid:
        box.SetGrid(!box.GridShown());
        w.RepaintChart();
        break;
    case TChartKey::kToggleTimeStudies: w.ToggleTimeStudyPanes(); break;
    }
}

}  // namespace

void RegisterChartWindowKeys() {
    TChartKeys& keys = ChartKeys();
    keys.state = [](TQVMDIBaseForm& window, const QWidget* focus) {
        TChartKeyState s;
        TChartChildWindow* w = AsChartWindow(window);
        if (!w || !w->ChartBox()) return s;
        TQvChartBox* box = w->ChartBox();
        s.focus_in_pane = focus && focus == box;
        s.has_primary = box->HasPrimarySwings();
        s.visible_bars = box->View().VisibleBarCount();
        s.hot_bar = box->HotBarNumber();
        return s;
    };
    keys.run = [](TQVMDIBaseForm& window, TChartKey key, int argument, int key_code,
                  Qt::KeyboardModifiers modifiers) {
        TChartChildWindow* w = AsChartWindow(window);
        if (w && w->ChartBox()) RunChartKey(*w, key, argument, key_code, modifiers);
    };
}
