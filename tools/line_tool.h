// line_tool.h — the base of the line tools: the short-lived state machine that
// turns clicks on a chart pane into drawn objects. A tool waits for click 1,
// 2 or 3 (states 2, 3, 4), draws its rubber band in XOR while the mouse
// moves, and on its last click commits what it built to the pane's object set
// after an undo copy; state 0 means it is finished and its owner frees it.
//
// Ownership: what the tool has not committed (Line, TempSet) belongs to the
// tool and goes with it; committed objects belong to the pane's set and the
// tool forgets them, so freeing a tool in any state never frees them and
// never leaves a half-built object on the chart.
#pragma once
#include "chart/chart_point.h"
#include "shell/base/line_tool_prompts.h"

#include <cstdint>
#include <memory>
#include <string>

class ILineToolServices;
class TBar;
class TChart;
class TChartView;
class TLine;
class TLineSet;

class TLineTool : public ILineToolPrompts {
public:
    // State 2, cursor 5, the services' snap weight, the pane's set; the
    // cursor shown (and the tool's own cross-hair when it draws one).
    TLineTool(TChartView& view, ILineToolServices& services);
    // Frees what is not committed; hides the tool's own cross-hair.
    ~TLineTool() override;
    TLineTool(const TLineTool&) = delete;
    TLineTool& operator=(const TLineTool&) = delete;

    // The states.
    static constexpr uint8_t kFinished = 0;
    static constexpr uint8_t kWaitClick1 = 2;
    static constexpr uint8_t kWaitClick2 = 3;
    static constexpr uint8_t kWaitClick3 = 4;

    // ---- calls into the tool ----
    // A left click at the pixel: the click operation of the state; the new state.
    int MouseDown(int x, int y, bool snap_to_pivot);
    // The move operation of the state (after the own cross-hair follows).
    virtual void MouseMove(int x, int y, bool snap_to_pivot);
    // After a repaint of the pane: the redraw operation of the state.
    void RedrawRubberBand();

    // ---- virtual operations ----
    // The pane's cursor := CursorId, or none when the tool draws its own cross-hair.
    virtual void SetCursor();
    // The status texts for the point under the mouse; the base clears both.
    virtual void UpdateStatusTexts(const TChartPoint& point);
    virtual bool DrawsOwnCrosshair() const { return false; }
    virtual void Hook() {}
    // Page Down without Shift while the tool is current: nothing in any tool.
    void PageDownKey() override {}
    virtual int Click1(const TChartPoint& point);
    virtual int Click2(const TChartPoint& point);
    virtual int Click3(const TChartPoint& point);
    virtual void Move1(const TChartPoint& point);
    virtual void Move2(const TChartPoint& point);
    virtual void Move3(const TChartPoint& point);
    virtual void Redraw1();
    virtual void Redraw2();
    virtual void Redraw3();

    // ILineToolPrompts: StatusText1 or StatusText2.
    std::string Prompt(int which) const override;

    // ---- for the tools ----
    TChartView& View() const { return *view_; }
    ILineToolServices& Services() const { return *services_; }
    TChart* Chart() const;
    bool IsCalendarDays() const;
    bool IsIntraday() const;
    int DateToBar(double date) const;
    // The bar nearest the date (the placeholder bar without a chart).
    const TBar& BarAt(double date) const;
    // The date of the chart's last real bar (0 without a chart).
    double LastBarDate() const;
    // The undo copy of the chart window that holds the pane.
    void SaveUndo();
    // SaveUndo, then the object into the pane's set; the object added
    // (nullptr when the set refused it, which frees it).
    TLine* Commit(std::unique_ptr<TLine> object);
    // The view recalculated; the chart relaid out when the price-label
    // column must come or go; the pane repainted.
    void Refresh();
    // The price moved to the bar's high, low or close within the snap
    // weight; unchanged when bar snapping is off.
    TChartPoint SnapToBar(const TChartPoint& point) const;
    TChartPoint OpenAt(const TChartPoint& point) const;
    TChartPoint HighAt(const TChartPoint& point) const;
    TChartPoint LowAt(const TChartPoint& point) const;
    TChartPoint CloseAt(const TChartPoint& point) const;
    // The price moved to the nearer of high and low ('H' or 'L'); exactly
    // midway takes the low.
    TChartPoint NearestHighLow(const TChartPoint& point, char& which) const;
    // Calendar days a - b with sign; else whole bars between them, >= 0.
    double TimeSpan(double a, double b) const;
    // The date ratio x span after the anchor (days rounded half to even, or
    // bars, clamped to the last future bar).
    double ProjectTime(double ratio, double span, double anchor) const;
    // Frees an uncommitted object: out of TempSet when there is one, else itself.
    void DiscardLine(std::unique_ptr<TLine> object);

    // ---- fields ----
    TLineSet* ChartSet = nullptr;       // the pane's set; not owned
    std::unique_ptr<TLine> Line;        // under construction; owned until committed
    std::unique_ptr<TLineSet> TempSet;  // built before committing; owned until committed
    uint8_t State = kWaitClick2 - 1;
    std::string StatusText1, StatusText2;
    bool Shown = false;
    int32_t SnapWeight = 5;
    int16_t CursorId = 5;
    int32_t Color = 0;
    bool ReportMode = false;

private:
    TChartView* view_;
    ILineToolServices* services_;
};

// The price of a point as the chart formats it; empty when that fails.
std::string FormatToolPrice(const TLineTool& tool, float price);
