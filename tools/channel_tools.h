// channel_tools.h — the two channel tools built from copies of a clicked
// line: the Andrews pitchfork (a median from the first click to the middle
// of the second and third, prongs through those two, a trigger line, ratio
// lines between the prongs and extra cells beyond them) and the Babson
// channel (a line and a parallel, more parallels at the same spacing, and
// division lines between neighbours). The geometry is tools/shape_geometry.h;
// these classes carry it to drawn objects.
#pragma once
#include "core/tool_options.h"
#include "tools/line_tool.h"
#include "tools/shape_geometry.h"

#include <vector>

class TTrend;

class TAndrewsTool : public TLineTool {
public:
    TAndrewsTool(TChartView& view, ILineToolServices& services);
    ~TAndrewsTool() override;

    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    void Redraw3() override;

    // Line is the median.
    std::unique_ptr<TLine> Prong2, Prong3;
    bool ExtendLines = false;
    TAndrewsOptions Options;

private:
    // The median's shape through the point, tool colour, the given extension.
    std::unique_ptr<TLine> CopyMedian(const TChartPoint& point, uint8_t extension) const;
    TChartPoint BarPoint(const TBarPoint& p) const;
    // The set of median, prongs, trigger and ratio and cell lines.
    void Build(const TChartPoint& p3);
    // The rubber band (median and prongs) taken off the pane.
    void EraseBand();
};

class TBabsonTool : public TLineTool {
public:
    TBabsonTool(TChartView& view, ILineToolServices& services);
    ~TBabsonTool() override;

    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    void Redraw3() override;

    // Line is the parallel.
    std::unique_ptr<TLine> ModelLine;
    TBabsonOptions Options;

private:
    void Build();
};

