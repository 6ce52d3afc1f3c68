// tool_trends.cpp — the trends the shape tools build from.
#include "tools/tool_trends.h"

#include "chart/trend.h"

// Builds starting trends and shape copies for callers to own; nothing here draws them or puts them
// in a set.
std::unique_ptr<TLine> NewToolTrend(TChartView& view, const TChartPoint& point, int32_t color, uint8_t pen_style) {
    auto t = std::make_unique<TTrend>(view, point);
    // Both ends are assigned after construction, so they hold exactly the point passed in.
    t->Point1 = point;
    t->Point2 = point;
    t->Color = color;
    t->PenStyle = pen_style;
    t->Extension = 0;
    return t;
}

std::unique_ptr<TLine> CopyOfShape(const TLine& model, const TChartPoint& point, int32_t color, uint8_t extension) {
    std::unique_ptr<TLine> copy = TTrend::CreateLike(model, point);
    copy->Color = color;
    copy->PenStyle = kPenSolid;
    copy->Extension = extension;
    return copy;
}
