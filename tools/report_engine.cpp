// report_engine.cpp — target rows of every set, and the histogram of a build.
#include "tools/report_engine.h"

#include "core/text_utils.h"

#include <algorithm>
#include <charconv>

std::string ReportTypeName(int type) {
    switch (type) {
    case kReportDTP: return "Dynamic time projection";
    case kReportFTB: return "Fib time blitz";
    case kReportCTP: return "Custom time projection";
    case kReportCPP: return "Custom price projection";
    default: return {};
    }
}

const std::string& SetCell(const TSetCells& cells, size_t row, size_t col) {
    static const std::string kEmpty;
    if (row >= cells.size() || col >= cells[row].size()) return kEmpty;
    return cells[row][col];
}

namespace {

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool CellEmpty(const TSetCells& cells, size_t row, size_t col) { return TrimView(SetCell(cells, row, col)).empty(); }

double CellFloat(const TSetCells& cells, size_t row, size_t col) {
    return StrToFloatAnySep(SetCell(cells, row, col));
}

// Pivots of the nine TCR columns: origin, from, to.
struct TPivotTriple {
    int origin, from, to;
};
constexpr TPivotTriple kTcrPivots[9] = {{1, 2, 1}, {1, 4, 1}, {1, 6, 1}, {1, 3, 2}, {1, 5, 4},
                                        {2, 3, 1}, {2, 4, 2}, {2, 6, 2}, {4, 6, 4}};

}  // namespace

int SetCellInt(const TSetCells& cells, size_t row, size_t col) {
    std::string_view s = TrimView(SetCell(cells, row, col));
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw EReportError("Cell does not contain integer value");
    return value;
}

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

void TReportEngine::AddTcrRows(TReportRowBuilder& b, const TReportRequest& r, const TSetCells& cells) {
    for (size_t c = 3; c <= 11; ++c) {
        if (!r.TcrFlags[c - 3]) continue;
        const std::string& kind = SetCell(cells, 0, c);
        const TPivotTriple& p = kTcrPivots[c - 3];
        for (size_t row = 1; row < cells.size(); ++row) {
            if (CellEmpty(cells, row, 1)) continue;
            const double ratio = CellFloat(cells, row, 1);
            if (ratio == 0) continue;
            const int weight = SetCellInt(cells, row, c);
            if (weight == 0) continue;
            const int dist = SetCellInt(cells, row, 2);
            if (dist == 0) continue;
            b.AddRatioRowFromPivots(kind, weight, dist, p.origin, p.from, p.to, ratio);
        }
    }
}

void TReportEngine::AddBlrRows(TReportRowBuilder& b, const TSetCells& cells) {
    const std::string& kind3 = SetCell(cells, 0, 3);
    const std::string& kind4 = SetCell(cells, 0, 4);
    const std::string& kind5 = SetCell(cells, 0, 5);
    for (size_t row = 1; row < cells.size(); ++row) {
        if (CellEmpty(cells, row, 1)) continue;
        const double ratio = CellFloat(cells, row, 1);
        if (ratio == 0) continue;
        const int dist = SetCellInt(cells, row, 2);
        if (dist == 0) continue;
        if (const int w = SetCellInt(cells, row, 5); w != 0) b.AddRatioRowFromPivots(kind5, w, dist, 1, 3, 2, ratio);
        if (const int w = SetCellInt(cells, row, 4); w != 0) b.AddRatioRowFromPivots(kind4, w, dist, 1, 5, 4, ratio);
        if (const int w = SetCellInt(cells, row, 3); w != 0) {
            // Every pair of the last twelve pivots: 66 projections per ratio.
            for (int i = 1; i <= 11; ++i)
                for (int j = i + 1; j <= 12; ++j) b.AddRatioRowFromPivots(kind3, w, dist, i, j, i, ratio);
        }
    }
}

void TReportEngine::AddCountRows(TReportRowBuilder& b, const TSetCells& cells, const char* kind, int first_col,
                                 int last_col, const bool* flags) {
    for (int c = first_col; c <= last_col; ++c) {
        if (!flags[c - 3]) continue;
        const int pivot = last_col - c + 1;
        for (size_t row = 1; row < cells.size(); ++row) {
            if (CellEmpty(cells, row, 1)) continue;
            const int count = SetCellInt(cells, row, 1);
            if (count == 0) continue;
            const int weight = SetCellInt(cells, row, static_cast<size_t>(c));
            if (weight == 0) continue;
            const int dist = SetCellInt(cells, row, 2);
            if (dist == 0) continue;
            b.AddCountRowFromPivot(count, kind, weight, dist, pivot);
        }
    }
}

void TReportEngine::AddCustomRows(TReportRowBuilder& b, const TCustomTimeValue& v, const TSetCells& cells,
                                  bool ct2_internal) {
    const char* kind = v.KindCode == 6 ? "CT2" : v.KindCode == 7 ? "CT3" : v.KindCode == 8 ? "CTC" : "CTT";
    size_t last = cells.empty() ? 0 : cells.size() - 1;
    if (v.KindCode == 6 && ct2_internal) last = std::min<size_t>(last, 12);
    for (size_t row = 1; row <= last; ++row) {
        if (CellEmpty(cells, row, 1)) continue;
        const double value = CellFloat(cells, row, 1);
        if (value == 0) continue;
        const int weight = SetCellInt(cells, row, 3);
        if (weight == 0) continue;
        const int dist = SetCellInt(cells, row, 2);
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
    auto load = [&](TReportSetKind kind) -> const TSetCells& {
        const TSetCells& cells = sets.Load(sets.LastSetFile(kind));
        if (on_set_read) on_set_read();
        return cells;
    };
    TReportRowBuilder b(chart, r.MarkerBar, range_.Begin, range_.End, rows_);
    try {
        const bool daily = chart.IsDaily();
        if (r.Type == kReportDTP || r.Type == kReportCTP) {
            AddTcrRows(b, r, load(TReportSetKind::TCR));
            AddCountRows(b, load(TReportSetKind::TD), "TD", 3, 9, r.TdFlags.data());
            if (daily) AddCountRows(b, load(TReportSetKind::CD), "CD", 3, 9, r.CdFlags.data());
            if (r.Type == kReportCTP) {
                const bool internal = sets.Ct2UseInternal();
                for (const TCustomTimeValue& v : r.Custom) {
                    const TSetCells& cells = sets.Load(v.SetFile);
                    if (on_set_read) on_set_read();
                    AddCustomRows(b, v, cells, internal);
                }
            }
        } else if (r.Type == kReportFTB) {
            AddBlrRows(b, load(TReportSetKind::BLR));
            if (daily) AddCountRows(b, load(TReportSetKind::BLC), "CD", 3, 14, r.CdFlags.data());
            AddCountRows(b, load(TReportSetKind::BLT), "TD", 3, 14, r.TdFlags.data());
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
