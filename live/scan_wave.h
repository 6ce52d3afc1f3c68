// scan_wave.h — the end-of-wave scan: the charts whose newest swing pivots
// complete a wave 2, 3, 4, 5 or C, a Gartley or a Butterfly, tested by the
// wave-band computation against the pattern's price and/or time bands; the
// swings are automatic ATR swings of degrees 1 to 4 built afresh, and the
// chart's manual swing files named "Ed1" to "Ed3". A chart's own swings are
// put back after it is scanned. Optionally a reversal-day pattern must be
// present at the chart's last bar.
#pragma once
#include "swings/wave_band_computation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TChart;
class TQvState;
class TSwingsPane;

// A swings pane that shows nothing, for swings built off screen by a scan.
std::unique_ptr<TSwingsPane> MakeScanSwingsPane();

// The patterns in grid order (columns 5 to 11), and the wave bands' order.
enum TWavePattern : int { kWaveW2, kWaveW3, kWaveW4, kWaveW5, kWaveWC, kWaveGartley, kWaveButterfly, kWaveCount };

// The tests of one pattern's count, as the wave-band computation answers them.
class IWaveBandTests {
public:
    virtual ~IWaveBandTests() = default;
    virtual bool CheckPivotGeometry(const TPivotGeometryList& geometry) = 0;
    virtual bool IsPriceInBand(const TRangeParameters& range) = 0;
    virtual bool IsTimeInBand(const TRangeParameters& range) = 0;
    virtual bool CheckWave4() = 0;
    virtual bool CheckWave5() = 0;
    virtual bool CheckGartley() = 0;
    virtual bool CheckButterfly() = 0;
};

// One pattern's band ranges: price and time ranges (as many) and geometry.
struct TWaveBandRanges {
    TRangeParameterList prices, times;
    TPivotGeometryList geometry;
};
// The seven patterns' ranges from QV.INI [WaveBand].
std::array<TWaveBandRanges, kWaveCount> LoadWaveScanRanges();

// The geometry must hold; then the first range i whose price band (when
// `price`) and time band (when `time`) both hold gives true.
bool MatchBandRanges(IWaveBandTests& tests, const TWaveBandRanges& ranges, bool price, bool time);
// Which of the checked patterns pass.
std::array<bool, kWaveCount> MatchWavePatterns(IWaveBandTests& tests,
                                               const std::array<TWaveBandRanges, kWaveCount>& ranges,
                                               const std::array<bool, kWaveCount>& checked, bool price, bool time);

// "P", "T" or "P - T".
std::string WavePTText(bool price, bool time);
// Scan needs a band test and a swing set.
bool WaveScanEnabled(bool price, bool time, const std::array<bool, 7>& swing_boxes);

// ---- the scan of one chart ----

struct TWaveScanOptions {
    std::array<bool, 4> degrees{true, false, false, false};       // ST, IT, LT, MT
    std::array<bool, 3> manual{true, false, false};               // Ed1..Ed3
    bool price = true, time = true;
    std::array<bool, kWaveCount> patterns{true, true, true, true, true, true, true};
    std::array<bool, 7> bar_patterns{};                           // RD, KRD, OSRD, OSKRD, SBRD, SD, RCD
    int bars_back = 0;
    TQvState* state = nullptr;                                    // the active chart's, or none
};

inline constexpr int kWaveColumns = 15;
// The day studies' names in list order.
const char* WaveBarPatternName(int index);

struct TWaveScanRow {
    std::string chart_name, bar_pattern, pt, label, date;
    std::array<bool, kWaveCount> marks{};
    int32_t chart_no = 0;
    TChart* chart = nullptr;
    int degree = 1;
    int32_t swings_no = -1;
};

// Scans the chart's swings: each checked degree, then each checked manual
// file among `manual_files` (upper-cased name, SwingsNo); rows go to `add`.
// The chart's own swings are attached again at the end, whatever happens.
void ScanChartSwings(TChart& chart, const TWaveScanOptions& options,
                     const std::array<TWaveBandRanges, kWaveCount>& ranges,
                     const std::vector<std::pair<std::string, int32_t>>& manual_files,
                     const std::function<void(const TWaveScanRow&)>& add);

// The grid row's cells (15 columns; hidden 12 chart number, 13 degree, 14 SwingsNo).
std::vector<std::string> WaveScanCells(const TWaveScanRow& row);

// ---- a click on a result row ----

enum class TWaveClickAction { kNone, kBringToFront, kShowScanChart /*1028*/, kShowScanManualChart /*1035*/ };
struct TWaveClick {
    TWaveClickAction action = TWaveClickAction::kNone;
    int32_t chart_no = 0;
    int degree = 0;
    int32_t swings_no = 0;
    int pattern = -1;  // the wave band to switch on; -1 none
};
// `cells` are the row's 15 cells; `col` the clicked column.
TWaveClick RouteWaveScanClick(bool workspace_mode, const std::vector<std::string>& cells, int col);
