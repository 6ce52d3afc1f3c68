// swings_tool.h — the two swing detectors. TSwingsTool confirms a swing by a
// move of more than a percentage after at least MinBars bars; TATRSwingsTool
// by a move larger than a multiple of the bar's average true range, with an
// immediate reversal when a bar passes the previous opposite pivot.
//
// A reversal also needs the tested bar to be the extreme since the open
// pivot (ties allowed). The detectors keep that extreme while they walk the
// bars instead of re-reading the bars in between, so a build is linear in
// the bar count; the reversal tests are therefore only meaningful inside the
// walks of this class (ScanBars and the first-pivot walks).
#pragma once
#include "core/pivot.h"
#include "core/price_array.h"
#include "core/swings_rec.h"
#include "swings/pivot_list.h"

#include <functional>
#include <memory>

class TChart;
class TSwings;

// Builds the average true range of the chart's bars 1..count with a period
// into a series indexed by bar number; nullptr when it cannot be built.
using TATRSeriesMaker = std::function<std::unique_ptr<TPriceArray>(const TChart& chart, int count, int length)>;
// The series of the indicator library.
std::unique_ptr<TPriceArray> LibraryATRSeries(const TChart& chart, int count, int length);

class TSwingsTool {
public:
    explicit TSwingsTool(const TChart& chart) : chart_(chart) {}
    virtual ~TSwingsTool() = default;

    // Does bar B end the swing down into the open low pivot P?
    virtual bool IsReversalUp(const TBar& bar, const TPivot& pivot);
    // Does bar B end the swing up into the open high pivot P?
    virtual bool IsReversalDown(const TBar& bar, const TPivot& pivot);
    // Walks the real bars from `from` to the last one with P the open pivot;
    // add_open says P is not yet in the list.
    virtual void ScanBars(TPivotList& list, int from, TPivot pivot, bool add_open);
    virtual TPivotList BuildPivots(const TSwingParams& params);
    virtual void ExtendSwings(TSwings& swings);

    int FirstReversalUp();
    int FirstReversalDown();
    bool FirstPivotIsLow() { return FirstReversalUp() < FirstReversalDown(); }

    float SwingFraction = 0;
    int32_t MinBars = 1;
    bool UseCloses = false;

protected:
    // The bars strictly between the open pivot and the tested bar, as the
    // extreme that matters for the pivot's next reversal: the highest high
    // (or close) above an open low, the lowest low (or close) below an open high.
    void ResetBetween() { has_between_ = false; }
    void AddBetween(const TBar& bar, const TPivot& pivot);
    // Every bar in between is no further than the bar itself.
    bool BarIsExtremeSinceOpen(const TBar& bar, const TPivot& pivot) const;
    int FirstReversal(bool up);
    // At least MinBars bars after the pivot, and the pivot's price not 0.
    bool FarEnoughFrom(const TBar& bar, const TPivot& pivot) const;
    // The first pivot at bar 1 by the first reversals, then the scan from bar 2.
    void ScanFromFirstBar(TPivotList& list);
    // False, with "Error # 59 in pivot list" at debug level, for an empty set.
    bool HasPivotsToExtend(const TSwings& swings) const;
    // With the set's update MinBars and its basis, the scan on from its last pivot.
    void ScanAfterLastPivot(TSwings& swings);
    const TBar& BarAt(int i) const;
    int LastReal() const;

    const TChart& chart_;

private:
    bool has_between_ = false;
    float between_ = 0;
};

class TATRSwingsTool : public TSwingsTool {
public:
    explicit TATRSwingsTool(const TChart& chart, TATRSeriesMaker maker = LibraryATRSeries)
        : TSwingsTool(chart), maker_(std::move(maker)) {}

    bool IsReversalUp(const TBar& bar, const TPivot& pivot) override;
    bool IsReversalDown(const TBar& bar, const TPivot& pivot) override;
    void ScanBars(TPivotList& list, int from, TPivot pivot, bool add_open) override;
    TPivotList BuildPivots(const TSwingParams& params) override;
    void ExtendSwings(TSwings& swings) override;
    // Two pivots on highs and lows at bar 1 and the last real bar, oriented
    // by the two closes (equal closes: the high first).
    void BuildEndpointPivots(TPivotList& list);

    std::unique_ptr<TPriceArray> ATRSeries;
    double ATRFactor = 0;
    int32_t ATRLength = 0;

private:
    bool BuildSeries();
    // The series value at a bar; false before its first value or without one.
    bool ATRAt(int bar, double& value) const;
    TATRSeriesMaker maker_;
    const float* atr_values_ = nullptr;
    int atr_first_ = 1, atr_last_ = 0;
};

inline constexpr const char* kATRLengthNotValid = "ATR Length not valid.";
inline constexpr const char* kPivotListError = "Error # 59 in pivot list";
