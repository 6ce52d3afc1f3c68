// matrix_cycles_pane.h — the matrix cycles of each chart pane: the manager
// a pane makes when it is made, painted at the pane's matrix-cycle stage
// with the margins its bands need, hit by the chart window's right click,
// and saved as "MatrixCycles" under "chartbox". RegisterMatrixCycles
// installs all of it once at start-up.
#pragma once
#include "chart/ui/chart_box_matrix_cycles.h"
#include "tools/matrix_cycles.h"

class TCanvas;
class TChartView;
class TQvChartBox;

class TPaneMatrixCycles : public TChartBoxMatrixCycles {
public:
    std::optional<TMatrixCycleHit> HitAt(int x, int y) override;
    TMatrixCycleManager& Manager() { return manager_; }

private:
    TMatrixCycleManager manager_;
};

// The pane's manager; nullptr when the pane has none.
TMatrixCycleManager* PaneMatrixCycleManager(TQvChartBox& box);

// The selected cycles as stacked bands along the pane's top and bottom,
// and the margins they need asked of the view (also with none selected).
void PaintMatrixCycles(TCanvas& canvas, TQvChartBox& box, TMatrixCycleManager& manager);

// The maker of the panes' cycles, the "MatrixCycles" part of "chartbox" and
// the chart window's point under a right click; once.
void RegisterMatrixCycles();
