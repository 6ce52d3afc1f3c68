// label_tools.h — the single-click tools that place text: a block of text
// typed in the add-text window (one per tool, its frame following the mouse),
// pivot labels taken from the label buttons of the pivot labels window (each
// click places the pressed button's label and the window presses the next),
// and bar labels kept in the pane's bar-label set in date order. The training
// cut-off tool picks the bar at which training mode cuts the chart.
#pragma once
#include "chart/font_surface.h"
#include "tools/line_tool.h"

#include <functional>
#include <string>
#include <vector>

// The add-text window's memo as the text tool sees it: its lines and font,
// and the width of a line measured on a scratch canvas with that font.
class IAddTextMemo {
public:
    virtual ~IAddTextMemo() = default;
    virtual std::vector<std::string> Lines() const = 0;
    virtual TTextFont Font() const = 0;
    virtual int32_t LineWidth(const std::string& line) const = 0;
    virtual int32_t PixelsPerInch() const = 0;
};

class TAddTextTool : public TLineTool {
public:
    // Measures the memo's text; the memo outlives the tool.
    TAddTextTool(TChartView& view, ILineToolServices& services, const IAddTextMemo& memo);
    // Erases the frame still shown.
    ~TAddTextTool() override;

    // Only while waiting for the click, and only when the pixel changed:
    // the frame moves to the mouse.
    void MouseMove(int x, int y, bool snap_to_pivot) override;
    void Redraw1() override;
    // The text at the point, committed; the next click ends the tool.
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint& point) override;

    // The dotted frame of the text's size at (FrameX, FrameY), in XOR.
    void DrawFrame();

    int32_t FrameX = 0, FrameY = 0;
    bool FirstFrame = true;  // no frame shown yet
    int32_t TextWidth = 0, TextHeight = 0;

private:
    const IAddTextMemo* memo_;
};

// A label button of the pivot labels window: its caption and font.
class IPivotLabelButton {
public:
    virtual ~IPivotLabelButton() = default;
    virtual std::string Caption() const = 0;
    virtual TTextFont Font() const = 0;
};

// The window presses the button after the pressed one (the first after the
// last) and returns it; nullptr leaves the tool on its button.
using TNextPivotLabel = std::function<IPivotLabelButton*()>;

class TPivotLabelsTool : public TLineTool {
public:
    TPivotLabelsTool(TChartView& view, ILineToolServices& services, IPivotLabelButton* button,
                     TNextPivotLabel next_label = {});

    // No rubber band.
    void MouseMove(int, int, bool) override {}
    // The button's label at the point, committed; the tool goes on with the
    // next button.
    int Click1(const TChartPoint& point) override;
    int Click2(const TChartPoint&) override { return kFinished; }

    IPivotLabelButton* Button;  // not owned
    TNextPivotLabel NextLabel;
};

class TBarLabelsTool : public TLineTool {
public:
    TBarLabelsTool(TChartView& view, ILineToolServices& services);
    // A bar label at the point in the pane's bar-label set (made when
    // missing); no undo copy.
    int Click1(const TChartPoint& point) override;
    void Move2(const TChartPoint&) override {}
    int Click2(const TChartPoint&) override { return kFinished; }
};

class TTrainingModeCutoffTool : public TLineTool {
public:
    TTrainingModeCutoffTool(TChartView& view, ILineToolServices& services);
    // The bar of the point becomes the cut-off; the tool ends.
    int Click1(const TChartPoint& point) override;

    int32_t CutoffBar = 0;
};

// The training cut-off button: the current tool cancelled, then a cut-off
// tool for the view in the main window's slot (tool mode).
void StartTrainingCutoffTool(TChartView& view, ILineToolServices& services);
// The bar a finished training cut-off tool picked; 0 for any other tool or
// for none, so the chart window cuts only after that tool's click.
int TrainingCutoffBarOf(const TLineTool* tool);
