// combined_tools.h — the combined time-and-price tools: from the same clicks
// a Fibonacci time projection and a Fibonacci price projection, committed as
// one set holding the time set and then the price set. The two-anchor tool
// pairs the two-anchor time projection with a retracement of the swing from
// A to B; the three-anchor tool pairs the three-anchor time projection with
// the first swing's length projected from C. Direction 0 (the Up buttons)
// starts at a high for two anchors and a low for three; direction 1 the
// opposite.
#pragma once
#include "core/ratio_list.h"
#include "tools/line_tool.h"

#include <cstdint>

class TTime;
class TPrice;

// The price of ratio level r over anchors: the range term d x r, or with
// percent (d / a) x p x r, added to p. Two anchors: d = A - B, p = B; three:
// d = B - A, p = C.
float CombinedLevelPrice(float a, float d, float p, float r, bool percent);

// What both tools share: the time part and the price part of one set.
class TCombinedTimeAndPriceTool : public TLineTool {
public:
    bool ShowLabelsFlag = false;
    bool ReferenceLines = false;
    bool HideReached = false;
    bool UsePercentFlag = false;
    bool UseCloseFlag = false;
    TRatioList Ratios;  // the time list
    bool LongLines = false;
    int32_t Direction = 0;

    TLineSet* TimeSet = nullptr;   // in TempSet
    TLineSet* PriceSet = nullptr;  // in TempSet

    void UpdateStatusTexts(const TChartPoint& point) override;

protected:
    TCombinedTimeAndPriceTool(TChartView& view, ILineToolServices& services, int direction);
    // A time line at the point, of the colour and label type.
    TTime* AddTimeLine(const TChartPoint& point, int32_t color, uint8_t label_type, float value = 0,
                       int32_t width = 1);
    // The price list loaded and its flags copied; the anchor at its close
    // when the list says closes.
    TRatioList LoadPriceList(const char* section, TChartPoint& anchor);
    // A level of the price set at the point.
    TPrice* AddLevel(const TChartPoint& point, int32_t color, int32_t width, uint8_t label_type, float value);
    // The last click: time lines cut to ticks and unlabelled as the time list
    // says, and price levels the last real bar already passed dropped.
    void FinishSets();
    // The point with the bar's close, else its high (`high`) or low.
    TChartPoint AnchorAt(const TChartPoint& point, bool high) const;
};

class TFibTwoTimeAndPriceTool : public TCombinedTimeAndPriceTool {
public:
    // Direction 0 up (A at a high, B at a low), 1 down (A at a low, B at a high).
    TFibTwoTimeAndPriceTool(TChartView& view, ILineToolServices& services, int direction);

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Redraw2() override;
    int Click2(const TChartPoint& point) override;

    void BuildTimePart(const TChartPoint& a);
    void BuildPricePart(TChartPoint a);
    void RecomputeTime(const TChartPoint& point);
    void RecomputePrice(const TChartPoint& point);

    TLine* AnchorGroup1 = nullptr;  // the first anchor's price level, drawn alone until B is away from A
    TTime* FirstTimeLine = nullptr;
    TTime* SecondTimeLine = nullptr;
    TPrice* FirstLevel = nullptr;
    TPrice* SecondLevel = nullptr;

private:
    void DrawBand();
};

class TFibThreeTimeAndPriceTool : public TCombinedTimeAndPriceTool {
public:
    // Direction 0 up (A low, B high, C low), 1 down (A high, B low, C high).
    TFibThreeTimeAndPriceTool(TChartView& view, ILineToolServices& services, int direction);

    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Redraw2() override;
    int Click2(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    void Redraw3() override;
    int Click3(const TChartPoint& point) override;

    void BuildTimePart(const TChartPoint& a);
    void BuildPricePart(TChartPoint a);
    void RecomputeTime(const TChartPoint& point);
    void RecomputePrice(const TChartPoint& point);

    TTime* FirstTimeLine = nullptr;
    TTime* SecondTimeLine = nullptr;
    TTime* ThirdTimeLine = nullptr;
    TPrice* FirstLevel = nullptr;
    TPrice* SecondLevel = nullptr;
    TPrice* ThirdLevel = nullptr;

private:
    // The two anchor groups: each anchor's time line and price level.
    void DrawAnchorGroups();
    // The time set and the price set from its third object on.
    void DrawProjection();
};
