// swings.h — one swing set: the alternating pivots of one chart at one
// degree, the Swings.cds record it was built from or stored under, and
// whether it holds unsaved changes. Sets are kept in the data folder's
// "Swings.cds" (one row) and "Pivots.cds" (one row per pivot); every save
// is one transaction over both, so a failure leaves the stored set as it was.
//
// A save never loses stored pivots the chart did not load: rewriting the
// swing file the set was loaded from keeps the file's rows dated before the
// chart's first bar or after its last real bar (a chart loaded with fewer
// bars, from a later first bar, or cut for training) and replaces only the
// rows inside that range.
#pragma once
#include "core/swings_rec.h"
#include "swings/pivot_list.h"

#include <filesystem>
#include <memory>
#include <string>

class TChart;

class TSwings {
public:
    // Loads the Swings.cds row (raises "Unable to find record in Swings.cds"
    // when missing) and the pivots inside the chart's loaded range.
    static std::unique_ptr<TSwings> CreateFromTable(TChart& chart, int32_t swingsNo);
    // The same, but a failure is written to the log and gives nullptr.
    static std::unique_ptr<TSwings> LoadOrLog(TChart& chart, int32_t swingsNo);
    // A new, unsaved set found by the detector the parameters choose.
    static std::unique_ptr<TSwings> CreateFromParams(TChart& chart, int32_t chartNo, char interval,
                                                     const TSwingParams& params);
    // A set over given pivots (the caller's record); not modified.
    TSwings(TChart& chart, TSwingsRec rec, TPivotList pivots);

    // ---- the record ----
    int32_t GetMinBars() const { return rec_.MinBars; }
    float GetSwingFraction() const { return static_cast<float>(static_cast<double>(rec_.SwingPct) / 100.0); }
    float GetUpdatePercent() const { return rec_.UpdatePct; }
    int32_t GetUpdateMinBars() const { return rec_.UpdateMinBars; }
    bool GetIsATR() const { return rec_.isATR; }
    int32_t GetATRLength() const { return rec_.ATRLength; }
    double GetATRFactor() const { return rec_.ATRFactor; }
    std::string GetName() const { return rec_.GetName(); }
    int32_t GetSwingsNo() const { return swings_no_; }
    char GetInterval() const { return rec_.Type; }
    bool GetUseCloses() const { return rec_.UseCloses; }
    const TSwingsRec& Rec() const { return rec_; }
    TChart& GetChart() const { return *chart_; }

    void SetIsATR(bool on) { rec_.isATR = on; }
    void SetName(const std::string& name) { rec_.SetName(name); }
    void SetUpdatePercent(float pct);
    void SetUpdateMinBars(int32_t n);
    // No swing file any more: key 0, empty name, modified.
    void MakeUnsaved();

    // ---- the pivots ----
    int PivotCount() const { return pivots_.Count(); }
    TPivot& GetPivot(int index) { return pivots_.GetPivot(index); }
    const TPivot& GetPivot(int index) const { return pivots_.GetPivot(index); }
    TPivotList& Pivots() { return pivots_; }
    const TPivotList& Pivots() const { return pivots_; }
    void DeletePivot(int index);
    // Next to the nearest pivot, after it when later, before it when earlier;
    // a pivot on the date of the nearest one changes nothing (false).
    bool InsertPivot(const TPivot& pivot);
    // The nearest pivot's index, 0 for none.
    int NearestPivot(const TBar& bar) const { return pivots_.NearestIndex(bar); }
    int IndexOfBar(const TBar& bar) const { return pivots_.IndexOfDate(bar); }
    void ClipToDates(double from, double to) { pivots_.ClipToDates(from, to); }

    // ---- storing ----
    bool Modified() const { return modified_; }
    void ClearModified() { modified_ = false; }
    // Rewrites the set's swing file. Pivots that do not alternate: the message
    // "Pivots do not alternate. Swings not saved", nothing written, false.
    bool Save();
    // Stores the set under a name of a chart: a swing file of that name and
    // chart is overwritten (its number kept), else a new one gets the table's
    // next number. The set's SwingsNo, or -1 when the pivots do not alternate.
    int32_t SaveAs(int32_t chartNo, const std::string& name);
    // Grows the set over the bars after its last pivot with its update
    // parameters; Modified keeps its value.
    void Update();

private:
    // Writes the record and pivots under swings_no_ (a new row when it is 0)
    // in one transaction; false when the stored result would not alternate.
    // With `find_by_name` the set of that name and of the record's chart is
    // looked up inside the same transaction and overwritten when there is
    // one, so two saves of one name at once cannot both add a row.
    bool Store(bool find_by_name = false);

    TChart* chart_;
    TPivotList pivots_;
    TSwingsRec rec_;
    bool modified_ = false;
    // The set's row in Swings.cds (0: none yet); the record's own key is not used.
    int32_t swings_no_ = 0;
    // The swing file the pivots were loaded from or last stored in (0: none).
    int32_t stored_in_ = 0;
};

inline constexpr const char* kPivotsDoNotAlternate = "Pivots do not alternate. Swings not saved";
