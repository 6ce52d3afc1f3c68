// report_engine.cpp — target rows of every set, and the histogram of a build.
#include "tools/report_engine.h"

#include "core/text_utils.h"

#include <algorithm>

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

bool CellEmpty(const TStringTable& cells, int row, int col) { return TrimView(cells.Cell(col, row)).empty(); }

double CellFloat(const TStringTable& cells, int row, int col) { return StrToFloatAnySep(cells.Cell(col, row)); }

int CellInt(const TStringTable& cells, int row, int col) { return cells.CellInt(col, row); }

// Pivots of the nine TCR columns: origin, from, to.
struct TPivotTriple {
    int origin, from, to;
};
constexpr TPivotTriple kTcrPivots[9] = {{1, 2, 1}, {1, 4, 1}, {1, 6, 1}, {1, 3, 2}, {1, 5, 4},
                                        {2, 3, 1}, {2, 4, 2}, {2, 6, 2}, {4, 6, 4}};

}  // namespace

TProjectionRange ComputeProjectionRange(const TReportChart& chart, int marker_bar, int start, int length) {
    TProjectionRange r;
    const int total = std::max(chart.TotalBars(), 1);
    r.StartBar = std::clamp(marker_bar + start, 1, total);
    r.EndBar = std::min(r.StartBar + std::max(length, 0), total);
    r.Begin = chart.BarDate(r.StartBar);
    r.End = chart.BarDate(r.EndBar);
    return r;
}

int TReportEngine::SetFilesToRead(const TReportChart& chart, const TReportRequest& request) {
    switch (request.Type) {
    case kReportDTP: return chart.IsDaily() ? 3 : 2;
    case kReportFTB: return chart.IsDaily() ? 3 : 2;
    case kReportCTP: return (chart.IsDaily() ? 3 : 2) + static_cast<int>(request.Custom.size());
    default: return 0;
    }
}

void TReportEngine::AddTcrRows(TReportRowBuilder& b, const TReportRequest& r, const TStringTable& cells) {
    for (int c = 3; c <= 11; ++c) {
        if (!r.TcrFlags[c - 3]) continue;
        const std::string& kind = cells.Cell(c, 0);
        const TPivotTriple& p = kTcrPivots[c - 3];
        for (int row = 1; row < cells.RowCount(); ++row) {
            if (CellEmpty(cells, row, 1)) continue;
            const double ratio = CellFloat(cells, row, 1);
            if (ratio == 0) continue;
            const int weight = CellInt(cells, row, c);
            if (weight == 0) continue;
            const int dist = CellInt(cells, row, 2);
            if (dist == 0) continue;
            b.AddRatioRowFromPivots(kind, weight, dist, p.origin, p.from, p.to, ratio);
        }
    }
}

void TReportEngine::AddBlrRows(TReportRowBuilder& b, const TStringTable& cells) {
    const std::string& kind3 = cells.Cell(3, 0);
    const std::string& kind4 = cells.Cell(4, 0);
    const std::string& kind5 = cells.Cell(5, 0);
    for (int row = 1; row < cells.RowCount(); ++row) {
        if (CellEmpty(cells, row, 1)) continue;
        const double ratio = CellFloat(cells, row, 1);
        if (ratio == 0) continue;
        const int dist = CellInt(cells, row, 2);
        if (dist == 0) continue;
        if (const int w = CellInt(cells, row, 5); w != 0) b.AddRatioRowFromPivots(kind5, w, dist, 1, 3, 2, ratio);
        if (const int w = CellInt(cells, row, 4); w != 0) b.AddRatioRowFromPivots(kind4, w, dist, 1, 5, 4, ratio);
        if (const int w = CellInt(cells, row, 3); w != 0) {
            // Every pair of the last twelve pivots: 66 projections per ratio.
            for (int i = 1; i <= 11; ++i)
                for (int j = i + 1; j <= 12; ++j) b.AddRatioRowFromPivots(kind3, w, dist, i, j, i, ratio);
        }
    }
}

void TReportEngine::AddCountRows(TReportRowBuilder& b, const TStringTable& cells, const char* kind, int first_col,
                                 int last_col, const bool* flags) {
    for (int c = first_col; c <= last_col; ++c) {
        if (!flags[c - 3]) continue;
        const int pivot = last_col - c + 1;
        for (int row = 1; row < cells.RowCount(); ++row) {
            if (CellEmpty(cells, row, 1)) continue;
            const int count = CellInt(cells, row, 1);
            if (count == 0) continue;
            const int weight = CellInt(cells, row, c);
            if (weight == 0) continue;
            const int dist = CellInt(cells, row, 2);
            if (dist == 0) continue;
            b.AddCountRowFromPivot(count, kind, weight, dist, pivot);
        }
    }
}

void TReportEngine::AddCustomRows(TReportRowBuilder& b, const TCustomTimeValue& v, const TStringTable& cells,
                                  bool ct2_internal) {
    const char* kind = v.KindCode == 6 ? "CT2" : v.KindCode == 7 ? "CT3" : v.KindCode == 8 ? "CTC" : "CTT";
    int last = cells.RowCount() - 1;
    if (v.KindCode == 6 && ct2_internal) last = std::min(last, 12);
    for (int row = 1; row <= last; ++row) {
        if (CellEmpty(cells, row, 1)) continue;
        const double value = CellFloat(cells, row, 1);
        if (value == 0) continue;
        const int weight = CellInt(cells, row, 3);
        if (weight == 0) continue;
        const int dist = CellInt(cells, row, 2);
        if (dist == 0) continue;
        if (v.KindCode == 6 || v.KindCode == 7)
            b.AddRatioRowFromBars(kind, weight, dist, v.OriginBar, v.FirstBar, v.SecondBar, value);
        else
            b.AddCountRowFromBar(kind, RoundEven(value), weight, dist, v.OriginBar);
    }
}

bool TReportEngine::Build(const TReportChart& chart, TReportRequest& r, IReportSets& sets,
                          const std::function<void()>& on_set_read) {
    rows_.clear();
    histogram_.Rows().clear();
    range_ = ComputeProjectionRange(chart, r.MarkerBar, r.Start, r.Length);
    if (r.Type == kReportDTP || r.Type == kReportFTB) {
        r.TcrFlags.fill(true);
        r.TdFlags.fill(true);
        r.CdFlags.fill(true);
    }
    auto load = [&](TSetKind kind) -> const TStringTable& {
        const TStringTable& cells = sets.Load(sets.LastSetFile(kind));
        if (on_set_read) on_set_read();
        return cells;
    };
    TReportRowBuilder b(chart, r.MarkerBar, range_.Begin, range_.End, rows_);
    try {
        const bool daily = chart.IsDaily();
        if (r.Type == kReportDTP || r.Type == kReportCTP) {
            AddTcrRows(b, r, load(TSetKind::kTCR));
            AddCountRows(b, load(TSetKind::kTD), "TD", 3, 9, r.TdFlags.data());
            if (daily) AddCountRows(b, load(TSetKind::kCD), "CD", 3, 9, r.CdFlags.data());
            if (r.Type == kReportCTP) {
                const bool internal = sets.Ct2UseInternal();
                for (const TCustomTimeValue& v : r.Custom) {
                    const TStringTable& cells = sets.Load(v.SetFile);
                    if (on_set_read) on_set_read();
                    AddCustomRows(b, v, cells, internal);
                }
            }
        } else if (r.Type == kReportFTB) {
            AddBlrRows(b, load(TSetKind::kBLR));
            if (daily) AddCountRows(b, load(TSetKind::kBLC), "CD", 3, 14, r.CdFlags.data());
            AddCountRows(b, load(TSetKind::kBLT), "TD", 3, 14, r.TdFlags.data());
        }
    } catch (...) {
        rows_.clear();
        throw;
    }
    if (rows_.empty()) return false;
    SortRowsByDate(rows_, r.Ascending);
    histogram_.Build(rows_, chart, r.Ascending);
    histogram_.RemoveScoresNotAbove(r.Threshold);
    return true;
}
