// trend_filtered_studies.cpp — bar patterns in the direction of a trend.
#include "studies/trend_filtered_studies.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "studies/bar_range.h"
#include "studies/indicator_series.h"
#include "studies/trend_states.h"

#include <algorithm>

namespace trend_study {

int32_t TTrendRule::Length() const {
    if (kind == 0) return adx_length;
    if (kind == 1) return dtf_length;
    return 0;
}

bool TTrendRule::BuildArray(const TChart& chart, TTrendArray& trend, int32_t count) const {
    if (kind == 0) return ADXTrendArray(chart, trend, count, static_cast<float>(adx_ref), adx_length);
    if (kind == 1) return DTFTrendArray(chart, trend, count, dtf_scaler, dtf_minimum, dtf_length);
    return false;
}

uint8_t TTrendRule::StateAt(const TChart& chart, int32_t bar) const {
    if (kind == 0) return ADXTrendAt(chart, bar, adx_length, static_cast<float>(adx_ref));
    if (kind == 1) return DTFTrendAt(chart, bar, dtf_length, dtf_scaler, dtf_minimum);
    return kTrendNone;
}

namespace {

// One side of the pullback: each of the three later bars must go strictly
// beyond the reference bar (which then moves to it); once, a bar that does
// not is let through when it stays inside the bar before it on the other
// side.
template <typename Beyond, typename Within>
bool PullbackSide(int32_t bar, Beyond beyond, Within within) {
    int32_t reference = bar - 3;
    bool tolerated = false;
    for (int32_t b = bar - 2; b <= bar; ++b) {
        if (beyond(b, reference)) {
            reference = b;
        } else if (!tolerated && within(b, b - 1)) {
            tolerated = true;
        } else {
            return false;
        }
    }
    return true;
}

// A trend array over bars 1 .. last, and the first bar of first .. last
// that has a state.
struct TScanTrend {
    TTrendArray trend;
    int32_t start = 0;
    bool built = false;

    TScanTrend(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last)
        : trend(std::max(last, 1)) {
        built = last >= 1 && rule.BuildArray(chart, trend, last);
        start = std::max(first, trend.FirstValid());
    }
};

}  // namespace

void PullbackPattern(const TChart& chart, int32_t bar, bool& bullish, bool& bearish) {
    if (bullish)
        bullish = PullbackSide(
            bar, [&](int32_t b, int32_t ref) { return chart.GetLow(b) < chart.GetLow(ref); },
            [&](int32_t b, int32_t before) { return chart.GetHigh(b) <= chart.GetHigh(before); });
    if (bearish)
        bearish = PullbackSide(
            bar, [&](int32_t b, int32_t ref) { return chart.GetHigh(b) > chart.GetHigh(ref); },
            [&](int32_t b, int32_t before) { return chart.GetLow(b) >= chart.GetLow(before); });
}

bool IsStrictOutsideBar(const TChart& chart, int32_t bar) {
    return chart.GetHigh(bar) > chart.GetHigh(bar - 1) && chart.GetLow(bar) < chart.GetLow(bar - 1);
}

void GannPullbackAt(const TChart& chart, int32_t bar, const TTrendRule& rule, bool& bullish, bool& bearish) {
    bullish = bearish = rule.Known();
    PullbackPattern(chart, bar, bullish, bearish);
    if (!bullish && !bearish) return;
    const int32_t length = rule.Length();
    if (length <= 4 || length >= bar) return;
    for (int32_t b = bar - 2; b <= bar && (bullish || bearish); ++b) {
        const uint8_t state = rule.StateAt(chart, b);
        bullish = bullish && state == kTrendUp;
        bearish = bearish && state == kTrendDown;
    }
}

std::vector<int32_t> GannPullbackBars(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last) {
    std::vector<int32_t> bars;
    if (last < first) return bars;
    TScanTrend scan(chart, rule, first, last);
    if (!scan.built) return bars;
    // The pattern and its three trend states want five bars past the first
    // state; counted from the array, not from the scan's first bar.
    for (int32_t i = std::max(first, scan.trend.FirstValid() + 5); i <= last; ++i) {
        bool bullish = true, bearish = true;
        for (int32_t b = i - 2; b <= i; ++b) {
            const uint8_t state = scan.trend.GetState(b);
            bullish = bullish && state == kTrendUp;
            bearish = bearish && state == kTrendDown;
        }
        if (!bullish && !bearish) continue;
        PullbackPattern(chart, i, bullish, bearish);
        if (bullish || bearish) bars.push_back(i);
    }
    return bars;
}

TStochRsiLine::TStochRsiLine(const TChart& chart, const TStochRsiRule& rule, int32_t count) {
    if (count < 1) return;
    TPriceArray stoch(count), ma1(count), ma2(count);
    if (!ComputeQVOscillatorSeries(chart, stoch, ma1, ma2, count, rule.rsi_length, rule.stoch_length,
                                   rule.ma1_length, rule.ma2_length))
        return;
    // Without a second average its line was never computed.
    if (rule.choice == 2 && rule.ma2_length <= 0) return;
    const TPriceArray& line = rule.choice == 1 ? ma1 : rule.choice == 2 ? ma2 : stoch;
    values_.resize(static_cast<size_t>(count) + 1);
    for (int32_t i = line.FirstValid(); i <= count; ++i) values_[static_cast<size_t>(i)] = line.GetValue(i);
    first_valid_ = line.FirstValid();
    valid_ = true;
}

bool TStochRsiLine::ValueAt(int32_t bar, float& value) const {
    if (!valid_ || bar < first_valid_ || bar >= static_cast<int32_t>(values_.size())) return false;
    value = values_[static_cast<size_t>(bar)];
    return true;
}

std::vector<TTrendBar> OutsideDayBars(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last) {
    std::vector<TTrendBar> bars;
    if (last < first) return bars;
    TScanTrend scan(chart, rule, first, last);
    if (!scan.built) return bars;
    for (int32_t i = scan.start; i <= last; ++i) {
        const uint8_t state = scan.trend.GetState(i);
        if (state != kTrendNone && IsStrictOutsideBar(chart, i)) bars.push_back({i, state});
    }
    return bars;
}

std::vector<TTrendBar> BoomerBars(const TChart& chart, const TTrendRule& rule, bool use_trend_rule, int32_t first,
                                  int32_t last) {
    std::vector<TTrendBar> bars;
    if (last < first) return bars;
    // Bar 1 has no bar before it to lie inside (the chart would compare it
    // with itself).
    int32_t start = std::max(first, 2);
    TScanTrend scan(chart, rule, first, use_trend_rule ? last : 0);
    if (use_trend_rule) {
        if (!scan.built) return bars;
        start = std::max(start, scan.start);
    }
    for (int32_t i = start; i <= last; ++i) {
        const uint8_t state = use_trend_rule ? scan.trend.GetState(i) : kTrendNone;
        if (use_trend_rule && state == kTrendNone) continue;
        if (IsInsideBar(chart, i) && IsInsideBar(chart, i - 1)) bars.push_back({i, state});
    }
    return bars;
}

std::vector<TTrendBar> ContractionBars(const TChart& chart, const TTrendRule& rule, int32_t short_length,
                                       int32_t long_length, float percent, int32_t first, int32_t last) {
    std::vector<TTrendBar> bars;
    if (last < first) return bars;
    TScanTrend scan(chart, rule, first, last);
    if (!scan.built) return bars;
    TPriceArray closes(last);
    closes.LoadFromChart(chart, 1, kFieldClose);
    for (int32_t i = scan.start; i <= last; ++i) {
        const uint8_t state = scan.trend.GetState(i);
        if (state != kTrendNone && IsHVRBelow(closes, i, short_length, long_length, percent))
            bars.push_back({i, state});
    }
    return bars;
}

}  // namespace trend_study
