// angle_tools.h — the Gann angles tool: a fan of lines from one point whose
// slopes are fixed multiples of a base (1x1) line that follows the mouse,
// or, with the 1x1 defined by ticks, rises a fixed number of price steps
// per bar whatever the mouse's height.
#pragma once
#include "core/ratio_list.h"
#include "tools/line_tool.h"

class TGannAnglesTool : public TLineTool {
public:
    TGannAnglesTool(TChartView& view, ILineToolServices& services);
    ~TGannAnglesTool() override;

    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Redraw2() override;
    // The base line's end at the point (its price fixed by ticks when so
    // defined) and every angle's end on the base line's end date.
    void AdjustAngles(TChartPoint point);

    // Line is the base line; TempSet holds one trend per enabled row.
    TRatioList Options;

private:
    void BuildSet(const TChartPoint& point);
    // The base line and every angle but the 1x1s, which lie on it (drawing
    // them too would cancel it out).
    void DrawBand();
};
