// erase_tool.h — the erase tool: each click removes the drawn object under
// the mouse (kind 0), the group it belongs to (kind 1), or every other member
// of its group (kind 3, "Keep me"), and keeps erasing until the mode ends.
// Erasing everything at once (kind 2) asks first and takes no undo copy, so
// it cannot be undone.
#pragma once
#include "tools/line_tool.h"

class TEraseTool : public TLineTool {
public:
    static constexpr uint8_t kEraseOne = 0;
    static constexpr uint8_t kEraseGroup = 1;
    static constexpr uint8_t kEraseAll = 2;
    static constexpr uint8_t kKeepMe = 3;
    // The hit distance in pixels.
    static constexpr int32_t kHitPixels = 5;

    TEraseTool(TChartView& view, ILineToolServices& services, uint8_t kind);

    // Cursor 1, 2 or 48 by kind; kind 2 leaves the cursor as it is.
    void SetCursor() override;
    // Erases at the click's pixels; the tool goes on waiting for clicks.
    int Click1(const TChartPoint& point) override;
    // Frees every object of the pane (no undo copy) and refreshes the pane.
    void ClearLines();

    uint8_t Kind;
};

// The question of erasing everything.
inline constexpr const char* kEraseAllQuestion = "Do you want to erase ALL lines, labels and text now?";

// The main window's erase-all: asks through the prompt and on Yes frees every
// drawn object of the view's pane and lays the chart out again; the default
// mouse mode comes back after either answer.
void EraseAllLinesOfView(TChartView& view, ILineToolServices& services);

