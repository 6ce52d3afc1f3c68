// chart_box_swings.h — what the chart pane, its hot bar and its keyboard
// marker ask of the swings manager the pane holds. The swings subsystem's
// manager (automatic or manual) implements it; until then a chart pane has
// no swings and the marker's pivot keys do nothing. Pivots are answered as
// values: a caller may keep as many answers as it likes, and none changes
// when the swings change afterwards.
#pragma once
#include "core/pivot.h"
#include "core/swing_source.h"
#include "core/swings_rec.h"

#include <functional>
#include <optional>
#include <utility>

class TChart;
class ISwingsStatus;

class TChartBoxSwings : public TSwingSource {
public:
    // The chart whose bars the swings are found on (nullptr: none).
    virtual void AttachChart(TChart* chart) = 0;
    virtual bool HasPrimarySwings() const = 0;
    virtual bool HasReferenceSwings() const = 0;
    // After bars were appended or updated: the swings are recomputed and the
    // pivots clipped to the chart's first and last bar dates.
    virtual void RecomputeAndClip(double first_date, double last_date) = 0;
    // Primary pivots; none when there is none.
    virtual std::optional<TPivot> GetFirstPrimaryPivot() = 0;
    virtual std::optional<TPivot> GetLastPrimaryPivot() = 0;
    // The last primary pivot dated before `date`, the first one dated after it.
    virtual std::optional<TPivot> GetPrimaryPivotBefore(double date) = 0;
    virtual std::optional<TPivot> GetPrimaryPivotAfter(double date) = 0;
    // The primary pivot nearest in date to the chart's bar `bar`.
    virtual std::optional<TPivot> GetPrimaryPivotNearBar(int bar) = 0;
    // Of the primary swings at bar `bar` (the bar labels' swing ratios): r
    // the swing ending at the next pivot over the swing before it, a over
    // the swing two before; both 0 when they cannot be computed.
    virtual void GetSwingRatiosAtBar(int /*bar*/, double& r, double& a) {
        r = 0;
        a = 0;
    }

    // ---- what the pane's swings operations ask; a manager without swing
    // sets of its own keeps these answers ----
    // 0 none, 1 manual (swing files the user edits), 3 automatic.
    virtual int GetKind() { return 0; }
    // Manual: the swing file numbered `value`; automatic: the degree.
    virtual void SelectPrimary(int) {}
    virtual void SelectReference(int) {}
    virtual void ClearPrimary() {}
    virtual void ClearReference() {}
    virtual bool IsPrimaryModified() { return false; }
    virtual bool IsReferenceModified() { return false; }
    // Automatic swings: the primary and reference degree numbers, -1 for none.
    virtual int GetPrimaryDegree() const { return -1; }
    virtual int GetReferenceDegree() const { return -1; }
    // Manual swings stored in Swings.cds (what the main window's save items ask).
    virtual bool IsPrimaryStored() { return false; }
    virtual bool IsReferenceStored() { return false; }
    // The primary (else the reference) set has a pivot on the bar.
    virtual bool IsPivotAtBar(bool, int) { return false; }
    // A pivot on the bar goes; else a low pivot when the price is at or
    // under the bar's high, a high pivot above it.
    virtual void TogglePivotAtBar(bool, int, float) {}
    // '.' deletes the pivot on the bar, 'H'/'h' and 'L'/'l' insert one.
    virtual void EditPivot(char, bool, int) {}
    // Rebuilds the set from parameters when they would change it.
    virtual void ReplaceFromParams(int32_t, char, bool, const TSwingParams&) {}

    // What the main window's status panels read of the sets (names, unsaved
    // edits, the ratios at the marker); none for a manager without sets. It
    // lives as long as the manager.
    virtual const ISwingsStatus* Status() const { return nullptr; }

    // The pane listens: told after the sets changed by the user's hand or
    // choice (another set loaded or cleared, a pivot edited, a set rebuilt
    // from parameters, a set saved). Not told when the sets merely grow over
    // new bars: the pane's own bar update follows that.
    void SetChangedListener(std::function<void()> listener) { changed_ = std::move(listener); }

protected:
    void NotifyChanged() const {
        if (const std::function<void()> listener = changed_) listener();
    }

private:
    std::function<void()> changed_;
};
