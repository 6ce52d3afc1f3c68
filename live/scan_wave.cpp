// scan_wave.cpp — see scan_wave.h.
#include "live/scan_wave.h"

#include "core/chart.h"
#include "studies/day_studies.h"
#include "swings/atr_swings.h"
#include "swings/manual_swings.h"
#include "swings/swings_manager.h"
#include "swings/swings_pane.h"

#include <algorithm>
#include <memory>

namespace {

// The wave-band computation at the newest pivots (no bars back).
class TWaveBandComputationTests final : public IWaveBandTests {
public:
    // Keeps a plain reference, so the computation must outlive this adapter. ScanDegree declares
    // the computation first and the adapter second, and locals are destroyed in reverse order.
    explicit TWaveBandComputationTests(TWaveBandComputation& c) : c_(c) {}
    bool CheckPivotGeometry(const TPivotGeometryList& g) override { return c_.CheckPivotGeometry(g, 0); }
    bool IsPriceInBand(const TRangeParameters& r) override { return c_.IsPriceInBand(r, 0); }
    bool IsTimeInBand(const TRangeParameters& r) override { return c_.IsTimeInBand(r, 0); }
    bool CheckWave4() override { return c_.CheckWave4(0); }
    bool CheckWave5() override { return c_.CheckWave5(0); }
    bool CheckGartley() override { return c_.CheckGartley(0); }
    bool CheckButterfly() override { return c_.CheckButterfly(0); }

private:
    TWaveBandComputation& c_;
};

// Swings built for a scan are never painted.
class TWaveScanPane final : public TSwingsPane {
public:
    // These fixed answers satisfy the pane interface without a window. PointToPixel answers false
    // and leaves both output pixels unwritten, so a caller has to test its result before using
    // them.
    int32_t SwingUpColor() const override { return 0; }
    int32_t SwingDownColor() const override { return 0; }
    int32_t ReferenceSwingColor() const override { return 0; }
    int FirstVisibleBar() const override { return 1; }
    int LastVisibleBar() const override { return 1; }
    float PointXValue(double) const override { return -1; }
    bool PointToPixel(double, double, int&, int&) const override { return false; }
};

// The index is the day study's number: bar_patterns[i], CreateDayStudy(i, degree) and the name
// here must all mean the same study, so the order cannot change in one place alone.
constexpr const char* kWaveBarPatternNames[] = {"RD", "KRD", "OSRD", "OSKRD", "SBRD", "SD", "RCD"};
constexpr const char* kWaveDegreeLabels[] = {"ST", "IT", "LT", "MT"};
// Upper case because ScanChartSwings compares these exactly with the upper-cased names in
// manual_files; kWaveManualLabels holds the spelling the row shows, at the same index.
constexpr const char* kWaveManualNames[] = {"ED1", "ED2", "ED3"};
constexpr const char* kWaveManualLabels[] = {"Ed1", "Ed2", "Ed3"};

// Cuts the swings to bars 1 to b so that the newest pivot is the one of an earlier day: with the
// last bar 100 and 10 bars back, b is 90. With 0 bars back the swings stay whole.
void ClipToBarsBack(TChart& chart, TSwingsManager& swings, int bars_back) {
    const int b = chart.LastBarIndex() - bars_back;
    if (bars_back > 0 && b >= 2) swings.ClipToDates(chart.GetBar(1).Date, chart.GetBar(b).Date);
}

// The first checked day study present at the last bar (less bars back).
bool MatchBarPattern(const TChart& chart, const TWaveScanOptions& o, int degree, std::string& name) {
    // An empty name on a true result means that no day study was asked for; ScanDegree reads it
    // that way when it picks the row's date.
    name.clear();
    bool any = false;
    for (bool on : o.bar_patterns) any = any || on;
    if (!any) return true;
    const int b = chart.LastBarIndex() - o.bars_back;
    for (int i = 0; i < 7; ++i) {
        // A study is tried from bar 4 on. With boxes checked but b at 3 or less, each is skipped
        // and the result is false, so the chart gives no row.
        if (!o.bar_patterns[static_cast<size_t>(i)] || b <= 3) continue;
        std::unique_ptr<TDayStudy> study = CreateDayStudy(static_cast<uint8_t>(i), degree);
        if (study && study->Evaluate(chart, b)) {
            name = kWaveBarPatternNames[i];
            return true;
        }
    }
    return false;
}

void ScanDegree(TChart& chart, TSwingsManager& swings, int degree, const std::string& label, int32_t swings_no,
                const TWaveScanOptions& o, const std::array<TWaveBandRanges, kWaveCount>& ranges,
                const std::function<void(const TWaveScanRow&)>& add) {
    TWaveBandComputation computation(&swings, degree);
    TWaveBandComputationTests tests(computation);
    TWaveScanRow row;
    row.marks = MatchWavePatterns(tests, ranges, o.patterns, o.price, o.time);
    bool passed = false;
    for (bool m : row.marks) passed = passed || m;
    // The wave test comes first, so day studies are built and evaluated just for charts where at
    // least one pattern passed.
    if (!passed) return;
    if (!MatchBarPattern(chart, o, degree, row.bar_pattern)) return;
    row.label = label;
    row.chart_name = chart.GetName();
    row.chart_no = chart.ChartNumber();
    row.chart = &chart;
    row.degree = degree;
    row.swings_no = swings_no;
    row.pt = WavePTText(o.price, o.time);
    // The row is dated by what completed it: the bar of the day study if one was found, otherwise
    // the newest pivot of this degree. A pivot of Type 'N' leaves the date empty.
    if (!row.bar_pattern.empty()) {
        const int b = chart.LastBarIndex() - o.bars_back;
        if (b > 0) row.date = chart.FormatLongDate(chart.GetBar(b).Date);
    } else {
        TPivotPoint pivot;
        swings.GetPivot(degree, swings.LastPivotIndex(degree), pivot);
        if (pivot.Type != 'N') row.date = chart.FormatLongDate(pivot.Date());
    }
    // The row is a local passed by reference, so the receiver must copy what it keeps. Its chart
    // pointer is not owned and is good for as long as the chart lives.
    add(row);
}

// Puts the chart's own swings back when the scan of it ends, whatever happens.
class TOwnSwingsBack {
public:
    // Has to be constructed before any scan swings are attached, since it remembers whatever the
    // chart holds at that moment.
    explicit TOwnSwingsBack(TChart& chart) : chart_(chart), own_(chart.SwingsManager()) {}
    ~TOwnSwingsBack() { chart_.AttachSwings(own_); }
    TOwnSwingsBack(const TOwnSwingsBack&) = delete;
    TOwnSwingsBack& operator=(const TOwnSwingsBack&) = delete;

private:
    TChart& chart_;
    TSwingSource* own_;
};

}  // namespace

std::unique_ptr<TSwingsPane> MakeScanSwingsPane() { return std::make_unique<TWaveScanPane>(); }

std::array<TWaveBandRanges, kWaveCount> LoadWaveScanRanges() {
    std::array<TWaveBandRanges, kWaveCount> r;
    using TLoader = void (*)(TRangeParameterList&, TRangeParameterList&, TPivotGeometryList&);
    // In the order of TWavePattern, because the position in this table decides which pattern's
    // slot a loader fills. A new pattern needs its loader at the same position.
    static constexpr TLoader kLoaders[] = {&LoadWave2BandRanges, &LoadWave3BandRanges, &LoadWave4BandRanges,
                                           &LoadWave5BandRanges, &LoadWaveCBandRanges, &LoadGartleyBandRanges,
                                           &LoadButterflyBandRanges};
    for (size_t i = 0; i < r.size(); ++i) kLoaders[i](r[i].prices, r[i].times, r[i].geometry);
    return r;
}

bool MatchBandRanges(IWaveBandTests& tests, const TWaveBandRanges& ranges, bool price, bool time) {
    if (!tests.CheckPivotGeometry(ranges.geometry)) return false;
    // Price range i is paired with time range i, so both must hold at the same i: a price hit at 0
    // and a time hit at 1 do not match. With neither test asked for, the first range passes on
    // geometry alone; with no price ranges the answer is false, even for a time-only scan.
    for (size_t i = 0; i < ranges.prices.size(); ++i) {
        if (price && !tests.IsPriceInBand(ranges.prices[i])) continue;
        if (time && (i >= ranges.times.size() || !tests.IsTimeInBand(ranges.times[i]))) continue;
        return true;
    }
    return false;
}

std::array<bool, kWaveCount> MatchWavePatterns(IWaveBandTests& tests,
                                               const std::array<TWaveBandRanges, kWaveCount>& ranges,
                                               const std::array<bool, kWaveCount>& checked, bool price, bool time) {
    std::array<bool, kWaveCount> passed{};
    for (int p = 0; p < kWaveCount; ++p) {
        if (!checked[static_cast<size_t>(p)]) continue;
        // Waves 2, 3 and C have no count test of their own and rest on their bands alone. For the
        // other four a failed count test skips the bands through the && below.
        bool own = true;
        switch (p) {
        case kWaveW4: own = tests.CheckWave4(); break;
        case kWaveW5: own = tests.CheckWave5(); break;
        case kWaveGartley: own = tests.CheckGartley(); break;
        case kWaveButterfly: own = tests.CheckButterfly(); break;
        default: break;
        }
        passed[static_cast<size_t>(p)] = own && MatchBandRanges(tests, ranges[static_cast<size_t>(p)], price, time);
    }
    return passed;
}

std::string WavePTText(bool price, bool time) {
    std::string text = price ? "P" : "";
    if (time) text += price ? " - T" : "T";
    return text;
}

bool WaveScanEnabled(bool price, bool time, const std::array<bool, 7>& swing_boxes) {
    bool any = false;
    for (bool on : swing_boxes) any = any || on;
    return (price || time) && any;
}

const char* WaveBarPatternName(int index) { return index >= 0 && index < 7 ? kWaveBarPatternNames[index] : ""; }

void ScanChartSwings(TChart& chart, const TWaveScanOptions& options,
                     const std::array<TWaveBandRanges, kWaveCount>& ranges,
                     const std::vector<std::pair<std::string, int32_t>>& manual_files,
                     const std::function<void(const TWaveScanRow&)>& add) {
    // Declared first so that it is destroyed last: the chart gets its own swings back after the
    // scan's local swings are gone.
    TOwnSwingsBack back(chart);
    bool any_degree = false;
    for (bool on : options.degrees) any_degree = any_degree || on;
    if (any_degree) {
        TATRSwings swings(MakeScanSwingsPane(), options.state);
        swings.AttachToChart(&chart);
        ClipToBarsBack(chart, swings, options.bars_back);
        for (int d = 1; d <= 4; ++d)
            if (options.degrees[static_cast<size_t>(d - 1)])
                ScanDegree(chart, swings, d, kWaveDegreeLabels[d - 1], -1, options, ranges, add);
        // The swings are a local of this block, so they are detached before it ends; otherwise the
        // chart would keep a pointer to a destroyed object.
        chart.AttachSwings(nullptr);
    }
    for (int m = 0; m < 3; ++m) {
        if (!options.manual[static_cast<size_t>(m)]) continue;
        // Stays -1 when no file has the name, and the check below then skips the box. If a name
        // occurs twice, the first entry wins.
        int32_t swings_no = -1;
        for (const auto& [name, number] : manual_files)
            if (name == kWaveManualNames[m]) {
                swings_no = number;
                break;
            }
        if (swings_no <= 0) continue;
        TManualSwings swings(MakeScanSwingsPane(), options.state);
        swings.AttachToChart(&chart);
        swings.LoadScenario(0, swings_no, 0);
        ClipToBarsBack(chart, swings, options.bars_back);
        // A manual file is scanned as degree 1, and its positive number goes into the row, where
        // RouteWaveScanClick uses it to tell manual from ATR rows, which carry -1.
        ScanDegree(chart, swings, 1, kWaveManualLabels[m], swings_no, options, ranges, add);
        chart.AttachSwings(nullptr);
    }
}

std::vector<std::string> WaveScanCells(const TWaveScanRow& row) {
    // Cells start empty and an unmarked pattern stays so; RouteWaveScanClick takes any non-empty
    // cell in columns 5 to 11 as a mark.
    std::vector<std::string> cells(kWaveColumns);
    cells[0] = row.chart_name;
    cells[1] = row.bar_pattern;
    cells[2] = row.pt;
    cells[3] = row.label;
    cells[4] = row.date;
    for (int p = 0; p < kWaveCount; ++p)
        if (row.marks[static_cast<size_t>(p)]) cells[static_cast<size_t>(5 + p)] = "x";
    cells[12] = std::to_string(row.chart_no);
    cells[13] = std::to_string(row.degree);
    cells[14] = std::to_string(row.swings_no);
    return cells;
}

TWaveClick RouteWaveScanClick(bool workspace_mode, const std::vector<std::string>& cells, int col) {
    TWaveClick click;
    // A missing cell, text that is no number and a value too large for int all give 0, so a
    // damaged row is still routed. Zero as swings_no counts as ATR swings, like -1.
    auto number = [&](size_t i) {
        try {
            return i < cells.size() ? std::stoi(cells[i]) : 0;
        } catch (const std::exception&) {
            return 0;
        }
    };
    auto cell = [&](int i) { return i >= 0 && static_cast<size_t>(i) < cells.size() ? cells[static_cast<size_t>(i)] : std::string(); };
    click.chart_no = number(12);
    click.swings_no = number(14);
    click.degree = std::max(0, number(13));
    if (workspace_mode) click.action = TWaveClickAction::kBringToFront;
    else if (click.swings_no <= 0) click.action = TWaveClickAction::kShowScanChart;
    else click.action = TWaveClickAction::kShowScanManualChart;
    // A click on a marked pattern cell selects that pattern. Any other click takes the rightmost
    // mark: with marks in columns 5 and 8, a click on column 5 gives pattern 0, a click on column
    // 0 gives pattern 3. Without marks it stays -1.
    if (col >= 5 && col <= 11 && !cell(col).empty()) {
        click.pattern = col - 5;
    } else {
        for (int c = 11; c >= 5; --c)
            if (!cell(c).empty()) {
                click.pattern = c - 5;
                break;
            }
    }
    return click;
}
