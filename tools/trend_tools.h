// trend_tools.h — the simplest line tools: the trend line between two clicks
// (drawing one line after another), the parallel line through a third click
// (also the copy and move of an existing object), and the least-squares line
// over the bars between two clicks with its standard-deviation bands.
#pragma once
#include "core/tool_options.h"
#include "tools/line_tool.h"

class TTrend;

class TTrendTool : public TLineTool {
public:
    TTrendTool(TChartView& view, ILineToolServices& services);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;

    // The extension of committed lines: 2 "Both", 1 "Right", 5 "Arrow", else 0.
    uint8_t Extension = 0;
};

class TParallelTool : public TLineTool {
public:
    TParallelTool(TChartView& view, ILineToolServices& services);
    // A copy of `object` following the mouse, already in the pane's set (the
    // chart window took the undo copy and, for a move, removed the object).
    static std::unique_ptr<TParallelTool> CreateForLine(TChartView& view, ILineToolServices& services,
                                                        const TLine& object);
    ~TParallelTool() override;

    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    void Redraw3() override;

    std::unique_ptr<TLine> Model;
    TParallelOptions Options;
    bool FromExisting = false;
    // The copy of an existing object while it follows the mouse; none once placed.
    TLine* PlacedCopy() const { return placed_; }

private:
    // A trend at the point in the tool's colour, solid, extension 0.
    std::unique_ptr<TTrend> NewTrend(const TChartPoint& point) const;
    // A trend with the model's shape through the point, extension 1.
    std::unique_ptr<TLine> CopyModel(const TLine& model, const TChartPoint& point) const;
    // The copy of an existing object, owned by the pane's set.
    TLine* placed_ = nullptr;
};

class TRegressionLineTool : public TLineTool {
public:
    TRegressionLineTool(TChartView& view, ILineToolServices& services);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Move3(const TChartPoint&) override {}

    TLine* RegressionLine = nullptr;  // the fitted line in TempSet, or none
    TRegressionOptions Options;
    float Slope = 0;
    float Intercept = 0;  // the price at the first bar of the fit
    float Deviation = 0;

private:
    std::unique_ptr<TTrend> NewTrend(const TChartPoint& point) const;
};
