// price_line_tool.h — horizontal price levels: the plain price line, the
// high, low, open and close of one bar, price counts and percent-of-price
// levels. TPriceLineTool is also the base of every price tool that draws
// ratio levels (retracements, projections, end-of-wave levels): it keeps the
// report anchors those tools fill and turns their levels into rows of the
// custom price projection grid.
#pragma once
#include "chart/chart_point.h"
#include "core/counts_list.h"
#include "tools/line_tool.h"
#include "tools/projection_grid.h"

#include <array>
#include <cstdint>
#include <memory>

class TPrice;
class TPrimaryPivots;

// Label types of the price levels (their texts are the levels' own).
inline constexpr uint8_t kLabelNone = 0;
inline constexpr uint8_t kLabelPrice = 1;
inline constexpr uint8_t kLabelCloseDate = 2;
inline constexpr uint8_t kLabelHighDate = 3;
inline constexpr uint8_t kLabelLowDate = 4;
inline constexpr uint8_t kLabelCount = 14;
inline constexpr uint8_t kLabelPercent = 15;
inline constexpr uint8_t kLabelAppAnchor = 16;
inline constexpr uint8_t kLabelApp = 17;
inline constexpr uint8_t kLabelExpAnchor = 18;
inline constexpr uint8_t kLabelExp = 19;
inline constexpr uint8_t kLabelRetAnchor = 20;
inline constexpr uint8_t kLabelRet = 21;
inline constexpr uint8_t kLabelLLexp = 34;
inline constexpr uint8_t kLabelLHexp = 35;
inline constexpr uint8_t kLabelHLexp = 36;
inline constexpr uint8_t kLabelHHexp = 37;
inline constexpr uint8_t kLabelOpenDate = 43;

// A level of a price tool at the point: `value` the ratio its label shows,
// with the row's colour and width and the label type; black solid extension 1
// otherwise, as every price level.
std::unique_ptr<TPrice> NewPriceLevel(TChartView& view, const TChartPoint& point, float value, int32_t color,
                                      int32_t width, uint8_t label_type);

class TPriceLineTool : public TLineTool {
public:
    TPriceLineTool(TChartView& view, ILineToolServices& services);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move1(const TChartPoint& point) override;
    void Move2(const TChartPoint&) override {}
    void UpdateStatusTexts(const TChartPoint& point) override;

    // The rows of the labelled ratio levels of TempSet (kinds " App", " Exp",
    // " Ret"; anchors and unlabelled levels give none) to the grid, then the
    // grid re-sorted and its bins rebuilt. `pivots` names the pivots of
    // PivotAnchors; without PivotAnchors it is not read.
    void AddToReport(IProjectionGrid& grid, const TPrimaryPivots* pivots = nullptr);

    struct TAnchor {
        uint8_t Type = 'H';   // 'H' or 'L'
        TChartPoint Point;
    };
    std::array<TAnchor, 3> Anchors{};
    // The anchors are the primary pivots whose numbers each level carries.
    bool PivotAnchors = false;

protected:
    // The price a click takes; the plain tool keeps the mouse's.
    virtual TChartPoint LevelPoint(const TChartPoint& point) const { return point; }
    virtual uint8_t LevelLabelType() const { return kLabelPrice; }
    // Whether the date lies after the chart's last real bar (a click there makes nothing).
    bool AfterLastBar(const TChartPoint& point) const;
};

class THighLineTool : public TPriceLineTool {
public:
    THighLineTool(TChartView& view, ILineToolServices& services);
protected:
    TChartPoint LevelPoint(const TChartPoint& point) const override { return HighAt(point); }
    uint8_t LevelLabelType() const override { return kLabelHighDate; }
};

class TLowLineTool : public TPriceLineTool {
public:
    TLowLineTool(TChartView& view, ILineToolServices& services);
protected:
    TChartPoint LevelPoint(const TChartPoint& point) const override { return LowAt(point); }
    uint8_t LevelLabelType() const override { return kLabelLowDate; }
};

class TCloseLineTool : public TPriceLineTool {
public:
    TCloseLineTool(TChartView& view, ILineToolServices& services);
protected:
    TChartPoint LevelPoint(const TChartPoint& point) const override { return CloseAt(point); }
    uint8_t LevelLabelType() const override { return kLabelCloseDate; }
};

class TOpenLineTool : public TPriceLineTool {
public:
    TOpenLineTool(TChartView& view, ILineToolServices& services);
protected:
    TChartPoint LevelPoint(const TChartPoint& point) const override { return OpenAt(point); }
    uint8_t LevelLabelType() const override { return kLabelOpenDate; }
};

class TPriceCountsTool : public TPriceLineTool {
public:
    // Loads the count list of the price counts.
    TPriceCountsTool(TChartView& view, ILineToolServices& services);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move1(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    // TempSet := the anchor level and the count levels from it, d = +1 up or -1 down.
    void BuildSet(const TChartPoint& anchor, int direction);

    bool ShowLabels = false;
    TChartPoint Anchor;
    TCountsList Counts;
};

class TPricePctTool : public TPriceLineTool {
public:
    TPricePctTool(TChartView& view, ILineToolServices& services);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    // TempSet := the base level and one level per positive enabled ratio, all at the point.
    void BuildSet(const TChartPoint& point);
    // The levels after the base moved below it (click at or below the base) or above.
    virtual void Recompute(const TChartPoint& point);
};
