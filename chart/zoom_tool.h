// zoom_tool.h — the mouse tool of the "Zoom in" command: the first click
// marks a bar, moving the mouse stretches a frame from it over the bars'
// highs and lows, the second click zooms the view to the bars between.
// The frame is a transient figure: drawing it twice removes it.
#pragma once
#include <cstdint>

class TChartView;

class TZoomTool {
public:
    enum : uint8_t { kFinished = 0, kWaitingFirstClick = 1, kDragging = 2 };

    explicit TZoomTool(TChartView& view);
    virtual ~TZoomTool() = default;

    // Returns the new state.
    uint8_t MouseDown(int x, int y);
    void MouseMove(int x, int y);
    // The frame drawn again (after the chart window repainted the pane).
    void Redraw();
    virtual void DrawFrame();

    uint8_t State() const { return state_; }
    int32_t StartBar = 0, EndBar = 0;
    int32_t StartX = 0, CurrentX = 0;
    int32_t FrameTop = 0, FrameBottom = 0;

private:
    void StartDrag(int x);
    void Drag(int x);
    void EndDrag(int x);
    void ComputeFrame();

    TChartView& view_;
    uint8_t state_ = kWaitingFirstClick;
};
