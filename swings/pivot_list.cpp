// pivot_list.cpp — the pivots of a swing set and their rows.
#include "swings/pivot_list.h"

#include "core/chart.h"
#include "core/log.h"
#include "core/qv_table.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

TPivot& TPivotList::GetPivot(int index) {
    // Index 1 is slot 0 of the vector; 0 and Count() + 1 both throw.
    if (index < 1 || index > Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return pivots_[static_cast<size_t>(index - 1)];
}

// Casting const away lets both overloads share one range check; the other overload changes nothing
// itself.
const TPivot& TPivotList::GetPivot(int index) const { return const_cast<TPivotList*>(this)->GetPivot(index); }

// An index out of range is moved to the nearest end: in a list of three, 0 inserts at the front
// and 9 appends. Dates are not compared here, so the caller must pick the index that keeps them
// ascending.
void TPivotList::Insert(int index, const TPivot& pivot) {
    if (index < 1) index = 1;
    if (index > Count() + 1) index = Count() + 1;
    pivots_.insert(pivots_.begin() + (index - 1), pivot);
}

void TPivotList::Delete(int index) {
    // Unlike GetPivot, an index out of range is ignored without an exception.
    if (index < 1 || index > Count()) return;
    pivots_.erase(pivots_.begin() + (index - 1));
}

void TPivotList::ClipToDates(double from, double to) {
    // Pivots dated exactly on a bound stay. Indexes held from before the call may name other
    // pivots afterwards.
    std::erase_if(pivots_, [&](const TPivot& p) { return p.GetDate() < from || p.GetDate() > to; });
}

int TPivotList::IndexOfDate(const TBar& bar) const {
    for (int i = 0; i < Count(); ++i)
        if (std::fabs(pivots_[static_cast<size_t>(i)].GetDate() - bar.Date) < 1e-8) return i + 1;
    return -1;
}

int TPivotList::NearestIndex(const TBar& bar) const {
    double best = 10000;
    int found = 0;
    for (int i = 0; i < Count(); ++i) {
        const double d = std::fabs(pivots_[static_cast<size_t>(i)].GetDate() - bar.Date);
        // With pivots at 10 and 14 and a bar at 12 both are 2 days away, and the strict comparison
        // keeps index 1.
        if (d < best) {
            best = d;
            found = i + 1;
        }
    }
    return found;
}

bool TPivotList::Alternates() const {
    for (size_t i = 1; i < pivots_.size(); ++i)
        if (pivots_[i].Type() == pivots_[i - 1].Type()) return false;
    return true;
}

TPivotsRec PivotRow(const TPivot& p, int32_t swingsNo) {
    TPivotsRec r;
    r.SwingsNo = swingsNo;
    r.Date = p.GetDate();
    r.Price = p.Price();
    r.Type = p.Type();
    r.PriceType = p.PriceBasis();
    r.High = p.Bar().High;
    r.Low = p.Bar().Low;
    r.Open = p.Bar().Open;
    r.Close = p.Bar().Close;
    return r;
}

std::vector<TPivotsRec> TPivotList::Rows(int from, int32_t swingsNo) const {
    std::vector<TPivotsRec> rows;
    // A start below 1 is raised to 1, and one past the end yields no rows. From 3 in a list of
    // five gives three rows.
    for (int i = std::max(from, 1); i <= Count(); ++i) rows.push_back(PivotRow(GetPivot(i), swingsNo));
    return rows;
}

bool InChartRange(const TChart& chart, double date) {
    // Must come first: without a real bar there is no bar 1 to compare with.
    if (chart.LastBarIndex() < 1) return false;
    return date >= chart.GetBar(1).Date && date <= chart.GetBar(chart.LastBarIndex()).Date;
}

std::vector<TPivotsRec> ReadCheckedPivotRows(const TTableDb& db, int32_t swingsNo) {
    static const char* const kNumbers[] = {"Date", "Price", "High", "Low", "Open", "Close"};
    const TTableRef& t = db.Table("Pivots");
    std::string sql = "SELECT *";
    // typeof reports how SQLite stores each value, so a NULL or a text in a number column is
    // noticed before a record is built from it. The results travel as extra columns named
    // kind_Date, kind_Price and so on.
    for (const char* c : kNumbers) sql += ", typeof(" + t.Col(c) + ") AS \"kind_" + std::string(c) + "\"";
    sql += " FROM " + t.Q() + " WHERE " + t.Col("SwingsNo") + " = ?1 ORDER BY rowid";
    TStatement st = db.Prepare(t, sql);
    st.Bind(1, swingsNo);
    std::vector<TPivotsRec> rows;
    int row = 0;
    while (st.Step()) {
        // Skipped rows are counted too, so the number in the log is the row's position within the
        // set.
        ++row;
        std::string fault;
        for (const char* c : kNumbers) {
            const std::string kind = st.Text(std::string("kind_") + c);
            if (kind != "real" && kind != "integer") {
                // Only the first bad field is reported, and the row is then not converted at all.
                fault = std::string("field ") + c + (kind == "null" ? " is empty" : " is not a number");
                break;
            }
        }
        TPivotsRec r;
        if (fault.empty()) {
            // The letters and values are checked only after the field types have passed. A high
            // may be priced on 'H' or 'C', but not on 'L'.
            r = TPivotsRec::CreateFromDataSet(st);
            if (r.Type != 'H' && r.Type != 'L')
                fault = "type is not H or L";
            else if (r.PriceType != 'C' && r.PriceType != r.Type)
                fault = "price type is not C or the type";
            else if (!std::isfinite(r.Date) || !std::isfinite(r.Price))
                fault = "date or price is not a number";
        }
        if (!fault.empty()) {
            Log().LogWarning(t.FileName() + ": pivot row " + std::to_string(row) + " of swing set " +
                             std::to_string(swingsNo) + " skipped: " + fault);
            continue;
        }
        rows.push_back(r);
    }
    return rows;
}

TPivotList TPivotList::CreateFromTable(const fs::path& dbFolder, int32_t swingsNo, const TChart& chart) {
    TTableDb db(dbFolder, {"Pivots"});
    // The read transaction makes all rows come from one state of the table. It ends before the
    // pivots are built, since that work needs only the copied rows.
    TTableTransaction tx(db, TTableTransaction::Read);
    const std::vector<TPivotsRec> rows = ReadCheckedPivotRows(db, swingsNo);
    tx.Commit();
    TPivotList list;
    for (const TPivotsRec& r : rows)
        if (InChartRange(chart, r.Date)) list.Add(TPivot::CreateFromRecord(r, chart));
    return list;
}
