// primary_pivots.h — the chart pane's primary swing pivots numbered from 1 in
// date order, as the Fibonacci price and end-of-wave tools count them, and
// the two ways a click picks a pivot. Taken once per click from the pane's
// swings; empty when the pane has none.
#pragma once
#include <cstddef>
#include <vector>

class TChartBoxSwings;

struct TPivotRef {
    double Date = 0;
    char Type = 'H';   // 'H' or 'L'
    float Price = 0;   // the pivot's own price (high, low or close as it was set)
};

class TPrimaryPivots {
public:
    TPrimaryPivots() = default;
    // Every primary pivot of the swings (none for nullptr or no primary swings).
    explicit TPrimaryPivots(TChartBoxSwings* swings);
    explicit TPrimaryPivots(std::vector<TPivotRef> pivots) : pivots_(std::move(pivots)) {}

    // The last pivot number; 0 when there is none.
    int LastIndex() const { return static_cast<int>(pivots_.size()); }
    bool Valid(int k) const { return k >= 1 && k <= LastIndex(); }
    // Pivot k (1-based); k must be valid.
    const TPivotRef& Pivot(int k) const { return pivots_[static_cast<size_t>(k - 1)]; }
    // The pivot whose date is nearest the date, the earlier one on a tie; 0 without pivots.
    int Nearest(double date) const;
    // The nearest pivot, moved one on when its date is not later than the
    // date (may be LastIndex() + 1); 0 without pivots.
    int AfterMarker(double date) const;

private:
    std::vector<TPivotRef> pivots_;
};
