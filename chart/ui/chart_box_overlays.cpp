// chart_box_overlays.cpp — the chart pane's overlays: painted each on its
// own price scale over the pane's visible bars, and saved as the pane's
// "chartOverlays" element.
#include "chart/chart_overlay.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"

void TQvChartBox::PaintOverlays(TCanvas& canvas) {
    if (!chart_) return;
    overlays_->SetBaseChart(chart_.get());
    for (int i = 0; i < overlays_->Count(); ++i) {
        TChartOverlay& overlay = *overlays_->Item(i);
        if (!overlay.Visible() || !overlay.Chart()) continue;
        overlay.SetVisibleRange(GetFirstVisibleBar(), GetLastVisibleBar());
        float high = 0, low = 0;
        overlay.GetHighLow(high, low);
        if (!(high > low)) continue;
        InitOverlayScale(overlay.Scale(), high, low);
        TOverlayBars bars;
        bars.chart = overlay.Chart();
        bars.scale = &overlay.Scale();
        bars.bar_type = overlay.BarType();
        bars.price_offset = overlay.PriceShift();
        bars.bar_offset = overlay.TimeShift();
        bars.first = overlay.First();
        bars.last = overlay.Last();
        DrawOverlay(canvas, bars);
    }
}

void RegisterChartOverlays() {
    RegisterChartBoxPart("chartOverlays",
                         {[](TQvChartBox& box, const pugi::xml_node& e) {
                              box.Overlays().SetBaseChart(box.GetChart());
                              box.Overlays().ReadXml(e);
                          },
                          [](TQvChartBox& box, pugi::xml_node chartbox) {
                              // No element for a pane without overlays.
                              if (box.Overlays().Count() > 0) box.Overlays().WriteXml(chartbox);
                          }});
}
