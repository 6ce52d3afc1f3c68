// chart_window_overlays.cpp — the chart window's "+" button and the
// "Overlays" dialog it opens over the chart pane's overlays.
#include "chart/chart_overlay.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_overlays_dialog.h"

#include <QToolButton>

void TChartChildWindow::ManageOverlays() {
    TChartOverlayList& list = chart_box_->Overlays();
    list.SetBaseChart(GetChart());
    TEditChartOverlays dialog(
        list,
        [this] {
            // Called after every change: a chart added, edited or removed.
            if (!chart_box_->IsBusy()) RepaintChart();
            UpdateOverlaysButton();
        },
        this, this);
    // The dialog's right edge at the button's right edge, also as rows widen
    // it; its top at the button's top.
    dialog.adjustSize();
    const QPoint corner = chart_overlays_button_->mapToGlobal(QPoint(chart_overlays_button_->width(), 0));
    dialog.move(dialog.x(), corner.y());
    dialog.KeepRightEdgeAt(corner.x());
    dialog.exec();
    UpdateOverlaysButton();
}

void TChartChildWindow::UpdateOverlaysButton() {
    // Green while the pane holds overlays, also ones kept for a chart that
    // did not open: they are in the dialog the button opens.
    const TChartOverlayList& list = chart_box_->Overlays();
    QPalette pal = chart_overlays_button_->palette();
    const bool any = list.Count() > 0 || list.KeptCount() > 0;
    pal.setColor(QPalette::ButtonText, any ? QColor(0, 0x80, 0) : QColor(Qt::black));
    chart_overlays_button_->setPalette(pal);
}
