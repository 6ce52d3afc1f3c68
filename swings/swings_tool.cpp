// swings_tool.cpp — the percent and ATR swing detectors. Ratios and moves
// are rounded to single precision before they are compared, as the stored
// parameters are single-precision values.
#include "swings/swings_tool.h"

#include "core/chart.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "studies/indicator_series.h"
#include "swings/swings.h"

#include <algorithm>
#include <cmath>

// ---- the bars between the open pivot and the tested bar ----

namespace {

// The price of a bar that competes with the open pivot's next reversal.
float BetweenValue(const TBar& bar, const TPivot& pivot) {
    // With a close-based pivot only closes compete. Otherwise an open low competes on highs and an
    // open high on lows, the side on which the next pivot would form.
    if (pivot.UsesClose()) return bar.Close;
    return pivot.IsLow() ? bar.High : bar.Low;
}

}  // namespace

// Keeps the running extreme of the bars passed over since the pivot opened or last moved: the
// highest value after a low, the lowest after a high. between_ means nothing until has_between_ is
// set, so the first value is taken as it is.
void TSwingsTool::AddBetween(const TBar& bar, const TPivot& pivot) {
    const float v = BetweenValue(bar, pivot);
    if (!has_between_) between_ = v;
    else if (pivot.IsLow()) between_ = std::max(between_, v);
    else between_ = std::min(between_, v);
    has_between_ = true;
}

// Stops a bar from reversing when an earlier bar went further, for instance one still closer than
// MinBars. If the bars after a low reached 15, a bar at 12 fails even when its own move is large
// enough, while a bar at 15 passes because ties count.
bool TSwingsTool::BarIsExtremeSinceOpen(const TBar& bar, const TPivot& pivot) const {
    if (!has_between_) return true;
    const float x = BetweenValue(bar, pivot);
    return pivot.IsLow() ? !(between_ > x) : !(between_ < x);
}

const TBar& TSwingsTool::BarAt(int i) const { return chart_.GetBar(i); }

// With the pivot at bar 10 and MinBars 3, bar 13 is the first that qualifies. The price test also
// keeps the percent ratios from dividing by zero.
bool TSwingsTool::FarEnoughFrom(const TBar& bar, const TPivot& pivot) const {
    return bar.Number - pivot.GetBarNumber() >= MinBars && pivot.Price() != 0;
}

void TSwingsTool::ScanFromFirstBar(TPivotList& list) {
    const TPivot first = FirstPivotIsLow() ? TPivot::CreateLow(BarAt(1), UseCloses)
                                           : TPivot::CreateHigh(BarAt(1), UseCloses);
    // The first pivot is not in the list yet, so the scan has to add it.
    ScanBars(list, 2, first, true);
}

// Guards the calls to Last() that follow in ScanAfterLastPivot, which need a non-empty list.
bool TSwingsTool::HasPivotsToExtend(const TSwings& swings) const {
    if (swings.PivotCount() > 0) return true;
    Log().LogDebug(kPivotListError);
    return false;
}

// Resumes from the list's last pivot, which is still open and may move or be reversed. The caller
// sets its own threshold first; only the bar distance and the price basis are taken from the
// swings here.
void TSwingsTool::ScanAfterLastPivot(TSwings& swings) {
    MinBars = swings.GetUpdateMinBars();
    UseCloses = swings.GetUseCloses();
    const TPivot last = swings.Pivots().Last();
    ScanBars(swings.Pivots(), last.GetBarNumber() + 1, last, false);
}
int TSwingsTool::LastReal() const { return chart_.LastBarIndex(); }

// ---- percent detector ----

bool TSwingsTool::IsReversalUp(const TBar& bar, const TPivot& pivot) {
    if (!FarEnoughFrom(bar, pivot)) return false;
    const float p = pivot.Price();
    const float x = pivot.UsesClose() ? bar.Close : bar.High;
    // The rounding makes an exact hit compare equal: from a low of 100 with a fraction of 0.05, a
    // high of 105 gives the same float and does not reverse, while 106 does.
    const float ratio = static_cast<float>((static_cast<double>(x) - p) / p);
    if (!(ratio > SwingFraction)) return false;
    return BarIsExtremeSinceOpen(bar, pivot);
}

bool TSwingsTool::IsReversalDown(const TBar& bar, const TPivot& pivot) {
    if (!FarEnoughFrom(bar, pivot)) return false;
    const float p = pivot.Price();
    const float x = pivot.UsesClose() ? bar.Close : bar.Low;
    const float ratio = static_cast<float>((static_cast<double>(p) - x) / p);
    if (!(ratio > SwingFraction)) return false;
    return BarIsExtremeSinceOpen(bar, pivot);
}

// Walks the bars with one open pivot that either moves to a new extreme or is closed by a
// reversal. add_open tells whether that pivot is still missing from the list; while it is false
// the pivot is the list's last entry. Example with 5 percent and MinBars 1: a low of 100 moves to
// 98, then a high of 104 (6.1 percent) adds the low and opens a high at 104.
void TSwingsTool::ScanBars(TPivotList& list, int from, TPivot pivot, bool add_open) {
    ResetBetween();
    const int last = LastReal();
    for (int i = from; i <= last; ++i) {
        const TBar& b = BarAt(i);
        // The break is tested first, so a bar that both breaks the pivot and travels far enough
        // the other way moves the pivot and does not reverse it.
        const bool broken = pivot.IsLow() ? pivot.IsBrokenBelow(b) : pivot.IsBrokenAbove(b);
        if (broken) {
            pivot.MoveToBar(b);
            // The scan works on a copy, so a move must be written back to the entry already in the
            // list.
            if (!add_open) list.Last() = pivot;
            ResetBetween();
        } else if (pivot.IsLow() ? IsReversalUp(b, pivot) : IsReversalDown(b, pivot)) {
            if (add_open) list.Add(pivot);
            pivot = pivot.IsLow() ? TPivot::CreateHigh(b, UseCloses) : TPivot::CreateLow(b, UseCloses);
            // The pivot just opened is in no list, whatever held for the one before it.
            add_open = true;
            ResetBetween();
        } else {
            AddBetween(b, pivot);
        }
    }
    // The open pivot goes in last, unconfirmed, which is where a later extension picks it up.
    if (add_open) list.Add(pivot);
}

// Answers the bar of the first reversal away from bar 1, or the last bar when there is none. With
// MinBars 5, bars 2 to 4 only feed the running extreme, bar 5 can move the pivot, and bar 6 is the
// first far enough from bar 1 to reverse. The chart needs at least one bar.
int TSwingsTool::FirstReversal(bool up) {
    const int last = LastReal();
    TPivot pivot = up ? TPivot::CreateLow(BarAt(1), UseCloses) : TPivot::CreateHigh(BarAt(1), UseCloses);
    ResetBetween();
    // Bars 2 to MinBars - 1 are not examined, but they lie between the
    // pivot and every bar that is.
    const int start = std::max(MinBars, 1);
    for (int i = 2; i < start && i <= last; ++i) AddBetween(BarAt(i), pivot);
    for (int i = start; i <= last; ++i) {
        const TBar& b = BarAt(i);
        if (up ? pivot.IsBrokenBelow(b) : pivot.IsBrokenAbove(b)) {
            pivot.MoveToBar(b);
            ResetBetween();
        } else if (up ? IsReversalUp(b, pivot) : IsReversalDown(b, pivot)) {
            return i;
        } else {
            AddBetween(b, pivot);
        }
    }
    return last;
}

int TSwingsTool::FirstReversalUp() { return FirstReversal(true); }
int TSwingsTool::FirstReversalDown() { return FirstReversal(false); }

TPivotList TSwingsTool::BuildPivots(const TSwingParams& params) {
    MinBars = params.MinBars;
    // A SwingPct of 5 becomes 0.05, held as a float like the ratios it is compared with.
    SwingFraction = static_cast<float>(static_cast<double>(params.SwingPct) / 100.0);
    UseCloses = params.UseCloses;
    TPivotList list;
    if (LastReal() >= 1) ScanFromFirstBar(list);
    return list;
}

void TSwingsTool::ExtendSwings(TSwings& swings) {
    if (!HasPivotsToExtend(swings)) return;
    SwingFraction = static_cast<float>(static_cast<double>(swings.GetUpdatePercent()) / 100.0);
    ScanAfterLastPivot(swings);
}

// ---- ATR detector ----

bool TATRSwingsTool::IsReversalUp(const TBar& bar, const TPivot& pivot) {
    if (!FarEnoughFrom(bar, pivot)) return false;
    const float p = pivot.Price();
    const float m = static_cast<float>(static_cast<double>(pivot.UsesClose() ? bar.Close : bar.High) - p);
    double atr = 0;
    // The move is measured in price, not percent, against the ATR of the tested bar. With an ATR
    // of 2 and a factor of 1.5 a move of 3 is not enough; it must be larger.
    if (!ATRAt(bar.Number, atr) || !(ATRFactor * atr < m)) return false;
    return BarIsExtremeSinceOpen(bar, pivot);
}

bool TATRSwingsTool::IsReversalDown(const TBar& bar, const TPivot& pivot) {
    if (!FarEnoughFrom(bar, pivot)) return false;
    const float p = pivot.Price();
    const float m = static_cast<float>(static_cast<double>(p) - (pivot.UsesClose() ? bar.Close : bar.Low));
    double atr = 0;
    if (!ATRAt(bar.Number, atr) || !(ATRFactor * std::fabs(atr) < m)) return false;
    return BarIsExtremeSinceOpen(bar, pivot);
}

// Works like the percent scan, with one more way to reverse. After a high of 110 and an open low
// of 100, a bar with a high of 111 reverses once it is MinBars away, even if the ATR threshold is
// 15.
void TATRSwingsTool::ScanBars(TPivotList& list, int from, TPivot pivot, bool add_open) {
    // The prices of the previous high and low pivots: a bar beyond the
    // opposite pivot reverses at once, without the ATR.
    double prev_high = pivot.IsHigh() ? pivot.Price() : 2147483647.0;
    // The side with no known pivot gets a limit no ordinary price passes, so the shortcut stays
    // off for it until a pivot of that kind is closed.
    double prev_low = pivot.IsHigh() ? -2147483647.0 : pivot.Price();
    ResetBetween();
    auto reverse = [&](const TBar& b) {
        // The closing pivot's price must be kept before pivot is replaced below.
        if (pivot.IsLow()) prev_low = pivot.Price();
        else prev_high = pivot.Price();
        if (add_open) list.Add(pivot);
        pivot = pivot.IsLow() ? TPivot::CreateHigh(b, UseCloses) : TPivot::CreateLow(b, UseCloses);
        add_open = true;
        ResetBetween();
    };
    const int last = LastReal();
    for (int i = from; i <= last; ++i) {
        const TBar& b = BarAt(i);
        const double p = pivot.Price();
        const bool far_enough = b.Number - pivot.GetBarNumber() >= MinBars;
        if (pivot.IsLow()) {
            // Tested before the break, so a bar that passes the old high and also undercuts the
            // open low reverses. This path uses highs and lows even for close-based pivots and
            // skips the running extreme.
            if (b.High > prev_high && prev_high > p && far_enough) {
                reverse(b);
            } else if (pivot.IsBrokenBelow(b)) {
                pivot.MoveToBar(b);
                if (!add_open) list.Last() = pivot;
                ResetBetween();
            } else if (IsReversalUp(b, pivot)) {
                reverse(b);
            } else {
                AddBetween(b, pivot);
            }
        } else {
            if (b.Low < prev_low && prev_low < p && far_enough) {
                reverse(b);
            } else if (pivot.IsBrokenAbove(b)) {
                pivot.MoveToBar(b);
                if (!add_open) list.Last() = pivot;
                ResetBetween();
            } else if (IsReversalDown(b, pivot)) {
                reverse(b);
            } else {
                AddBetween(b, pivot);
            }
        }
    }
    if (add_open) list.Add(pivot);
}

// Stands in for a scan when no usable ATR exists: one swing from the first bar to the last,
// directed by their closes. Equal closes give a high followed by a low.
void TATRSwingsTool::BuildEndpointPivots(TPivotList& list) {
    const TBar& first = BarAt(1);
    const TBar& last = BarAt(LastReal());
    if (last.Close > first.Close) {
        list.Add(TPivot::CreateLow(first, false));
        list.Add(TPivot::CreateHigh(last, false));
    } else {
        list.Add(TPivot::CreateHigh(first, false));
        list.Add(TPivot::CreateLow(last, false));
    }
}

bool TATRSwingsTool::BuildSeries() {
    ATRSeries = maker_ ? maker_(chart_, LastReal(), ATRLength) : nullptr;
    if (!ATRSeries || ATRSeries->Count() < 1) {
        ATRSeries.reset();
        return false;
    }
    // A bare pointer into ATRSeries, valid only while that series is held. ATRAt therefore checks
    // the series before reading through it.
    atr_values_ = ATRSeries->ValuePtr(1);
    atr_first_ = ATRSeries->FirstValid();
    atr_last_ = ATRSeries->Count();
    return true;
}

bool TATRSwingsTool::ATRAt(int bar, double& value) const {
    // No reversal is confirmed before the first ATR value (nor without a series).
    if (!ATRSeries || bar < atr_first_ || bar > atr_last_) return false;
    // Bars count from 1, the array from 0.
    value = atr_values_[bar - 1];
    return true;
}

TPivotList TATRSwingsTool::BuildPivots(const TSwingParams& params) {
    MinBars = params.MinBars;
    UseCloses = false;  // automatic ATR sets always use highs and lows
    ATRFactor = params.ATRFactor;
    ATRLength = params.ATRLength;
    TPivotList list;
    if (LastReal() < 1) return list;
    // A length of 14 needs at least 24 bars; with 23 the endpoint swing is used.
    if (LastReal() - 10 < ATRLength || !BuildSeries()) {
        BuildEndpointPivots(list);
        return list;
    }
    ScanFromFirstBar(list);
    ATRSeries.reset();
    return list;
}

void TATRSwingsTool::ExtendSwings(TSwings& swings) {
    if (!HasPivotsToExtend(swings)) return;
    ATRLength = swings.GetATRLength();
    // On failure the user is told and the pivots stay as they were. The length must be set before
    // this call, and the series must exist before the scan.
    if (!BuildSeries()) {
        ShowMessageBox(kATRLengthNotValid);
        return;
    }
    ATRFactor = swings.GetATRFactor();
    ScanAfterLastPivot(swings);
    ATRSeries.reset();
}

// ---- the indicator library's series ----

std::unique_ptr<TPriceArray> LibraryATRSeries(const TChart& chart, int count, int length) {
    // Null covers bad arguments and a failed computation alike; BuildSeries turns it into false.
    if (count < 1 || length < 1) return nullptr;
    auto series = std::make_unique<TPriceArray>(count);
    if (!ComputeATRSeries(chart, *series, count, length)) return nullptr;
    return series;
}
