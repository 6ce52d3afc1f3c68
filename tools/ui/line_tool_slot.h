// line_tool_slot.h — the program's single current line tool: the slot that
// holds it, the services it uses on the active chart's pane and chart window
// (its object set, undo copies, relayout and repaint, cursor, cross-hair),
// the chart window's tool-mode mouse routed to it, and the main window's
// services around it (setting up for a new tool, cancelling, the tool
// windows, erasing, the Fib price window). A start frees the tool still held;
// a cancel frees it and empties the slot. Installed once at start-up
// (InstallLineToolSlot, from RegisterToolsWindows).
//
// A tool's own step (its click, move, redraw, its making) may wait on a
// question, and under the question the chart window can lose the focus to
// another program, or a timer can run: whatever then cancels or replaces the
// tool must not free it under the step. The slot knows when a step runs; a
// cancel that comes meanwhile takes effect when the outermost step returns,
// and a tool that leaves the slot meanwhile is freed only then.
#pragma once
#include "chart/ui/chart_box.h"
#include "shell/base/charts_lock.h"
#include "shell/base/main_tool_host.h"
#include "shell/base/pending_forms.h"
#include "tools/line_tool_factory.h"
#include "tools/line_tool_services.h"

#include <QCursor>
#include <QFont>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TQvChartBox;
class TChartChildWindow;

class TLine;

// How a tool button starts its tool: the set buttons it raises first, whether
// it presses the default-mouse-mode button first, and whether the floating
// tool windows hide (not for a tool a tool window starts itself).
struct TToolStart {
    unsigned release = kReleaseAllSets;
    bool press_arrow = false;
    bool hide_tool_forms = true;
    // The main window's side buttons stay dim until the tool ends.
    bool disable_side_buttons = false;
};

class TLineToolSlot : public ILineToolServices {
public:
    // Starts the tool of a kind on the chart box (the active chart's pane):
    // the release step, SetupForNewTool, the tool, mouse mode 2. False when
    // no tool of that kind exists, there is no box, or a cancel that came
    // while the tool was made (under its message) ended it.
    bool StartTool(TLineToolKind kind, TQvChartBox* box, TToolStart how = {});
    // Starts the tool the maker makes on the chart box (tools made with more
    // than the view, such as those taking colours and options).
    bool StartTool(const TLineToolMaker& maker, TQvChartBox* box, TToolStart how = {});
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
    void ShowPriceMarker(TChartView& view, double price) override;
    void SetBusyCursor(bool on) override;
    // In the pane's font.
    int PaneTextHeight(TChartView& view, const std::string& text) override;
    int SnapWeight() const override;
    TLineTool* CurrentTool() const override { return tool_.get(); }
    // Puts a tool made for the slot's box into the slot (the one held goes first), mouse mode 2.
    void SetupForNewTool(std::unique_ptr<TLineTool> tool) override;
    // With an active pane: the set buttons raised, the cross-hair off, mouse
    // mode 0 unless the pane's mode is 4, 5 or 6, the tool freed and the slot
    // emptied, the default-mouse-mode button down, the training cut-off
    // button up, the arrow cursor; a repaint when a tool went or the mode
    // was not 0. Asked while a step of the tool runs, it takes effect when
    // the step returns.
    void CancelCurrentTool() override;
    // The default mouse mode's command: the cancel, then the popup back.
    void ArrowClick() override;
    void RelayoutActiveChart() override;
    // Kind 2 asks first and erases everything at once (EraseAllLines); the
    // others start an erase tool of the kind.
    void StartEraseTool(int kind) override;
    // "Do you want to erase ALL lines, labels and text now?"; after either
    // answer the default mouse mode.
    void EraseAllLines() override;
    void StartCopyTool(TLine& object, bool move) override;
    // A copy tool on the box, made from the object; `done` is told once
    // whether the copy was placed or the tool went without placing it (the
    // copy then leaves the pane again).
    void StartCopyTool(TQvChartBox& box, TLine& object, std::function<void(bool placed)> done);

    // ---- the main window's services around the tool ----
    // The pane readied for a new tool: no popup menu, no cross-hair, the
    // floating tool windows hidden, the arrow cursor.
    void SetupForNewTool();
    void SuspendChartPopup();
    void RestoreChartPopup();
    // Hides the add-text window, the Fib price window (unless it was opened
    // locked while it holds the charts) and the other tool windows, and
    // closes the time-between-dates, compare-two-swings and future-and-past
    // dates windows.
    void HideToolForms();
    // A parallel line begun from an existing trend line.
    void StartParallelFromLine(TLine& line);
    // The add-text window takes the text and font, then "Add text" runs.
    void AddTextWithFont(const std::string& text, const QFont& font);
    // The Fib price window at the main window's client origin in its custom
    // price layout (a new projection when asked), holding the charts lock
    // and kept open while it holds it.
    void ShowFibPriceTool(bool new_projection);
    bool FibPriceLockedOpen() const { return fib_price_locked_open_; }
    // The Fib price window went: a lock it held on the charts ends.
    void FibPriceWindowHidden();
    // The set buttons raised, set up, the window at the client origin and shown.
    void ShowToolWindowAtOrigin(QWidget* window);
    // The training cut-off button: the tool cancelled, the button down, no
    // popup menu, the cut-off tool on the pane.
    void TrainingModeCutoffButtonClick(TQvChartBox* box);
    // The price-line flyout: the tool of code 0..12 on the active pane.
    void DoLineToolFlyout(int index, TQvChartBox* box);
    // A one-shot tool button: the main window's button of that name comes up
    // when the tool now in the slot ends, whether finished or cancelled.
    void RaiseWhenToolEnds(const std::string& button);
    int FlyoutToolIndex() const { return flyout_tool_index_; }
    void SetFlyoutToolIndex(int index) { flyout_tool_index_ = index; }

private:
    // Counts a step of the tool for as long as it lives; the last one to end
    // frees the tools that left the slot meanwhile, then runs the cancel
    // that waited (queued instead while an exception passes).
    class TStep {
    public:
        explicit TStep(TLineToolSlot& slot);
        ~TStep() noexcept(false);
        TStep(const TStep&) = delete;
        TStep& operator=(const TStep&) = delete;

    private:
        TLineToolSlot& slot_;
        int exceptions_;
    };
    TChartChildWindow* Window() const;
    TChartChildWindow* WindowOf(TQvChartBox* box) const;
    // The tool held freed and the box made the slot's; none without a box.
    TQvChartBox* TakeOver(TQvChartBox* box);
    // The tool freed and the slot emptied, nothing else.
    void FreeTool();
    // The box of the tool being made (set before its constructor asks).
    QPointer<TQvChartBox> box_;
    std::unique_ptr<TLineTool> tool_;
    int finished_cutoff_ = 0;
    int flyout_tool_index_ = static_cast<int>(TLineToolKind::kPriceLine);
    bool fib_price_locked_open_ = false;
    // The charts lock the Fib price window holds while opened locked.
    TChartsLock fib_lock_;
    bool side_buttons_disabled_ = false;   // by the running tool, until it ends
    // Told how the copy tool in the slot ended.
    std::function<void(bool placed)> copy_done_;
    // The button that comes up when the tool in the slot goes.
    QPointer<QToolButton> raise_on_end_;
    int steps_ = 0;                        // steps of the tool now running
    bool cancel_after_step_ = false;       // a cancel came during a step
    // Tools that left the slot during a step, freed when it ends.
    std::vector<std::unique_ptr<TLineTool>> left_during_step_;
};

// The pivot-labels and matrix-cycle-labels tool windows ("Label pivots",
// "MC Labels"), filled by their owners; HideToolForms hides them.
TStartupWindow& PivotLabelsToolWindow();
TStartupWindow& MatrixCycleLabelsToolWindow();

// Fills the add-text window with a text and its font; installed by that
// window when it comes (until then AddTextWithFont only runs "Add text").
void InstallAddTextFiller(std::function<void(const std::string& text, const QFont& font)> filler);

// The one slot of the program.
TLineToolSlot& LineToolSlot();
// Fills the chart window's tool-mode mouse services with the slot, gives the
// shell the slot's tool (prompts, Page Down) and installs the tool buttons'
// commands, left and right; once.
void InstallLineToolSlot();
// The cursor of a tool's cursor id 1 to 50 (a shape of our own for each);
// the arrow for anything else.
QCursor LineToolCursor(int cursor_id);
