// fib_time_tools.h — the Fibonacci time tools: the two-anchor tool (a
// swing's length in time projected on by a ratio list), the three-anchor
// tool (the first swing's length projected from a third date), the fast
// Fibonacci time tool (three such sets at once from the last primary
// pivots), and the variants that hand their anchors to the custom time
// projection builder instead of the chart. Dates come from
// fib_time_projection.h, so every tool projects the same way.
//
// Every set is a time-line set whose first objects are the anchors in
// anchor order, then the projected lines in the order of the ratio rows.
#pragma once
#include "core/ratio_list.h"
#include "tools/time_line_tools.h"

class ICustomTimeProjectionBuilder;

class TFibTime2Tool : public TTimeLineTool {
public:
    // The "Time2Ratios" list with its internal rows.
    TFibTime2Tool(TChartView& view, ILineToolServices& services);

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;

    virtual void BuildSet(const TChartPoint& point);
    void Recompute(const TChartPoint& point);
    // A line measured inside the swing: the row's colour and width, label type 11.
    std::unique_ptr<TTime> MakeInternalLine(const TChartPoint& point, const TRatio& row) const;

    TTime* FirstLine = nullptr;     // in TempSet
    TTime* SecondAnchor = nullptr;  // in TempSet
    bool LongLines = false;
    TRatioList Ratios;

protected:
    TFibTime2Tool(TChartView& view, ILineToolServices& services, TRatioList ratios);
    // The second anchor before the first: the two exchange places in the set.
    void PutAnchorsInDateOrder();
};

class TFibTime3Tool : public TTimeLineTool {
public:
    // The "Time3Ratios" list.
    TFibTime3Tool(TChartView& view, ILineToolServices& services);

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;

    virtual void BuildSet(const TChartPoint& point);
    void Recompute(const TChartPoint& point);

    TTime* FirstLine = nullptr;    // in TempSet
    TTime* SecondLine = nullptr;   // in TempSet
    TTime* ThirdAnchor = nullptr;  // in TempSet
    bool LongLines = false;
    TRatioList Ratios;
};

// The fast Fibonacci time tool: one click makes three sets.
class TAutoFibTimeTool : public TTimeLineTool {
public:
    TAutoFibTimeTool(TChartView& view, ILineToolServices& services);

    int Click1(const TChartPoint& point) override;
    // One set from three pivot dates and a list, its labels at `label_price`;
    // committed as one undo step. Nothing when no row of the list is on.
    void MakeSet(const TChartPoint& first, const TChartPoint& second, const TChartPoint& third,
                 const TRatioList& list, float label_price);

    bool Labels = true;
    TRatioList HHLLRatios, RETRatios, APPRatios;
};

// The custom time projection's plain time line: a line on one bar.
class TTimeLineForCustomPriceReportTool : public TTimeLineTool {
public:
    TTimeLineForCustomPriceReportTool(TChartView& view, ILineToolServices& services,
                                      ICustomTimeProjectionBuilder& builder, int kind);
    int Click2(const TChartPoint& point) override;

    int Kind;

private:
    ICustomTimeProjectionBuilder& builder_;
};

// The custom time projection's two anchors ([CT2Ratios]; internal lines only).
class TTime2ForCustomPriceReportTool : public TFibTime2Tool {
public:
    TTime2ForCustomPriceReportTool(TChartView& view, ILineToolServices& services,
                                   ICustomTimeProjectionBuilder& builder);
    void BuildSet(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;

private:
    ICustomTimeProjectionBuilder& builder_;
};

// The custom time projection's three anchors (no ratio lines).
class TTime3ForCustomPriceReportTool : public TFibTime3Tool {
public:
    TTime3ForCustomPriceReportTool(TChartView& view, ILineToolServices& services,
                                   ICustomTimeProjectionBuilder& builder);
    void BuildSet(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;

private:
    ICustomTimeProjectionBuilder& builder_;
};

inline constexpr const char* kNotEnoughPivotsMessage = "Not enough pivots for Fast Fib Time";
