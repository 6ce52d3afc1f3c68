// incremental_series.cpp — the series extended bar by bar.
#include "studies/incremental_series.h"

#include "core/bar.h"
#include "core/chart.h"
#include "studies/guarded.h"

#include <exception>

namespace {

// The state kept in an array's slot, made (or replaced, when the slot holds
// something else) on first use.
template <class T>
T& SlotData(TPriceArray& array) {
    // The cast gives null both for an empty slot and for state of another type, so either case
    // leads to a fresh T. The array owns the state, and the reference holds only until the slot is
    // set again.
    if (auto* data = dynamic_cast<T*>(array.RSIData())) return *data;
    auto made = std::make_unique<T>();
    // Taken before the move, since made is empty afterwards.
    T& ref = *made;
    array.SetRSIData(std::move(made));
    return ref;
}

}  // namespace

// WorkIndex is the last computed element, and 0 means none. Taking it back by one makes the next
// extension compute that element again, so a last bar that has changed since is picked up.
void StepBackComputed(TQVArray& series) {
    if (series.WorkIndex() > 0) series.SetWorkIndex(series.WorkIndex() - 1);
}

// Averages of 3 up and 1 down give 100 - 100 / 4 = 75. No downward movement answers 100 directly,
// which avoids the division by zero, even when there was no upward movement either.
double RSIFromAverages(double average_down, double average_up) {
    if (average_down == 0) return 100;
    return 100 - 100 / (average_up / average_down + 1);
}

// Each value builds on the one before it, so the loop must run upwards from the last computed
// element. Period 9 gives k = 0.2: a previous average of 100 and a source of 110 make 102.
bool ExtendEMASeries(const TPriceArray& source, TPriceArray& target, int32_t first_index, int32_t last_index,
                     int32_t period) {
    StepBackComputed(target);
    return Guarded([&] {
        // A counter taken back below the seed (only the seed was computed)
        // seeds again rather than averaging with the empty element before it.
        if (target.WorkIndex() < first_index) {
            target.SetValue(first_index, source.GetValue(first_index));
            target.SetWorkIndex(first_index);
        }
        const double k = 2.0 / (period + 1);
        for (int32_t i = target.WorkIndex() + 1; i <= last_index; ++i)
            target.SetValue(i, static_cast<float>(k * source.GetValue(i) + target.GetValue(i - 1) * (1 - k)));
        target.SetWorkIndex(last_index);
        // The elements from the seed up to this index are computed but lie before the first valid
        // one.
        target.SetFirstValid(first_index + period);
        return true;
    });
}

bool ExtendStochasticSeries(const TPriceArray& source, TPriceArray& target, int32_t first_index, int32_t last_index,
                            int32_t look_back) {
    StepBackComputed(target);
    return Guarded([&] {
        // The first window then begins at first_index + 1. With first_index 14 and look_back 5 the
        // first value is at 19 and covers 15 to 19.
        int32_t s = first_index + look_back;
        target.SetFirstValid(s);
        // Resumes after the last computed element. The first valid index was stored above, before
        // s moves on.
        if (s < target.WorkIndex()) s = target.WorkIndex() + 1;
        for (int32_t i = s; i <= last_index; ++i) {
            // Starting values that the source is expected to replace; the RSI passed in by
            // ExtendQVOscillatorSeries lies within 0 to 100. The window is searched afresh for
            // every element, so no state is carried between calls.
            float lowest = 2147483647.0f, highest = 0;
            for (int32_t j = i - look_back + 1; j <= i; ++j) {
                const float v = source.GetValue(j);
                if (v < lowest) lowest = v;
                if (v > highest) highest = v;
            }
            const float v = source.GetValue(i);
            // A flat window has no range to divide by and gives 0.
            target.SetValue(i, highest == lowest ? 0.0f : static_cast<float>(100.0 * (v - lowest) / (highest - lowest)));
        }
        target.SetWorkIndex(last_index);
        return true;
    });
}

// Kind 1 is an exponential average seeded with the price of bar 1; any other kind is a simple
// average whose first value stands at bar period. Bars are counted from 1.
bool ExtendBarAverageSeries(const TChart& chart, TPriceArray& target, int32_t last_index, int32_t period,
                            int32_t price_field, int32_t kind) {
    StepBackComputed(target);
    const auto v = [&](int32_t i) {
        return static_cast<double>(BarPriceOr(chart.GetBar(i), static_cast<TBarPriceField>(price_field), kFieldOpen));
    };
    return Guarded([&] {
        if (period < 1) return false;
        if (kind == 1) {
            if (target.WorkIndex() == 0) {
                target.SetValue(1, static_cast<float>(v(1)));
                target.SetWorkIndex(1);
            }
            const double k = 2.0 / (period + 1);
            for (int32_t i = target.WorkIndex() + 1; i <= last_index; ++i)
                target.SetValue(i, static_cast<float>(k * v(i) + target.GetValue(i - 1) * (1 - k)));
        } else {
            // Only the seed is skipped when it was computed before; the averages after it are all
            // worked out again below.
            if (target.WorkIndex() < period) {
                double sum = 0;
                for (int32_t i = 1; i <= period; ++i) sum += v(i);
                target.SetValue(period, static_cast<float>(sum / period));
            }
            // The running average is taken up again from its seed on every
            // call, so it never drifts from the bars as they are now.
            target.SetWorkIndex(period);
            for (int32_t i = period + 1; i <= last_index; ++i)
                target.SetValue(i, static_cast<float>((period * static_cast<double>(target.GetValue(i - 1)) -
                                                       v(i - period) + v(i)) /
                                                      period));
        }
        target.SetWorkIndex(last_index);
        target.SetFirstValid(period);
        return true;
    });
}

// The window slides by dropping the oldest value and adding the newest. With period 3, values 1,
// 2, 3 average 2; a following 7 gives (3 * 2 - 1 + 7) / 3 = 4, the mean of 2, 3 and 7.
bool ExtendSimpleAverageSeries(const TPriceArray& source, TPriceArray& target, int32_t last_index, int32_t period) {
    StepBackComputed(target);
    return Guarded([&] {
        if (period < 1) return false;
        const int32_t f = source.FirstValid();
        // With period 3 and a source valid from 5, the seed is at 7 and averages 5 to 7. The
        // source must then have a Count of at least 8.
        const int32_t seed = period + f - 1;
        // Below the seed (never computed, or only the seed and taken back):
        // the first mean again.
        if (target.WorkIndex() < seed) {
            if (source.Count() < period + f) return false;
            double sum = 0;
            for (int32_t i = f; i <= seed; ++i) sum += source.GetValue(i);
            target.SetValue(seed, static_cast<float>(sum / period));
            target.SetWorkIndex(seed);
        }
        if (target.Count() < last_index) return false;
        for (int32_t i = target.WorkIndex() + 1; i <= last_index; ++i)
            target.SetValue(i, static_cast<float>((period * static_cast<double>(target.GetValue(i - 1)) -
                                                   source.GetValue(i - period) + source.GetValue(i)) /
                                                  period));
        target.SetWorkIndex(last_index);
        target.SetFirstValid(period + f);
        return true;
    });
}

// The averages are smoothed from bar to bar, so stepping back one bar needs their earlier values.
// The state keeps exactly one such step, matching the single step of StepBackComputed.
bool ExtendRSISeries(const TChart& chart, TPriceArray& target, int32_t last_index, int32_t period) {
    StepBackComputed(target);
    return Guarded([&] {
        if (period < 1) return false;
        TRSIState& st = SlotData<TRSIState>(target);
        // A negative SavedUp marks that there is no step to undo.
        if (st.SavedUp >= 0) {
            // Undo the step that was just taken back.
            st.AverageUp = st.SavedUp;
            st.AverageDown = st.SavedDown;
        }
        // Only the first value was computed and it was taken back: the saved
        // averages are those from before the seed, so seed again.
        if (target.WorkIndex() <= period) target.SetWorkIndex(0);
        if (target.WorkIndex() == 0) {
            // Period price changes are needed, and the first is that of bar 2, so the seed stands
            // at period + 1: for period 14, the changes of bars 2 to 15.
            target.SetWorkIndex(period + 1);
            double up = 0, down = 0;
            for (int32_t i = 2; i <= period + 1; ++i) {
                up += chart.GetUpClose(i);
                down += chart.GetDownClose(i);
            }
            st.SavedUp = st.AverageUp;
            st.SavedDown = st.AverageDown;
            st.AverageUp = up / period;
            st.AverageDown = down / period;
            target.SetValue(period + 1, static_cast<float>(RSIFromAverages(st.AverageDown, st.AverageUp)));
        }
        while (last_index >= target.WorkIndex() + 1) {
            const int32_t i = target.WorkIndex() + 1;
            // Saved before the update, so that the next call can undo this bar. After the loop
            // they are the averages before the last bar.
            st.SavedUp = st.AverageUp;
            st.SavedDown = st.AverageDown;
            // The old average weighs period - 1 parts and the new change one: period 14, average 1
            // and a change of 15 give (15 + 13) / 14 = 2.
            st.AverageUp = (chart.GetUpClose(i) + (period - 1) * st.AverageUp) / period;
            st.AverageDown = (chart.GetDownClose(i) + (period - 1) * st.AverageDown) / period;
            target.SetWorkIndex(i);
            target.SetValue(i, static_cast<float>(RSIFromAverages(st.AverageDown, st.AverageUp)));
        }
        target.SetFirstValid(period + 1);
        return true;
    });
}

// A chain in which each stage reads the one before: RSI, stochastic of it, its average, and the
// average of that. The order matters because each simple average starts at its source's
// FirstValid, which the previous stage sets. The first stage to fail ends the chain with false.
bool ExtendQVOscillatorSeries(const TChart& chart, TPriceArray& stoch, TPriceArray& ma1, TPriceArray& ma2,
                              int32_t rsi_period, int32_t last_index, int32_t stoch_length, int32_t ma1_length,
                              int32_t ma2_length) {
    return Guarded([&] {
        // The RSI series is kept in the slot of the stochastic array, and its own running averages
        // in the slot of the RSI array, so both last from call to call.
        TQVOscillatorData& data = SlotData<TQVOscillatorData>(stoch);
        EnsurePriceArray(data.RSI, last_index);
        if (!ExtendRSISeries(chart, *data.RSI, last_index, rsi_period)) return false;
        // Passing rsi_period as first index makes the first window start at rsi_period + 1, the
        // first valid RSI value.
        if (!ExtendStochasticSeries(*data.RSI, stoch, rsi_period, last_index, stoch_length)) return false;
        if (!ExtendSimpleAverageSeries(stoch, ma1, last_index, ma1_length)) return false;
        if (ma2_length <= 0) return true;   // no slow line asked for, as in the full computation
        return ExtendSimpleAverageSeries(ma1, ma2, last_index, ma2_length);
    });
}
