// price_histogram.cpp — the bins painted in the CPP column.
#include "tools/ui/price_histogram.h"

#include "chart/ui/graph_box.h"
#include "core/xml_attr.h"
#include "studies/ui/qt_analysis_canvas.h"

// Draws the projection's bins as bars in a chart column. The column calls the Paint that takes a
// TCanvas, which notes the column and wraps the canvas; the other Paint then lays the bins out
// across the column's drawing area and draws them. The column is a plain pointer that is not
// owned, so it must outlive its use here, while the projection is shared. The analysis counts as
// valid only once it has been given a number of 0 or more.
TPriceHistogram::TPriceHistogram(TChartView* view, std::shared_ptr<const TCppProjection> projection,
                                 TQVGraphBox* column)
    : TQvAnalysis(view), projection_(std::move(projection)), column_(column) {}

int TPriceHistogram::ReadHistogramNumber(const pugi::xml_node& cpp) { return ReadXmlInt(cpp, "histogramNumber", -1); }

// The four edges are all 0 until a column is known. Right and bottom are sums, so a left of 10 and
// a width of 80 give a right edge of 90.
int TPriceHistogram::GetAreaLeft() const { return column_ ? column_->GetDrawLeft() : 0; }
int TPriceHistogram::GetAreaTop() const { return column_ ? column_->GetDrawTop() : 0; }
int TPriceHistogram::GetAreaRight() const { return column_ ? column_->GetDrawLeft() + column_->GetDrawWidth() : 0; }
int TPriceHistogram::GetAreaBottom() const { return column_ ? column_->GetDrawTop() + column_->GetDrawHeight() : 0; }

// The base attributes go on the same element first; the number added here is what
// ReadHistogramNumber reads back.
void TPriceHistogram::WriteElementAttributes(pugi::xml_node element) {
    TQvAnalysis::WriteElementAttributes(element);
    element.append_attribute("histogramNumber") = number_;
}

void TPriceHistogram::WriteElement(pugi::xml_node parent) const {
    // Writing has the base refresh the alert part of the settings only.
    const_cast<TPriceHistogram*>(this)->WriteToXml(parent);
}

void TPriceHistogram::Paint(TCanvas& canvas, TQVGraphBox& column) {
    // Must come before the drawing call, which takes both the area and the price scale from
    // column_.
    column_ = &column;
    TQtAnalysisCanvas c(canvas);
    Paint(c);
}

void TPriceHistogram::Paint(TAnalysisCanvas& canvas) {
    if (!projection_ || !column_) return;
    TQVGraphBox& column = *column_;
    const auto bars = LayoutPriceHistogram(projection_->Bins(), GetAreaLeft(), GetAreaRight() - GetAreaLeft(),
                                           [&column](double price) { return column.PriceToPixel(price); });
    if (bars.empty()) return;
    const TAnalysisPenScope pen(canvas);
    // The brush is remembered by hand and set back after the loop, so later drawing on this canvas
    // does not inherit a bar's colour. The early returns above come before any change to it.
    const int32_t brush = canvas.BrushColor();
    const bool solid = canvas.BrushSolid();
    for (const TCppBarRect& bar : bars) {
        // The fill is drawn without an outline, and the black lines follow so that it cannot cover
        // them. They run along the top, down the left and back along the bottom, leaving the side
        // at Edge open. The lower line sits at Bottom - 1: for a bar from 20 to 30 it is drawn at
        // 29.
        canvas.SetPenStyle(kAnalysisPenClear);
        canvas.SetBrush(bar.Largest ? kBgrMaroon : kBgrSilver, true);
        canvas.Rectangle(bar.Left, bar.Top, bar.Right, bar.Bottom);
        canvas.SetPen(kBgrBlack, kAnalysisPenSolid, 1);
        canvas.MoveTo(bar.Edge, bar.Top);
        canvas.LineTo(bar.Left, bar.Top);
        canvas.LineTo(bar.Left, bar.Bottom - 1);
        canvas.LineTo(bar.Edge, bar.Bottom - 1);
    }
    canvas.SetBrush(brush, solid);
}
