// price_histogram.cpp — the bins painted in the CPP column.
#include "tools/ui/price_histogram.h"

#include "chart/ui/canvas.h"
#include "chart/ui/graph_box.h"
#include "core/xml_attr.h"

void IPriceStudyAnalysisBase::WriteToXml(pugi::xml_node parent) const {
    pugi::xml_node element = parent.append_child(GetAnalysisTag().c_str());
    WriteElementAttributes(element);
}

TPriceHistogram::TPriceHistogram(std::shared_ptr<const TCppProjection> projection)
    : projection_(std::move(projection)) {}

int TPriceHistogram::ReadHistogramNumber(const pugi::xml_node& cpp) { return ReadXmlInt(cpp, "histogramNumber", -1); }

void TPriceHistogram::WriteElementAttributes(pugi::xml_node element) const {
    element.append_attribute("histogramNumber") = number_;
}

void TPriceHistogram::Paint(TCanvas& canvas, TQVGraphBox& column) {
    if (!projection_) return;
    const QPen pen = canvas.pen;
    const QBrush brush = canvas.brush;
    const auto bars = LayoutPriceHistogram(projection_->Bins(), column.GetDrawLeft(), column.GetDrawWidth(),
                                           [&column](double price) { return column.PriceToPixel(price); });
    for (const TCppBarRect& bar : bars) {
        canvas.pen = QPen(Qt::NoPen);
        canvas.brush = QBrush(bar.Largest ? QColor(128, 0, 0) : QColor(192, 192, 192));
        canvas.Rectangle(bar.Left, bar.Top, bar.Right, bar.Bottom);
        canvas.pen = QPen(Qt::black, 1, Qt::SolidLine);
        canvas.MoveTo(bar.Edge, bar.Top);
        canvas.LineTo(bar.Left, bar.Top);
        canvas.LineTo(bar.Left, bar.Bottom - 1);
        canvas.LineTo(bar.Edge, bar.Bottom - 1);
    }
    canvas.pen = pen;
    canvas.brush = brush;
}
