// time_line_tools.h — the tools that draw vertical time lines: the plain
// time line (the base of every time tool, Fibonacci time included), the
// time counts (fixed counts of calendar days or bars after a clicked date),
// the date file (the dates of a date list) and the cycle accordion (the
// distance between two clicked dates repeated as evenly spaced cycles).
//
// What a time tool shows in XOR while the mouse moves is kept as one figure
// (XorShow/XorHide), so whatever was drawn last is exactly what is erased,
// even when the state of the tool changed between two moves.
#pragma once
#include "core/tool_options.h"
#include "tools/line_tool.h"

#include <memory>
#include <vector>

class TTime;
class TTimeLineSet;

class TTimeLineTool : public TLineTool {
public:
    TTimeLineTool(TChartView& view, ILineToolServices& services);
    ~TTimeLineTool() override;

    // A time line at the point in the colour, label type 33 (no text).
    std::unique_ptr<TTime> MakeLine(const TChartPoint& point, int32_t color) const;
    // The same carrying a ratio (TTrend::Value), with width and label type 10.
    std::unique_ptr<TTime> MakeRatioLine(const TChartPoint& point, int32_t width, int32_t color,
                                         double value) const;

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Redraw2() override;
    void Redraw3() override;

protected:
    // The figure shown in XOR: what was shown before is erased first.
    void XorShow(std::vector<TLine*> figure);
    void XorHide();
    // The click lies after the chart's last real bar.
    bool AfterLastBar(const TChartPoint& point) const;
    // Every line of TempSet a tick at its label (Extension 3).
    void ShortenLines();
    // TempSet committed as one undo step, then the pane painted.
    void CommitTempSet();

private:
    std::vector<TLine*> shown_;
};

class TTimeCountsTool : public TTimeLineTool {
public:
    TTimeCountsTool(TChartView& view, ILineToolServices& services);

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;

    // TempSet for a click at the point.
    virtual void BuildSet(const TChartPoint& point);
    // A count line at the point's price dated `date`, carrying `value`, in
    // the colour; label type 12 (calendar days) or 13 (bars) when labels are
    // shown, else none.
    std::unique_ptr<TTime> MakeCountLine(const TChartPoint& point, int32_t color, double date, double value) const;

    bool Repeat = false;
    bool LongLines = false;
    bool ShowLabels = true;
};

class TCycleAccordionTool : public TTimeLineTool {
public:
    TCycleAccordionTool(TChartView& view, ILineToolServices& services);
    // The rubber band goes before the anchor line it may show.
    ~TCycleAccordionTool() override;

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;

    void BuildSet(const TChartPoint& point);
    // The cycle line k cycles of c days or bars from the anchor.
    std::unique_ptr<TTime> MakeCycleLine(int c, int k) const;

    std::unique_ptr<TTime> AnchorLine;
    bool LongLines = true;
    int32_t LineCount = 4;
    bool ToEndOfScreen = false;
    bool ShowLabels = false;
    int32_t LineColor = 0xFF0000;

private:
    // The cycle lines for a span of c (days or bars) with the mouse before
    // the anchor or not.
    void AddCycleLines(int c, bool before);
};
