// report_engine.cpp — target rows of every set, and the histogram of a build.
#include "tools/report_engine.h"

#include "core/text_utils.h"

#include <algorithm>

// Builds a projection report: target rows from the set tables, then a histogram over those rows.
// Build fixes the date range, loads the tables the report type needs one after another, and passes
// each through a cell cache to a helper that hands its usable rows to the row builder. The builder
// fills the engine's own row list, which is sorted and then fed to the histogram. In a set table
// row 0 holds the titles, column 1 the ratio or count, column 2 the distribution, and the weights
// start at column 3.
std::string ReportTypeName(int type) {
    switch (type) {
    case kReportDTP: return "Dynamic time projection";
    case kReportFTB: return "Fib time blitz";
    case kReportCTP: return "Custom time projection";
    case kReportCPP: return "Custom price projection";
    default: return {};
    }
}

namespace {

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The cells of one set as one build reads them: each cell is read at most
// once, when a row first uses it, so a bad cell in a column nobody uses never
// stops the build, and the rows and columns the build walks again (a ratio
// under nine kinds) cost no second reading.
class TSetCells {
public:
    // Keeps a reference, so the table must outlive this object. The other two vectors take their
    // size from state_, which works because state_ is declared before them.
    explicit TSetCells(const TStringTable& table)
        : table_(table), cols_(std::max(table.ColCount(), 1)),
          state_(static_cast<size_t>(table.RowCount() * cols_), 0),
          ints_(state_.size(), 0), floats_(state_.size(), 0) {}
    int Rows() const { return table_.RowCount(); }
    const std::string& Title(int col) const { return table_.Cell(col, 0); }
    bool Empty(int row, int col) {
        if (col >= cols_) return true;
        uint8_t& s = state_[Index(row, col)];
        // kEmptyKnown records that the cell was looked at and kEmpty what was found, so a filled
        // cell (1) differs from one not yet examined (0).
        if (!(s & kEmptyKnown)) s |= kEmptyKnown | (TrimView(table_.Cell(col, row)).empty() ? kEmpty : 0);
        return s & kEmpty;
    }
    double Float(int row, int col) {
        if (col >= cols_) return StrToFloatAnySep("");
        const size_t i = Index(row, col);
        if (!(state_[i] & kFloat)) {
            floats_[i] = StrToFloatAnySep(table_.Cell(col, row));
            // Set after the conversion, so a conversion that throws leaves the cell marked unread
            // instead of cached as 0.
            state_[i] |= kFloat;
        }
        return floats_[i];
    }
    int Int(int row, int col) {
        if (col >= cols_) return table_.CellInt(col, row);  // raises for the missing cell
        const size_t i = Index(row, col);
        if (!(state_[i] & kInt)) {
            ints_[i] = table_.CellInt(col, row);
            state_[i] |= kInt;
        }
        return ints_[i];
    }

private:
    enum : uint8_t { kEmptyKnown = 1, kEmpty = 2, kFloat = 4, kInt = 8 };
    // Cells lie row by row: with 12 columns, row 2, column 3 is 2 * 12 + 3 = 27. Callers test the
    // column first, since column 12 would land in the next row.
    size_t Index(int row, int col) const { return static_cast<size_t>(row * cols_ + col); }
    const TStringTable& table_;
    int cols_;
    std::vector<uint8_t> state_;
    std::vector<int> ints_;
    std::vector<double> floats_;
};

// Pivots of the nine TCR columns: origin, from, to.
struct TPivotTriple {
    int origin, from, to;
};
// Indexed by column - 3, like the flags: column 7 uses entry 4, {1, 5, 4}.
constexpr TPivotTriple kTcrPivots[9] = {{1, 2, 1}, {1, 4, 1}, {1, 6, 1}, {1, 3, 2}, {1, 5, 4},
                                        {2, 3, 1}, {2, 4, 2}, {2, 6, 2}, {4, 6, 4}};

}  // namespace

// With 500 bars, marker 495, start 1 and length 20 give bars 496 to min(516, 500) = 500. A
// negative length counts as 0 and leaves a range of one bar.
TProjectionRange ComputeProjectionRange(const TReportChart& chart, int marker_bar, int start, int length) {
    TProjectionRange r;
    const int total = std::max(chart.TotalBars(), 1);
    r.StartBar = std::clamp(marker_bar + start, 1, total);
    r.EndBar = std::min(r.StartBar + std::max(length, 0), total);
    r.Begin = chart.BarDate(r.StartBar);
    r.End = chart.BarDate(r.EndBar);
    return r;
}

// Must agree with how often Build calls on_set_read: once per loaded table, with the third
// standard table read only for daily charts and one more for each custom entry.
int TReportEngine::SetFilesToRead(const TReportChart& chart, const TReportRequest& request) {
    switch (request.Type) {
    case kReportDTP: return chart.IsDaily() ? 3 : 2;
    case kReportFTB: return chart.IsDaily() ? 3 : 2;
    case kReportCTP: return (chart.IsDaily() ? 3 : 2) + static_cast<int>(request.Custom.size());
    default: return 0;
    }
}

namespace {

// A set row as a report uses it: column 1 not empty and its value (a number,
// or an integer for counts) not 0, then the weight of column `col` and the
// distribution not 0. Cells are read in that order, so a bad cell of an
// unused row or column never ends the build.
struct TUsedRow {
    double value = 0;
    int weight = 0;
    int dist = 0;
};
// The fields of `used` are filled step by step, so they belong together only when the result is
// true; after false some may be left from an earlier row.
bool UseRow(TSetCells& cells, int row, int col, bool integer_value, TUsedRow& used) {
    if (cells.Empty(row, 1)) return false;
    used.value = integer_value ? cells.Int(row, 1) : cells.Float(row, 1);
    if (used.value == 0) return false;
    used.weight = cells.Int(row, col);
    if (used.weight == 0) return false;
    used.dist = cells.Int(row, 2);
    return used.dist != 0;
}

void AddTcrRows(TReportRowBuilder& b, const TReportRequest& r, TSetCells& cells) {
    for (int c = 3; c <= 11; ++c) {
        if (!r.TcrFlags[c - 3]) continue;
        const std::string& kind = cells.Title(c);
        const TPivotTriple& p = kTcrPivots[c - 3];
        TUsedRow u;
        for (int row = 1; row < cells.Rows(); ++row)
            if (UseRow(cells, row, c, false, u))
                b.AddRatioRowFromPivots(kind, u.weight, u.dist, p.origin, p.from, p.to, u.value);
    }
}

// One ratio can feed all three kinds, so the distribution is tested once, ahead of the weights,
// unlike in UseRow.
void AddBlrRows(TReportRowBuilder& b, TSetCells& cells) {
    const std::string& kind3 = cells.Title(3);
    const std::string& kind4 = cells.Title(4);
    const std::string& kind5 = cells.Title(5);
    for (int row = 1; row < cells.Rows(); ++row) {
        if (cells.Empty(row, 1)) continue;
        const double ratio = cells.Float(row, 1);
        if (ratio == 0) continue;
        const int dist = cells.Int(row, 2);
        if (dist == 0) continue;
        if (const int w = cells.Int(row, 5); w != 0) b.AddRatioRowFromPivots(kind5, w, dist, 1, 3, 2, ratio);
        if (const int w = cells.Int(row, 4); w != 0) b.AddRatioRowFromPivots(kind4, w, dist, 1, 5, 4, ratio);
        if (const int w = cells.Int(row, 3); w != 0) {
            // Every pair of the last twelve pivots: 66 projections per ratio.
            for (int i = 1; i <= 11; ++i)
                for (int j = i + 1; j <= 12; ++j) b.AddRatioRowFromPivots(kind3, w, dist, i, j, i, ratio);
        }
    }
}

void AddCountRows(TReportRowBuilder& b, TSetCells& cells, const char* kind, int first_col, int last_col,
                  const bool* flags) {
    for (int c = first_col; c <= last_col; ++c) {
        if (!flags[c - 3]) continue;
        // Pivots run against the columns: for columns 3 to 9, column 3 counts from pivot 7 and
        // column 9 from pivot 1; for 3 to 14, column 3 counts from pivot 12. `flags` needs
        // last_col - 2 entries.
        const int pivot = last_col - c + 1;
        TUsedRow u;
        for (int row = 1; row < cells.Rows(); ++row)
            if (UseRow(cells, row, c, true, u))
                b.AddCountRowFromPivot(static_cast<int>(u.value), kind, u.weight, u.dist, pivot);
    }
}

void AddCustomRows(TReportRowBuilder& b, const TCustomTimeValue& v, TSetCells& cells, bool ct2_internal) {
    const char* kind = v.KindCode == 6 ? "CT2" : v.KindCode == 7 ? "CT3" : v.KindCode == 8 ? "CTC" : "CTT";
    int last = cells.Rows() - 1;
    // Row 0 is the title row, so this keeps the first 12 data rows; a shorter table keeps its own
    // end.
    if (v.KindCode == 6 && ct2_internal) last = std::min(last, 12);
    TUsedRow u;
    for (int row = 1; row <= last; ++row) {
        if (!UseRow(cells, row, 3, false, u)) continue;
        // Codes 6 and 7 project a ratio from three bars; the others round the value to a whole
        // count from the origin bar alone.
        if (v.KindCode == 6 || v.KindCode == 7)
            b.AddRatioRowFromBars(kind, u.weight, u.dist, v.OriginBar, v.FirstBar, v.SecondBar, u.value);
        else
            b.AddCountRowFromBar(kind, RoundEven(u.value), u.weight, u.dist, v.OriginBar);
    }
}

}  // namespace

bool TReportEngine::Build(const TReportChart& chart, TReportRequest& r, IReportSets& sets,
                          const std::function<void()>& on_set_read) {
    rows_.clear();
    histogram_.Rows().clear();
    range_ = ComputeProjectionRange(chart, r.MarkerBar, r.Start, r.Length);
    if (r.Type == kReportDTP || r.Type == kReportFTB) {
        // These two report types use every column. The flags are set in the caller's request and
        // stay set after the build.
        r.TcrFlags.fill(true);
        r.TdFlags.fill(true);
        r.CdFlags.fill(true);
    }
    auto load = [&](TSetKind kind) {
        const TStringTable& table = sets.Load(sets.LastSetFile(kind));
        // Called once the table is loaded but before its rows are added, so it marks files read,
        // not work finished.
        if (on_set_read) on_set_read();
        return TSetCells(table);
    };
    TReportRowBuilder b(chart, r.MarkerBar, range_.Begin, range_.End, rows_);
    try {
        const bool daily = chart.IsDaily();
        if (r.Type == kReportDTP || r.Type == kReportCTP) {
            {
                TSetCells tcr = load(TSetKind::kTCR);
                AddTcrRows(b, r, tcr);
            }
            {
                TSetCells td = load(TSetKind::kTD);
                AddCountRows(b, td, "TD", 3, 9, r.TdFlags.data());
            }
            if (daily) {
                TSetCells cd = load(TSetKind::kCD);
                AddCountRows(b, cd, "CD", 3, 9, r.CdFlags.data());
            }
            if (r.Type == kReportCTP) {
                const bool internal = sets.Ct2UseInternal();
                for (const TCustomTimeValue& v : r.Custom) {
                    TSetCells cells(sets.Load(v.SetFile));
                    if (on_set_read) on_set_read();
                    AddCustomRows(b, v, cells, internal);
                }
            }
        } else if (r.Type == kReportFTB) {
            {
                TSetCells blr = load(TSetKind::kBLR);
                AddBlrRows(b, blr);
            }
            if (daily) {
                TSetCells blc = load(TSetKind::kBLC);
                AddCountRows(b, blc, "CD", 3, 14, r.CdFlags.data());
            }
            {
                TSetCells blt = load(TSetKind::kBLT);
                AddCountRows(b, blt, "TD", 3, 14, r.TdFlags.data());
            }
        }
    } catch (...) {
        // The builder writes straight into rows_, so tables handled before the error have already
        // left rows there; dropping them keeps a failed build from showing a partial report.
        rows_.clear();
        throw;
    }
    // No target row means no report: the histogram stays empty from the clearing at the start.
    if (rows_.empty()) return false;
    SortRowsByDate(rows_, r.Ascending);
    histogram_.Build(rows_, chart, r.Ascending);
    // The threshold thins out the histogram only; rows_ keeps every target, and the result is true
    // even if no score remains.
    histogram_.RemoveScoresNotAbove(r.Threshold);
    return true;
}
