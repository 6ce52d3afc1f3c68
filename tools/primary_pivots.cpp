#include "tools/primary_pivots.h"

#include "chart/chart_box_swings.h"
#include "core/pivot.h"

#include <cmath>

TPrimaryPivots::TPrimaryPivots(TChartBoxSwings* swings) {
    if (!swings || !swings->HasPrimarySwings()) return;
    for (std::optional<TPivot> p = swings->GetFirstPrimaryPivot(); p; p = swings->GetPrimaryPivotAfter(p->GetDate())) {
        const double date = p->GetDate();
        // A manager answering the same pivot again would loop for ever.
        if (!pivots_.empty() && !(date > pivots_.back().Date)) break;
        pivots_.push_back({date, p->IsLow() ? 'L' : 'H', p->Price()});
    }
}

int TPrimaryPivots::Nearest(double date) const {
    int found = 0;
    double best = 0;
    for (int k = 1; k <= LastIndex(); ++k) {
        const double diff = std::fabs(Pivot(k).Date - date);
        // Strictly nearer: on a tie the earlier pivot stays.
        if (found == 0 || diff < best) {
            best = diff;
            found = k;
        }
    }
    return found;
}

int TPrimaryPivots::AfterMarker(double date) const {
    int k = Nearest(date);
    if (k > 0 && !(Pivot(k).Date > date)) ++k;
    return k;
}
