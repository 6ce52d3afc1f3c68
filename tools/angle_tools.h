// angle_tools.h — the two fan tools. The Gann angles tool: lines from one
// point whose slopes are fixed multiples of a base (1x1) line that follows
// the mouse, or, with the 1x1 defined by ticks, rises a fixed number of price
// steps per bar whatever the mouse's height. The retracement angles tool:
// lines from a first point through the points that retrace the leg between a
// second and a third point by each ratio, in price and in bars at once; the
// three points are clicked or, automatically, three primary pivots in a row.
#pragma once
#include "core/ratio_list.h"
#include "tools/line_tool.h"

class TPivot;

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

class TRetAnglesTool : public TLineTool {
public:
    TRetAnglesTool(TChartView& view, ILineToolServices& services);
    ~TRetAnglesTool() override;

    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    void Redraw3() override;
    // The fan from p0 through p1 + r x (p2 - p1) for each enabled row, ratio 0 included.
    void BuildFan(const TChartPoint& p0, const TChartPoint& p1, const TChartPoint& p2);

    bool UseCloses = false;
    bool Automatic = false;
    TChartPoint P0, P1, P2;
    std::unique_ptr<TLine> Band2;  // the second rubber band, from P0
    bool Snap = false;
    TRatioList Options;

private:
    // A pivot's date with its bar's close, or its high or low by its kind.
    TChartPoint PivotPoint(const TPivot& pivot) const;
    int AutomaticClick(const TChartPoint& point);
    // The fan committed; the tool waits for the next one.
    int Finish();
};
