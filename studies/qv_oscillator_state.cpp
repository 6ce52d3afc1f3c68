// qv_oscillator_state.cpp — states of the QV oscillator's last bar.
#include "studies/qv_oscillator_state.h"

#include "core/price_array.h"
#include "studies/incremental_series.h"
#include "studies/indicator_series.h"

#include <exception>
#include <functional>

namespace {

// Turns the oscillator's fast and slow lines into a state text or a yes/no answer. The state
// queries share one path: StateOfLastBar has WithOscillator compute both lines into temporary
// series, passes the last pair to a classifier, and lets LastBarState replace a failure with "NA".
// GetQVOscillatorStateFromSeries extends the caller's own series instead, and
// CheckQVOscillatorReversal walks a range of bars and answers false on failure.
const char* const kNA = "NA";

// The oscillator over `count` bars into work series; on success `read`
// gets the fast and slow lines.
bool WithOscillator(const TChart& chart, int32_t count, int32_t rsi_period, int32_t stoch_length, int32_t ma1_length,
                    int32_t ma2_length, const std::function<void(TPriceArray& ma1, TPriceArray& ma2)>& read) {
    // Refused before the count is used to size the work series; the state queries turn this false
    // into "NA".
    if (count < 1) return false;
    TPriceArray stoch(count), ma1(count), ma2(count);
    if (!ComputeQVOscillatorSeries(chart, stoch, ma1, ma2, count, rsi_period, stoch_length, ma1_length, ma2_length))
        return false;
    // The series live only until this function returns, so the callback must take what it needs
    // and keep no reference to them.
    read(ma1, ma2);
    return true;
}

// The state of the last elements of the fast and slow lines, "NA" on any
// failure.
std::string LastBarState(const std::function<bool(std::string&)>& compute) {
    try {
        std::string state;
        // A state written before compute reports false is dropped in favour of "NA".
        return compute(state) ? state : kNA;
    } catch (...) {
        // Catches everything, including a failed allocation of the work series, so a caller gets a
        // text and no exception.
        return kNA;
    }
}

}  // namespace

// Testing the slow line alone is enough: it is the higher line in the bear case and the lower one
// in the bull case, so the fast line lies beyond the level too. With levels 80 and 20, 10 against
// 15 is "BearOS" and 15 against 25 is "Bear"; equal lines give the empty text.
std::string QVOscillatorStateOf(float fast, float slow, int32_t upper_level, int32_t lower_level) {
    if (fast < slow) return slow < static_cast<float>(lower_level) ? "BearOS" : "Bear";
    if (fast > slow) return slow > static_cast<float>(upper_level) ? "BullOB" : "Bull";
    return "";
}

// Ignores which line leads and asks only whether both are beyond a level. With levels 80 and 20,
// fast 10 and slow 5 give "BearOS" here but "Bull" from QVOscillatorStateOf; a line exactly on a
// level does not count as beyond it.
std::string QVOscillatorExtremeStateOf(float fast, float slow, int32_t upper_level, int32_t lower_level) {
    const auto upper = static_cast<float>(upper_level), lower = static_cast<float>(lower_level);
    if (fast < lower && slow < lower) return "BearOS";
    if (fast <= upper || slow <= upper) return "";
    return "BullOB";
}

namespace {
// The oscillator over the chart, then `classify` of its last bar.
std::string StateOfLastBar(const TChart& chart, int32_t count, int32_t rsi_period, int32_t stoch_length,
                           int32_t ma1_length, int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                           std::string (*classify)(float, float, int32_t, int32_t)) {
    return LastBarState([&](std::string& s) {
        return WithOscillator(chart, count, rsi_period, stoch_length, ma1_length, ma2_length,
                              [&](TPriceArray& ma1, TPriceArray& ma2) {
                                  s = classify(ma1.GetValue(ma1.Count()), ma2.GetValue(ma2.Count()), upper_level,
                                               lower_level);
                              });
    });
}
}  // namespace

void GetQVOscillatorState(const TChart& chart, int32_t count, int32_t rsi_period, int32_t stoch_length,
                          int32_t ma1_length, int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                          std::string& state) {
    state = StateOfLastBar(chart, count, rsi_period, stoch_length, ma1_length, ma2_length, upper_level, lower_level,
                           QVOscillatorStateOf);
}

void GetQVOscillatorStateFromSeries(const TChart& chart, TPriceArray& stoch, TPriceArray& ma1, TPriceArray& ma2,
                                    int32_t count, int32_t rsi_period, int32_t stoch_length, int32_t ma1_length,
                                    int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                                    std::string& state) {
    // Lengths of 14, 14, 3 and 3 need at least 34 bars. Below that the caller's series are left
    // untouched.
    if (count < stoch_length + rsi_period + ma1_length + ma2_length) {
        state = kNA;
        return;
    }
    state = LastBarState([&](std::string& s) {
        // Growing must come before the extension, which fills elements up to count, and it sits
        // inside the guarded call so that a failure here also ends as "NA".
        for (TPriceArray* a : {&stoch, &ma1, &ma2}) GrowPriceArray(*a, count);
        if (!ExtendQVOscillatorSeries(chart, stoch, ma1, ma2, rsi_period, count, stoch_length, ma1_length,
                                      ma2_length))
            return false;
        // Read at count rather than at the end of the series, since the caller's series may be
        // longer than count.
        s = QVOscillatorStateOf(ma1.GetValue(count), ma2.GetValue(count), upper_level, lower_level);
        return true;
    });
}

void GetQVOscillatorExtremeState(const TChart& chart, int32_t count, int32_t rsi_period, int32_t stoch_length,
                                 int32_t ma1_length, int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                                 std::string& state) {
    state = StateOfLastBar(chart, count, rsi_period, stoch_length, ma1_length, ma2_length, upper_level, lower_level,
                           QVOscillatorExtremeStateOf);
}

bool CheckQVOscillatorReversal(const TChart& chart, int32_t from_index, int32_t count, int32_t rsi_period,
                               int32_t stoch_length, int32_t ma1_length, int32_t ma2_length, int32_t bullish_level,
                               int32_t bearish_level, const std::string& kind) {
    try {
        const bool bullish = kind == "Bullish Reversal";
        const auto bull = static_cast<float>(bullish_level), bear = static_cast<float>(bearish_level);
        bool held = false;
        const bool computed = WithOscillator(
            chart, count, rsi_period, stoch_length, ma1_length, ma2_length, [&](TPriceArray& ma1, TPriceArray& ma2) {
                // Set only once the lines exist. A range with from_index above count has no bar to
                // break the reversal and therefore passes.
                held = true;
                for (int32_t i = from_index; i <= count && held; ++i) {
                    const float f = ma1.GetValue(i), s = ma2.GetValue(i);
                    // With a bullish level of 20, fast 22 and slow 18 keep the reversal, 25 and 22
                    // end it because both are above the level, and 18 and 19 end it because the
                    // fast line fell below. Equal lines break neither kind by themselves.
                    held = bullish ? !((f > bull && s > bull) || f < s) : !((f < bear && s < bear) || f > s);
                }
            });
        return computed && held;
    } catch (...) {
        return false;
    }
}
