// line_tool_slot.h — the program's single current line tool: the slot that
// holds it, the services it uses on the active chart's pane and chart window
// (its object set, undo copies, relayout and repaint, cursor, cross-hair),
// and the chart window's tool-mode mouse routed to it. Installed once at
// start-up (InstallLineToolSlot, from RegisterToolsWindows).
#pragma once
#include "chart/ui/chart_box.h"
#include "tools/line_tool_factory.h"
#include "tools/line_tool_services.h"

#include <QCursor>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class TQvChartBox;
class TChartChildWindow;

class TLineToolSlot : public ILineToolServices {
public:
    // Starts the tool of a kind on the chart box (the active chart's pane);
    // false when no tool of that kind exists or there is no box.
    bool StartTool(TLineToolKind kind, TQvChartBox* box);
    // Starts the tool the maker makes on the chart box (tools made with more
    // than the view, such as those taking colours and options).
    bool StartTool(const TLineToolMaker& maker, TQvChartBox* box);
    // The chart box whose pane the current tool draws on, or none.
    TQvChartBox* ToolBox() const { return box_; }
    // The box the main window's commands act on: the current tool's, else
    // the shell's active chart pane; none without either.
    TQvChartBox* ActiveBox() const;

    // The chart window's mouse in tool mode; true when the tool finished.
    bool Click(TQvChartBox& box, int x, int y);
    // The bar the last finished training cut-off tool picked, once; else 0.
    int TakeFinishedCutoff() { return std::exchange(finished_cutoff_, 0); }
    void Move(TQvChartBox& box, int x, int y);
    void Redraw();

    // ILineToolServices
    TLineSet& PaneLines(TChartView& view) override;
    void SaveUndoSnapshot(TChartView& view) override;
    bool PaneShowsPriceLabels(TChartView& view) override;
    void RepaintPane(TChartView& view) override;
    void SetPaneCursor(TChartView& view, int cursor_id) override;
    void DrawCrosshair(TChartView& view) override;
    void HideCrosshair(TChartView& view) override;
    void MoveCrosshair(TChartView& view, int x, int y) override;
    void SetBusyCursor(bool on) override;
    // In the pane's font.
    int PaneTextHeight(TChartView& view, const std::string& text) override;
    int SnapWeight() const override;
    TLineTool* CurrentTool() const override { return tool_.get(); }
    void SetupForNewTool(std::unique_ptr<TLineTool> tool) override;
    void CancelCurrentTool() override;
    void ArrowClick() override { CancelCurrentTool(); }
    void RelayoutActiveChart() override;
    void StartEraseTool(int kind) override;
    void EraseAllLines() override;
    void StartCopyTool(TLine& object, bool move) override;
    // A copy tool on the box, made from the object; `done` is told once
    // whether the copy was placed or the tool went without placing it.
    void StartCopyTool(TQvChartBox& box, TLine& object, std::function<void(bool placed)> done);

private:
    TChartChildWindow* Window() const;
    // The current tool cancelled and the box made the slot's; none without a box.
    TQvChartBox* TakeOver(TQvChartBox* box);
    // Frees the tool and gives the pane its normal mouse; the buttons stay as they are.
    void FreeTool();
    // The box of the tool being made (set before its constructor asks).
    QPointer<TQvChartBox> box_;
    std::unique_ptr<TLineTool> tool_;
    int finished_cutoff_ = 0;
    // Told how the copy tool in the slot ended.
    std::function<void(bool placed)> copy_done_;
};

// The one slot of the program.
TLineToolSlot& LineToolSlot();
// Fills the chart window's tool-mode mouse services with the slot, gives the
// shell the slot's tool (prompts, Page Down) and installs the tool buttons'
// commands, left and right; once.
void InstallLineToolSlot();
// The cursor of a tool's cursor id 1 to 50 (a shape of our own for each);
// the arrow for anything else.
QCursor LineToolCursor(int cursor_id);
