// swings.cpp — a swing set, its loading and its saving.
#include "swings/swings.h"

#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/qv_table.h"
#include "core/swings_rec.h"
#include "swings/swings_tool.h"

namespace {

// CreateFromParams passes the parameters' ATR flag and Update passes the isATR flag of the record,
// so changing that flag on a set also changes which detector later extends it.
std::unique_ptr<TSwingsTool> DetectorFor(const TChart& chart, bool atr) {
    if (atr) return std::make_unique<TATRSwingsTool>(chart);
    return std::make_unique<TSwingsTool>(chart);
}

}  // namespace

// swings_no_ is read from the member rec_, not from the parameter that was just moved away. This
// relies on the header declaring rec_ before swings_no_, because members are initialised in
// declaration order.
TSwings::TSwings(TChart& chart, TSwingsRec rec, TPivotList pivots)
    : chart_(&chart), pivots_(std::move(pivots)), rec_(std::move(rec)), swings_no_(rec_.GetKey()) {
    // A record with a key is taken as the origin of the pivots, which lets Store keep that file's
    // rows outside the chart's range.
    stored_in_ = swings_no_;
}

std::unique_ptr<TSwings> TSwings::CreateFromTable(TChart& chart, int32_t swingsNo) {
    const std::filesystem::path db = GetDbFolder();
    TSwingsRec rec = TSwingsRec::CreateByKey(db, swingsNo);
    return std::make_unique<TSwings>(chart, std::move(rec), TPivotList::CreateFromTable(db, swingsNo, chart));
}

std::unique_ptr<TSwings> TSwings::LoadOrLog(TChart& chart, int32_t swingsNo) {
    try {
        return CreateFromTable(chart, swingsNo);
    } catch (const std::exception& e) {
        Log().LogWarning("Swing set " + std::to_string(swingsNo) + " not loaded: " + e.what());
        return nullptr;
    }
}

std::unique_ptr<TSwings> TSwings::CreateFromParams(TChart& chart, int32_t chartNo, char interval,
                                                   const TSwingParams& params) {
    std::unique_ptr<TSwingsTool> tool = DetectorFor(chart, params.ATRSwings);
    auto set = std::make_unique<TSwings>(chart, TSwingsRec::Create(chartNo, interval, params), tool->BuildPivots(params));
    // The constructor leaves a set unmodified, so a freshly detected one has to be marked here.
    set->modified_ = true;
    return set;
}

void TSwings::SetUpdatePercent(float pct) {
    if (pct == rec_.UpdatePct) return;
    rec_.UpdatePct = pct;
    modified_ = true;
}

void TSwings::SetUpdateMinBars(int32_t n) {
    if (n == rec_.UpdateMinBars) return;
    rec_.UpdateMinBars = n;
    modified_ = true;
}

// The pivots stay in the set. With both numbers at 0 a plain Save adds a new row and merges no
// stored rows into it.
void TSwings::MakeUnsaved() {
    rec_.Clear();
    swings_no_ = 0;
    stored_in_ = 0;
    modified_ = true;
}

void TSwings::DeletePivot(int index) {
    // Indexes start at 1, and one out of range leaves the set unmodified. Removing an inner pivot
    // puts two of one type side by side, which Save refuses until that is resolved.
    if (index < 1 || index > pivots_.Count()) return;
    pivots_.Delete(index);
    modified_ = true;
}

bool TSwings::InsertPivot(const TPivot& pivot) {
    if (pivots_.Empty()) {
        pivots_.Add(pivot);
        modified_ = true;
        return true;
    }
    // The type of the new pivot is not compared with its neighbours here; alternation is tested
    // when saving. With nearest index 3, a later pivot goes in at 4 and an earlier one at 3.
    const int n = pivots_.NearestIndex(pivot.Bar());
    if (n == 0) return false;
    const double near = pivots_.GetPivot(n).GetDate();
    if (pivot.GetDate() > near) pivots_.Insert(n + 1, pivot);
    else if (pivot.GetDate() < near) pivots_.Insert(n, pivot);
    else return false;
    modified_ = true;
    return true;
}

bool TSwings::Store(bool find_by_name) {
    TTableDb db(GetDbFolder(), {"Swings", "Pivots"});
    TTableTransaction tx(db, TTableTransaction::Write);
    const TTableRef& swings = db.Table("Swings");
    if (find_by_name) swings_no_ = FindSwingSet(db, rec_.ChartNo, rec_.GetName());
    const bool new_row = swings_no_ == 0;
    // Rewriting the file the pivots came from keeps its rows outside the
    // bars this chart loaded.
    std::vector<TPivotsRec> before, after;
    // Rows are kept only when the target is the file the pivots came from. Overwriting another set
    // by name replaces all of its pivots.
    if (!new_row && swings_no_ == stored_in_)
        for (const TPivotsRec& r : ReadCheckedPivotRows(db, swings_no_))
            if (!InChartRange(*chart_, r.Date)) (r.Date < chart_->GetBar(1).Date ? before : after).push_back(r);
    std::vector<TPivotsRec> rows = before;
    for (const TPivotsRec& r : pivots_.Rows(1, 0)) rows.push_back(r);
    rows.insert(rows.end(), after.begin(), after.end());
    // The joined list is tested again because the seams can clash although the chart's own pivots
    // alternate: a kept row of a high followed by a first loaded high is refused. Nothing has been
    // written at this point.
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].Type == rows[i - 1].Type) {
            ShowMessageBox(kPivotsDoNotAlternate);
            return false;
        }
    TFieldList fields;
    int32_t key = swings_no_;
    if (new_row) {
        key = GetNextKey(db, swings, "SwingsNo");
        fields.Add("SwingsNo", int64_t{key});
        rec_.WriteFields(fields);
        db.InsertRow(swings, fields);
    } else {
        rec_.WriteFields(fields);
        if (db.UpdateRows(swings, fields, "SwingsNo", key) == 0)
            throw ETableError("Unable to find record in " + swings.FileName());
        // The rows kept from outside the chart's range are deleted too; they are already in memory
        // and are written back below.
        DeleteMatchingRows(db, db.Table("Pivots"), "SwingsNo", key);
    }
    for (TPivotsRec& r : rows) {
        r.SwingsNo = key;
        r.WriteTo(db);
    }
    tx.Commit();
    // stored_in_ and modified_ change only after the commit, so a failed save leaves the set
    // marked as before.
    swings_no_ = key;
    stored_in_ = key;
    modified_ = false;
    return true;
}

bool TSwings::Save() {
    if (!pivots_.Alternates()) {
        ShowMessageBox(kPivotsDoNotAlternate);
        return false;
    }
    try {
        return Store();
    } catch (const ETableError& e) {
        // The set keeps its changes; the table, as the transaction left it, is unchanged.
        ShowMessageBox(std::string(kSwingTableDamaged) + e.what());
        return false;
    }
}

int32_t TSwings::SaveAs(int32_t chartNo, const std::string& name) {
    if (!pivots_.Alternates()) {
        ShowMessageBox(kPivotsDoNotAlternate);
        return -1;
    }
    // Store may replace swings_no_ by the name lookup before it fails, so the number is put back
    // along with the record on each failing path.
    const int32_t old_no = swings_no_;
    const TSwingsRec old_rec = rec_;
    rec_.SetName(name);
    rec_.ChartNo = chartNo;
    try {
        if (Store(/*find_by_name=*/true)) return swings_no_;
    } catch (const ETableError& e) {
        swings_no_ = old_no;
        rec_ = old_rec;
        ShowMessageBox(std::string(kSwingTableDamaged) + e.what());
        return -1;
    } catch (...) {
        swings_no_ = old_no;
        rec_ = old_rec;
        throw;
    }
    swings_no_ = old_no;
    rec_ = old_rec;
    return -1;
}

void TSwings::Update() {
    const bool was = modified_;
    DetectorFor(*chart_, rec_.isATR)->ExtendSwings(*this);
    // Whatever the extension does to the flag is undone, so growing a set over new bars does not
    // by itself count as an unsaved change.
    modified_ = was;
}
