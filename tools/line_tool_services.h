// line_tool_services.h — what a line tool asks of the program around it: the
// chart pane it draws on (its object set, undo copies, repaint, cursor and
// cross-hair) and the main window (its single current-tool slot, the default
// mouse mode, the relayout of the active chart, the snap weight, the erase and
// copy tools). The chart windows' side implements it (tools/ui); model tests
// fake it. Every tool keeps the services it was made with.
#pragma once
#include <memory>
#include <string>

class TChartView;
class TLine;
class TLineSet;
class TLineTool;

class ILineToolServices {
public:
    virtual ~ILineToolServices() = default;

    // ---- the chart pane that owns a view ----
    // The pane's top-level object set; committed objects go here.
    virtual TLineSet& PaneLines(TChartView& view) = 0;
    // The undo copy of the chart window holding the pane, taken before a change.
    virtual void SaveUndoSnapshot(TChartView& view) = 0;
    // Whether the pane shows its price-label column now.
    virtual bool PaneShowsPriceLabels(TChartView& view) = 0;
    // The whole pane painted again (a tool puts its rubber band back afterwards).
    virtual void RepaintPane(TChartView& view) = 0;
    // The mouse cursor over the pane: a cursor id 1 to 50, or -1 for none.
    virtual void SetPaneCursor(TChartView& view, int cursor_id) = 0;
    // The pane's own cross-hair, for a tool that draws it instead of the cursor.
    virtual void DrawCrosshair(TChartView& view) = 0;
    virtual void HideCrosshair(TChartView& view) = 0;
    virtual void MoveCrosshair(TChartView& view, int x, int y) = 0;
    // The screen's hourglass while a tool builds at length (on), and the
    // cursor back (off); the calls come in pairs.
    virtual void SetBusyCursor(bool on) = 0;
    // The height in pixels of a text in the pane's label font.
    virtual int PaneTextHeight(TChartView& view, const std::string& text);
    // The price marked on the pane's price axis, where the cross-hair marks
    // its own (the mark goes with the axis's next paint). Nothing by default.
    virtual void ShowPriceMarker(TChartView& view, double price);

    // ---- the main window ----
    // The snap weight of the tools, percent of the pane's price span.
    virtual int SnapWeight() const = 0;
    // The tool in the main window's slot, or none.
    virtual TLineTool* CurrentTool() const = 0;
    // Frees the tool in the slot, stores this one and puts the active chart
    // into tool mode (mouse mode 2).
    virtual void SetupForNewTool(std::unique_ptr<TLineTool> tool) = 0;
    // Frees the tool in the slot (nothing it has not committed remains) and
    // gives the chart its default mouse mode back.
    virtual void CancelCurrentTool() = 0;
    // The arrow button: the default mouse mode of the active chart.
    virtual void ArrowClick() = 0;
    // The active chart's panes laid out again (the price-label column comes or goes).
    virtual void RelayoutActiveChart() = 0;
    // The chart window's erase tool of a kind (0, 1 or 3), and erase-all.
    virtual void StartEraseTool(int kind) = 0;
    virtual void EraseAllLines() = 0;
    // The copy (or, with `move`, the move) of a selected object.
    virtual void StartCopyTool(TLine& object, bool move) = 0;
};
