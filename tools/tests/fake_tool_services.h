// fake_tool_services.h — the program around a line tool, without windows:
// a fake pane (chart/tests/fake_pane.h) with its own object set, and a record
// of the undo copies, repaints, relayouts, cursors and slot changes a tool asks for.
#pragma once
#include "chart/line_set.h"
#include "chart/tests/fake_pane.h"
#include "tools/line_tool.h"
#include "tools/line_tool_services.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TFakeToolServices : public ILineToolServices {
public:
    explicit TFakeToolServices(TFakePane& pane) : pane_(pane), lines(std::make_unique<TLineSet>(pane.view)) {}

    TLineSet& PaneLines(TChartView&) override { return *lines; }
    void SaveUndoSnapshot(TChartView&) override {
        ++undo_snapshots;
        snapshot_counts.push_back(lines->Count());
    }
    bool PaneShowsPriceLabels(TChartView&) override { return price_labels_shown; }
    void RepaintPane(TChartView&) override { ++repaints; }
    void SetPaneCursor(TChartView&, int id) override { cursor = id; }
    void DrawCrosshair(TChartView&) override { ++crosshair_draws; }
    void HideCrosshair(TChartView&) override { ++crosshair_hides; }
    void MoveCrosshair(TChartView&, int x, int y) override { crosshair_at = {x, y}; }
    void ShowPriceMarker(TChartView&, double price) override { price_markers.push_back(price); }
    void SetBusyCursor(bool on) override {
        busy += on ? 1 : -1;
        if (on) ++busy_times;
    }

    int SnapWeight() const override { return snap_weight; }
    TLineTool* CurrentTool() const override { return current.get(); }
    void SetupForNewTool(std::unique_ptr<TLineTool> tool) override {
        current = std::move(tool);
        mouse_mode = 2;
    }
    void CancelCurrentTool() override {
        current.reset();
        mouse_mode = 0;
    }
    void ArrowClick() override { CancelCurrentTool(); }
    void RelayoutActiveChart() override { ++relayouts; }
    void StartEraseTool(int kind) override { erase_kinds.push_back(kind); }
    void EraseAllLines() override { ++erase_all; }
    void StartCopyTool(TLine&, bool move) override { copies.push_back(move); }

    TFakePane& pane_;
    std::unique_ptr<TLineSet> lines;
    std::unique_ptr<TLineTool> current;
    int snap_weight = 5;
    bool price_labels_shown = false;
    int undo_snapshots = 0;
    std::vector<int> snapshot_counts;  // the set's size at each undo copy
    int repaints = 0, relayouts = 0, erase_all = 0;
    int cursor = 0;
    int crosshair_draws = 0, crosshair_hides = 0;
    int busy = 0, busy_times = 0;   // hourglasses shown now, and in all
    std::pair<int, int> crosshair_at{-1, -1};
    std::vector<double> price_markers;   // the prices marked on the price axis, in order
    int mouse_mode = 0;
    std::vector<int> erase_kinds;
    std::vector<bool> copies;
};

// Every figure drawn on the pane an even number of times: nothing left on it.
inline bool XorFiguresBalanced(const TFakePane& pane) {
    std::map<std::string, int> count;
    for (const auto& f : pane.figures) ++count[f];
    for (const auto& [f, n] : count)
        if (n % 2) return false;
    return true;
}
