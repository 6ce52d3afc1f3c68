// chart_box_matrix_cycles.h — what the chart pane asks of its matrix
// cycles: the bands along its top and bottom edges that the drawing tools
// own. The tools install a maker at start-up; each pane then makes its
// matrix cycles when it is made and keeps them for its life, and the maker
// sets the pane's matrix-cycle paint step. Without a maker a pane has none.
#pragma once
#include <functional>
#include <memory>
#include <optional>

class TQvChartBox;

// A matrix-cycle data point under a right click, with what its popup does.
struct TMatrixCycleHit {
    std::function<void()> toggle_inversion;      // the point's own inversion
    std::function<void()> clear_all_inversions;  // every point of the chart's cycles
};

class TChartBoxMatrixCycles {
public:
    virtual ~TChartBoxMatrixCycles() = default;
    // The point whose number label is at the pixel; none when there is none.
    virtual std::optional<TMatrixCycleHit> HitAt(int x, int y) = 0;
};

using TMatrixCyclesMaker = std::function<std::unique_ptr<TChartBoxMatrixCycles>(TQvChartBox& box)>;
// Installs the maker new panes make their matrix cycles with (nullptr: none).
void SetMatrixCyclesMaker(TMatrixCyclesMaker maker);
const TMatrixCyclesMaker& MatrixCyclesMaker();
