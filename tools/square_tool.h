// square_tool.h — the price-time square tool: a box between two clicked
// corners with horizontal, vertical and diagonal ratio lines, optionally
// mirrored and repeated over the visible chart (only where bars touch the
// square's price band); the "Draw Box" variant draws the box alone. The tool
// hides the mouse cursor and moves the pane's own cross-hair onto the bar
// under the mouse instead.
#pragma once
#include "core/ratio_list.h"
#include "tools/line_tool.h"

class TPTSqrLineSet;

class TPTSquareTool : public TLineTool {
public:
    TPTSquareTool(TChartView& view, ILineToolServices& services, bool box_only);
    ~TPTSquareTool() override;

    bool DrawsOwnCrosshair() const override { return true; }
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;

    TRatioList Options;
    bool BoxOnly = false;
    bool Snap = false;
    TRatioList Horizontal, Vertical, Angles;
    static constexpr int kRows = 12;
    // The corners of the last square added.
    TChartPoint LastCorner1, LastCorner2;

private:
    TChartPoint Snapped(const TChartPoint& point) const { return Snap ? SnapToBar(point) : point; }
    // The price n bars from the first corner at the set price per bar.
    TChartPoint FixPricePerBar(TChartPoint point) const;
    // The square between two corners, unless `test` and no bar touches its
    // band; then its mirror image when mirroring.
    void AddSquare(const TChartPoint& c1, const TChartPoint& c2, bool test);
    std::unique_ptr<TPTSqrLineSet> BuildSquare(const TChartPoint& p1, const TChartPoint& p2) const;
    // Squares like the one from a to b over the visible bars.
    void RepeatSquares(const TChartPoint& a, const TChartPoint& b);
    double PriceUnit() const;
};
