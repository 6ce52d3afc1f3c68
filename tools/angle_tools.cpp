// angle_tools.cpp — the Gann angles tool.
#include "tools/angle_tools.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/trend.h"
#include "core/chart.h"
#include "tools/line_tool_factory.h"
#include "tools/shape_geometry.h"

namespace {
constexpr int32_t kBaseLineColor = 0xFF00FF;
}

TGannAnglesTool::TGannAnglesTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 19;
    SetCursor();
}

TGannAnglesTool::~TGannAnglesTool() = default;

void TGannAnglesTool::BuildSet(const TChartPoint& point) {
    Options = TRatioList::CreateGannOptions();
    const uint8_t extension = Options.Extend ? 1 : 0;
    TempSet = std::make_unique<TLineSet>(View());
    TempSet->RangeMode = 2;
    Line = std::make_unique<TTrend>(View(), point);
    Line->Color = kBaseLineColor;
    Line->Extension = extension;
    for (int i = 0; i < Options.Count(); ++i) {
        const TRatio& row = Options.Row(i);
        if (!row.Enabled || row.Ratio == 0) continue;
        auto angle = std::make_unique<TTrend>(View(), point);
        angle->Value = row.Ratio;
        angle->Color = row.Color;
        angle->Width = row.Width;
        angle->Extension = extension;
        TempSet->Add(std::move(angle));
    }
}

void TGannAnglesTool::DrawBand() {
    if (Line) Line->XorDraw();
    if (!TempSet) return;
    for (const auto& item : TempSet->Items())
        if (static_cast<const TTrend&>(*item).Value != 1) item->XorDraw();
}

int TGannAnglesTool::Click1(const TChartPoint& point) {
    if (point.Date > LastBarDate()) return State;
    BuildSet(point);
    DrawBand();
    return kWaitClick2;
}

void TGannAnglesTool::Move2(const TChartPoint& point) {
    if (!Line) return;
    Line->SetPoint2(point);
    AdjustAngles(point);
}

void TGannAnglesTool::Redraw2() { DrawBand(); }

void TGannAnglesTool::AdjustAngles(TChartPoint p) {
    if (!Line || !TempSet) return;
    const TChartPoint first = Line->Point1;
    if (Options.UseTics && Chart()) {
        const int bars = DateToBar(p.Date) - DateToBar(first.Date);
        p.Price = static_cast<float>(
            GannTicsPrice(first.Price, bars, Chart()->GetPriceStep(), Options.TicsPerBar, Options.DrawUp));
    }
    Line->SetPoint2(p);
    const TChartPoint end = Line->Point2;
    for (const auto& item : TempSet->Items()) {
        const float r = static_cast<const TTrend&>(*item).Value;
        if (r == 1) {
            item->Point2 = end;
            continue;
        }
        TChartPoint q = end;
        q.Price = static_cast<float>(GannAngleEndPrice(first.Price, end.Price, r));
        item->SetPoint2(q);
    }
}

int TGannAnglesTool::Click2(const TChartPoint& point) {
    if (!Line || !TempSet) return State;
    AdjustAngles(point);
    DrawBand();  // off the pane before the fan is painted for good
    Line.reset();
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}
