// The time projection reports on a chart of 10,000 daily bars (calendar
// days) with 400 primary swings: a dynamic time projection (full TCR, TD and
// CD sets) and a Fib time blitz (18 blitz ratios, full CD and TD sets) rebuilt
// with the marker on each pivot in turn, beside a plain loop that computes
// the same target dates and histogram sums over arrays. Counters: the time of
// one rebuild in microseconds and the ratio to the plain loop; the aims are
// within 3x of the plain loop and under one frame (16 ms) a rebuild.
#include "tools/report_engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Equals 400 pivots times kSwingBars, so the last pivot falls on the last bar. Changing one
// constant alone moves the pivot count.
constexpr int kBars = 10000;
constexpr int kSwingBars = 25;  // a pivot every 25 bars: 400 pivots
// Passed to the engine as the request's length and used by Run for its own window, so both sides
// look equally far past the marker.
constexpr int kLength = 66;

struct TScene : IReportSets {
    TScene() {
        std::vector<double> dates;
        double d = 40000;  // a Monday
        // Five bars a day apart, then a three-day step over the weekend: 40000 to 40004, then
        // 40007. Five bars therefore span seven calendar days.
        for (int b = 0; b < kBars; ++b) {
            dates.push_back(d);
            d += (b % 5 == 4) ? 3 : 1;
        }
        std::vector<TReportPivot> pivots;
        // Bars are numbered from 1 while dates is indexed from 0, hence b - 1. The dates must be
        // read here, before the vector is moved into the chart.
        for (int b = kSwingBars, i = 0; b <= kBars; b += kSwingBars, ++i)
            pivots.push_back({dates[static_cast<size_t>(b - 1)], b, i % 2 ? 'L' : 'H'});
        chart = TReportChart('D', true, std::move(dates), std::move(pivots));
        const double kRatios[18] = {0.236, 0.382, 0.5,  0.618, 0.707, 0.786, 0.886, 1.0,   1.272,
                                    1.414, 1.618, 2.0,  2.236, 2.618, 3.0,   3.618, 4.236, 5.0};
        // Row 0 holds the titles. There may be fewer titles than columns: the count sets name
        // three and leave the weight columns untitled.
        auto table = [](std::vector<std::string> titles, int cols) {
            TStringTable t(1, cols, 1);
            for (size_t c = 0; c < titles.size(); ++c) t.SetCell(static_cast<int>(c), 0, titles[c]);
            return t;
        };
        // Columns are blank, ratio, distance (1 to 4), then weights (1 to 3). Parse depends on
        // this order. to_string keeps six decimals, enough for these three-decimal ratios.
        auto ratioSet = [&](int weight_cols, std::vector<std::string> titles) {
            TStringTable t = table(std::move(titles), 3 + weight_cols);
            for (int r = 0; r < 18; ++r) {
                std::vector<std::string> row{"", std::to_string(kRatios[r]), std::to_string(r % 4 + 1)};
                for (int c = 0; c < weight_cols; ++c) row.push_back(std::to_string((r + c) % 3 + 1));
                t.AddRow(std::move(row));
            }
            return t;
        };
        // Counts run 5, 8, 11 up to 92. Counted in bars from the marker, those above 65 fall
        // outside the 66-bar window, so the range test has rows to refuse.
        auto countSet = [&](int weight_cols) {
            TStringTable t = table({"", "Count", "Dist"}, 3 + weight_cols);
            for (int r = 0; r < 30; ++r) {
                std::vector<std::string> row{"", std::to_string(5 + 3 * r), std::to_string(r % 4 + 1)};
                for (int c = 0; c < weight_cols; ++c) row.push_back(std::to_string((r + c) % 3 + 1));
                t.AddRow(std::move(row));
            }
            return t;
        };
        // The nine weight columns match Run's kP triples by position, so reordering one means
        // reordering the other.
        sets[0] = ratioSet(9, {"", "R", "D", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"});
        sets[1] = countSet(7);
        sets[2] = countSet(7);
        // ATP2 stands before ATP1 here, the reverse of set 0, which is why Run takes weights[2]
        // for pivots 1, 3, 2 and weights[1] for 1, 5, 4.
        sets[3] = ratioSet(3, {"", "R", "D", "TR.1", "ATP2", "ATP1"});
        sets[4] = countSet(12);
        sets[5] = countSet(12);
    }
    // The set's number serves as its path and Load turns it back into an index, so no file is read
    // while timing.
    std::string LastSetFile(TSetKind kind) override { return std::to_string(static_cast<int>(kind)); }
    const TStringTable& Load(const std::string& path) override { return sets[std::stoi(path)]; }
    bool Ct2UseInternal() override { return false; }

    TReportChart chart;
    TStringTable sets[6];
};

// Built once on first use and kept for the whole run, so TPlain can safely hold a reference to its
// chart.
TScene& Scene() {
    static TScene scene;
    return scene;
}

// Pre-parsed set rows for the plain loop.
struct TRow {
    double value;
    int dist;
    std::vector<int> weights;
};
// Skips the title row and converts the text once, outside the timed loop, so the plain loop works
// on numbers alone.
std::vector<TRow> Parse(const TStringTable& cells) {
    std::vector<TRow> rows;
    for (int r = 1; r < cells.RowCount(); ++r) {
        TRow row{std::stod(cells.Cell(1, r)), std::stoi(cells.Cell(2, r)), {}};
        for (int c = 3; c < cells.ColCount(); ++c) row.weights.push_back(std::stoi(cells.Cell(c, r)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The same targets and histogram sums with arrays and a hash map.
struct TPlain {
    explicit TPlain(const TScene& s) : chart(s.chart) {
        for (int k = 0; k < 6; ++k) sets[k] = Parse(s.sets[k]);
        for (const auto& p : chart.Pivots()) pivot_bars.push_back(p.Bar);
    }
    const TReportChart& chart;
    std::vector<TRow> sets[6];
    std::vector<int> pivot_bars;
    std::unordered_map<int64_t, int> sums;

    // Pivot 1 is the marker and higher numbers are older: with first = 12, pivot 12 is index 1.
    // Returns 0 when there is no such pivot, which cannot be mistaken for a bar since bars start
    // at 1.
    int Pivot(int first, int n) const {  // first = index of pivot 1
        const int i = first - (n - 1);
        return i >= 0 && i < static_cast<int>(pivot_bars.size()) ? pivot_bars[static_cast<size_t>(i)] : 0;
    }
    // Adds the score to its day and a smaller rounded share to each of three days either side.
    // Only the centre date was tested against the window, so a share may land just outside it.
    void Hit(double date, int score, int dist) {
        sums[static_cast<int64_t>(date)] += score;
        for (int i = 1; i <= 3; ++i) {
            const int a = RoundEven(score * SpreadFactor(dist, i));
            // Leaving early also keeps the map from gaining an entry for a day with no score,
            // which would raise Run's result.
            if (a <= 0) continue;
            sums[static_cast<int64_t>(date) - i] += a;
            sums[static_cast<int64_t>(date) + i] += a;
        }
    }
    // The target is pivot o plus r times the span from pivot f to pivot t. With pivots 2 and 1 at
    // 35 days apart and r = 1.618, it falls 56.63 days after pivot 1 and rounds to 57.
    void Ratio(int first, double begin, double end, int o, int f, int t, double r, int w, int dist) {
        const int ob = Pivot(first, o), fb = Pivot(first, f), tb = Pivot(first, t);
        if (!ob || !fb || !tb) return;
        const double x = chart.XValue(ob) + r * (chart.XValue(tb) - chart.XValue(fb));
        const double date = RoundEven(x);
        if (date >= begin && date <= end) Hit(date, w * 10, dist);
    }
    void Counts(int first, double begin, double end, const std::vector<TRow>& set, int cols, bool cd) {
        for (int c = 0; c < cols; ++c)
            for (const TRow& r : set) {
                // The first weight column belongs to the oldest pivot: of seven columns, column 0
                // is pivot 7 and column 6 is pivot 1.
                const int b = Pivot(first, cols - c);
                if (!b) continue;
                const int n = static_cast<int>(r.value);
                // Calendar counts add days to the date, the others step along bars. min keeps the
                // lookup on the chart; the next test then drops counts that ran past the last bar.
                const double date = cd ? RoundEven(chart.XValue(b) + n) : chart.BarDate(std::min(b + n, kBars));
                if ((cd || b + n <= kBars) && date >= begin && date <= end) Hit(date, r.weights[static_cast<size_t>(c)] * 10, r.dist);
            }
    }
    size_t Run(int type, int marker_index) {
        sums.clear();
        const int first = marker_index;
        const int marker = pivot_bars[static_cast<size_t>(marker_index)];
        // Near the end of the chart the window is cut at the last bar; for a marker on that bar it
        // is a single day.
        const double begin = chart.BarDate(marker), end = chart.BarDate(std::min(marker + kLength, kBars));
        if (type == kReportDTP) {
            static const int kP[9][3] = {{1, 2, 1}, {1, 4, 1}, {1, 6, 1}, {1, 3, 2}, {1, 5, 4},
                                         {2, 3, 1}, {2, 4, 2}, {2, 6, 2}, {4, 6, 4}};
            for (int c = 0; c < 9; ++c)
                for (const TRow& r : sets[0])
                    Ratio(first, begin, end, kP[c][0], kP[c][1], kP[c][2], r.value, r.weights[static_cast<size_t>(c)],
                          r.dist);
            Counts(first, begin, end, sets[2], 7, false);
            Counts(first, begin, end, sets[1], 7, true);
        } else {
            for (const TRow& r : sets[3]) {
                Ratio(first, begin, end, 1, 3, 2, r.value, r.weights[2], r.dist);
                Ratio(first, begin, end, 1, 5, 4, r.value, r.weights[1], r.dist);
                // All 66 pairs of the twelve pivots, each projected from its newer pivot i: 1,188
                // targets over 18 ratios.
                for (int i = 1; i <= 11; ++i)
                    for (int j = i + 1; j <= 12; ++j) Ratio(first, begin, end, i, j, i, r.value, r.weights[0], r.dist);
            }
            Counts(first, begin, end, sets[4], 12, true);
            Counts(first, begin, end, sets[5], 12, false);
        }
        return sums.size();
    }
};

// Both timed here so the ratio is of the same machine moment.
void BM_Report(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    TPlain plain(Scene());
    TScene& s = Scene();
    TReportEngine engine;
    TReportRequest req;
    req.Type = type;
    req.Length = kLength;
    const int pivots = static_cast<int>(s.chart.Pivots().size());
    double report_s = 0, plain_s = 0;
    // The largest pivot number used is 12, which needs an index of at least 11. Starting and
    // wrapping at 12 gives every rebuild its full set of pivots.
    int k = 12;
    for (auto _ : state) {
        req.MarkerBar = s.chart.Pivots()[static_cast<size_t>(k)].Bar;
        // Three clock readings split each pass: t1 ends the report and starts the plain loop. The
        // library's own time covers both, so the counters are the figures to read.
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.Build(s.chart, req, s));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain.Run(type, k));
        auto t2 = std::chrono::steady_clock::now();
        report_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
        k = k + 1 < pivots ? k + 1 : 12;
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["rebuild_us"] = 1e6 * report_s / n;
    state.counters["plain_us"] = 1e6 * plain_s / n;
    state.counters["ratio"] = plain_s > 0 ? report_s / plain_s : 0;
    state.counters["rows"] = static_cast<double>(engine.Rows().size());
}

}  // namespace

BENCHMARK(BM_Report)->Arg(kReportDTP)->Arg(kReportFTB)->Unit(benchmark::kMicrosecond);
