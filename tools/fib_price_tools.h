// fib_price_tools.h — the Fibonacci price tools, each in a Down and an Up
// form: the retracement (two anchors, the swing retraced from its end), the
// alternate projection (three anchors, the first swing's length projected
// from the third point) and the expansion (two anchors, the swing extended
// beyond its end). The set shows only once the mouse is 5 pixels or more
// from the anchor before it. The last click commits the set or, in report
// mode, offers its levels to the custom price projection grid. With Auto the
// retracement and the alternate projection take their anchors from the
// primary pivots after the click and finish in that one click.
#pragma once
#include "tools/add_to_report.h"
#include "tools/price_line_tool.h"

#include <string>
#include <vector>

class TLineSet;
class TRatioList;

// The messages of the automatic anchors.
inline constexpr const char* kPivotTooCloseToEnd = "Chosen pivot is too close to end of Swing File.";
inline constexpr const char* kPrimarySwingsRequired = "Primary swings are required";


// What the three tools share: the set of anchor and ratio levels, the flags
// of the ratio list, the rubber band and the commit or report.
class TFibPriceTool : public TPriceLineTool {
public:
    ~TFibPriceTool() override;

    // TempSet := the anchor levels at A and one ratio level per enabled row
    // with a ratio other than 0, all at A; the list's flags copied.
    void BuildSet(const TChartPoint& a);
    // The levels beyond the last real bar removed (the anchors stay).
    virtual void RemoveReachedLevels(TLineSet& set);
    void Redraw2() override { RedrawShown(); }
    void Redraw3() override { RedrawShown(); }

    TPrice* FirstLevel = nullptr;   // in TempSet
    TPrice* SecondLevel = nullptr;  // in TempSet (alternate projection only)
    TPrice* LastLevel = nullptr;    // the last anchor's level, in TempSet
    bool ShowLabelsFlag = false;
    bool HideReached = false;
    bool ReferenceLines = false;
    bool UseCloseFlag = false;
    bool UsePercentFlag = false;
    IProjectionGrid* Grid = nullptr;  // not owned; set in report mode
    bool Auto = false;

protected:
    // The form, its list and label types, and how many anchors lead the set.
    struct TFibKind {
        bool up;
        std::string list;
        uint8_t anchor_label, ratio_label;
        int anchors;
    };
    TFibPriceTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode, TFibKind kind);
    virtual std::unique_ptr<TLineSet> NewSet() const = 0;
    // The list read into the flags; the ratio rows it holds.
    TRatioList LoadList();

    bool Up() const { return kind_.up; }
    double SideSign() const { return kind_.up ? 1.0 : -1.0; }
    // Ratio levels from this index of TempSet on.
    int FirstRatioIndex() const { return kind_.anchors; }
    TChartPoint BarPoint(const TChartPoint& point, char field) const;  // 'H', 'L' or 'C'
    // The report anchor's point: the click's bar high or low by its type.
    void SetReportAnchor(int index, const TChartPoint& point);

    // The rubber band: what is XOR-drawn now. Hide erases it; Show draws these.
    void HideShown();
    void Show(std::vector<TLine*> objects);
    void RedrawShown();
    std::vector<TLine*> RatioObjects(int from) const;
    // The rubber band of a two-anchor tool: only the first level while the
    // mouse is near it, else the whole set after `recompute`.
    template <class Recompute>
    void FollowFromFirstLevel(const TChartPoint& point, Recompute recompute);
    // Every ratio level at `from` + sign x span x ratio (range), or with the
    // span taken as a share of `a` and applied to `from`'s price (percent);
    // each dated at `from`. A label code other than 0 relabels them.
    void PlaceRatioLevels(const TChartPoint& from, float sign, float span, float a, uint8_t label = 0);

    // The last click: reached levels removed, then committed or reported;
    // the anchors dropped without reference lines; the tool waits again.
    int Finish(const TChartPoint& point, int last_anchor);
    void Forget();
    // Auto anchors: the pivots k-1, k (and k+1); false (and the message) when refused.
    bool AutoDates(const TChartPoint& point, int count, double* dates);

    bool second_placed_ = false;  // the alternate's B level left where its click put it

private:
    TFibKind kind_;
    std::vector<TLine*> shown_;
};

class TFibRetDnTool : public TFibPriceTool {
public:
    TFibRetDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    virtual void Recompute(const TChartPoint& point);

protected:
    TFibRetDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode, bool up);
    std::unique_ptr<TLineSet> NewSet() const override;
};

class TFibRetUpTool : public TFibRetDnTool {
public:
    TFibRetUpTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode);
};

class TFibAppDnTool : public TFibPriceTool {
public:
    TFibAppDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    int Click3(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Move3(const TChartPoint& point) override;
    virtual void Recompute(const TChartPoint& point);

protected:
    TFibAppDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode, bool up);
    std::unique_ptr<TLineSet> NewSet() const override;
};

class TFibAppUpTool : public TFibAppDnTool {
public:
    TFibAppUpTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool auto_mode);
};

class TFibExpDnTool : public TFibPriceTool {
public:
    TFibExpDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode);
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;
    void Move2(const TChartPoint& point) override;
    void Recompute(const TChartPoint& point);

protected:
    TFibExpDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode, bool up);
    std::unique_ptr<TLineSet> NewSet() const override;
};

class TFibExpUpTool : public TFibExpDnTool {
public:
    TFibExpUpTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                  bool report_mode);
};
