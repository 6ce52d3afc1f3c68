// wave_levels.cpp — the end-of-wave tools' table and their level arithmetic.
#include "tools/wave_levels.h"

#include "core/ratio_list.h"

#include <cmath>

namespace {

using K = TWaveLevelKind;

// An App list on the wave from pivot a-f back to a-t, from pivot a.
constexpr TWaveList App(const char* section, int from, int to) {
    return {section, K::kApp, 0, from, to, 0, {to, from, 0}, false};
}
// A Ret list retracing the swing from pivot a-from to a.
constexpr TWaveList Ret(const char* section, int from, bool defaults236 = false) {
    return {section, K::kRet, 0, from, 0, 0, {from, 0, 0}, defaults236};
}
// A Ret list of the swing from a-3 to a-2, from pivot a-2 and dated there;
// its report rows name the two pivots the levels are computed from.
constexpr TWaveList RetTwoBack(const char* section) {
    return {section, K::kRet, 2, 3, 2, 2, {3, 2, 2}, false};
}

constexpr TWaveList kWave2[] = {Ret("FibWave2RetW1", 1)};
constexpr TWaveList kWave3[] = {App("FibWave3AppW1", 1, 2), Ret("FibWave3RetW2", 1)};
constexpr TWaveList kWave4[] = {App("FibWave4AppW2", 1, 2), Ret("FibWave4RetW3", 1),
                                Ret("FibWave4RetW1_3", 3, true)};
constexpr TWaveList kWave5[] = {App("FibWave5AppW1", 3, 4), App("FibWave5AppW1_3", 1, 4), Ret("FibWave5RetW4", 1),
                                RetTwoBack("FibWave3_5RetW2")};
constexpr TWaveList kWaveC[] = {App("FibWaveCAppWA", 1, 2), Ret("FibWaveCRetWB", 1)};
constexpr TWaveList kGartley[] = {App("FibWaveGartleyAppWA", 1, 2), Ret("FibWaveGartleyRetWB", 1),
                                  RetTwoBack("FibWaveGartleyRet")};

constexpr TWaveTool kTools[] = {
    {"W2", 14, 2, 2, kWave2}, {"W3", 15, 3, 3, kWave3}, {"W4", 16, 4, 4, kWave4},
    {"W5", 17, 5, 5, kWave5}, {"WC", 18, 6, 3, kWaveC}, {"WG", 50, 7, 5, kGartley},
};

}  // namespace

std::span<const TWaveTool> WaveTools() { return kTools; }

const TWaveTool* WaveToolOf(int wave) {
    for (const TWaveTool& t : kTools)
        if (t.Wave == wave) return &t;
    return nullptr;
}

double RoundToPriceStep(double price, double step) {
    if (!(step > 0)) return price;
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(price / step) * step;
}

std::vector<TWaveLevel> ComputeWaveLevels(const TWaveTool& tool, int a, double step,
                                          const std::function<TWavePivot(int)>& pivot,
                                          const std::function<TRatioList(const TWaveList&)>& load) {
    std::vector<TWaveLevel> levels;
    for (const TWaveList& list : tool.Lists) {
        const float base = pivot(a - list.BaseBack).Price;
        const float span = pivot(a - list.SpanFrom).Price - pivot(a - list.SpanTo).Price;
        const double date = pivot(a - list.DateBack).Date;
        const TRatioList rows = load(list);
        for (int i = 0; i < rows.Count(); ++i) {
            const TRatio& row = rows.Row(i);
            if (!row.Enabled || row.Ratio == 0) continue;
            TWaveLevel level;
            level.Price = static_cast<float>(RoundToPriceStep(double(row.Ratio) * span + base, step));
            level.Ratio = row.Ratio;
            level.Kind = list.Kind;
            level.Date = date;
            level.Base = base;
            level.Span = span;
            for (int k = 0; k < 3; ++k) level.Pivots[k] = a - list.ReportBack[k];
            levels.push_back(level);
        }
    }
    return levels;
}
