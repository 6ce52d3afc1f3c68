// pivot_list.h — the pivots of one swing set, 1-based and in ascending date
// order, and their rows in "Pivots.cds". The list owns its pivots. Rows are
// read in table order and never re-sorted; a row that cannot be a pivot (a
// missing or unreadable field, a type other than H and L) is logged with the
// table's name and skipped, and the rest of the set loads.
#pragma once
#include "core/pivot.h"
#include "core/pivots_rec.h"

#include <filesystem>
#include <vector>

class TChart;
class TTableDb;

class TPivotList {
public:
    TPivotList() = default;

    // The set's rows dated from the chart's bar 1 to its last real bar (both
    // included), as pivots on the chart's bars.
    static TPivotList CreateFromTable(const std::filesystem::path& dbFolder, int32_t swingsNo, const TChart& chart);

    int Count() const { return static_cast<int>(pivots_.size()); }
    bool Empty() const { return pivots_.empty(); }
    // 1-based; throws std::out_of_range outside 1..Count().
    TPivot& GetPivot(int index);
    const TPivot& GetPivot(int index) const;
    TPivot& Last() { return pivots_.back(); }

    void Add(const TPivot& pivot) { pivots_.push_back(pivot); }
    // Inserts before the 1-based index (Count() + 1 appends).
    void Insert(int index, const TPivot& pivot);
    void Delete(int index);
    // Removes every pivot dated before `from` or after `to`.
    void ClipToDates(double from, double to);

    // Index of the first pivot within 1e-8 day of the bar's date; -1 when none.
    int IndexOfDate(const TBar& bar) const;
    // Index of the pivot nearest in date (the first of equals); 0 when the
    // list is empty or every pivot is 10000 days or more away.
    int NearestIndex(const TBar& bar) const;
    // No two neighbours share a type (a list of fewer than two alternates).
    bool Alternates() const;

    // The rows of pivots from..Count() (1-based), stored under swingsNo.
    std::vector<TPivotsRec> Rows(int from, int32_t swingsNo) const;

private:
    std::vector<TPivot> pivots_;
};

// True when the date lies from the chart's bar 1 to its last real bar.
bool InChartRange(const TChart& chart, double date);

// The rows of one swing set in table order, each checked: a row with a
// missing or unreadable field or a bad type letter is logged and left out.
std::vector<TPivotsRec> ReadCheckedPivotRows(const TTableDb& db, int32_t swingsNo);

// A single-precision row value as the table keeps it.
TPivotsRec PivotRow(const TPivot& pivot, int32_t swingsNo);
