// indicator_series.cpp — the indicator series computed by the library. Every
// routine has the same shape: check that the outputs take `count` elements,
// build the inputs, call, mark the first valid index, answer whether the main
// output has values. Inputs and work series live in this frame, so they are
// freed on every path.
#include "studies/indicator_series.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/price_array.h"
#include "studies/guarded.h"

#ifdef QV_HAVE_INDICALC4
#include "libs/indicators/indicalc4.h"
#endif

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>

namespace {

// Every output must take `count` elements: the library writes that many
// from the address of element 1.
bool Fits(int32_t count, std::initializer_list<const TQVArray*> outputs) {
    // A count below 1 is refused first, since the callers go on to take the address of element 1.
    // Arrays longer than count pass; shorter ones fail before anything is written.
    if (count < 1) return false;
    for (const TQVArray* a : outputs)
        if (a->Count() < count) return false;
    return true;
}

// High, low and close of bars 1 .. count.
struct THLCInput {
    // Loads from bar 1, so element i of each field belongs to bar i and the outputs line up with
    // the chart's bar numbers.
    THLCInput(const TChart& chart, int32_t count) : arrays(THLCArray::CreateFromChart(chart, count, 1)) {}
    float* High() { return arrays->ValuePtr(kFieldHigh, 1); }
    float* Low() { return arrays->ValuePtr(kFieldLow, 1); }
    float* Close() { return arrays->ValuePtr(kFieldClose, 1); }
    // Owns the storage that High, Low and Close point into. Those pointers are good only while
    // this object lives, so it has to stay in scope until the library call returns.
    std::unique_ptr<THLCArray> arrays;
};

// The field comes as a plain integer because some callers receive it as a parameter. The cast does
// not check it, so it must already be a TBarPriceField value.
std::unique_ptr<TPriceArray> BarPrices(const TChart& chart, int32_t count, int32_t field) {
    return TPriceArray::CreateFromChart(chart, count, 1, static_cast<TBarPriceField>(field));
}

// Marks the first valid index after a successful call and answers whether
// the output has values.
bool Marked(bool ok, TPriceArray& output, int32_t first_valid) {
    // The library call is usually written as the first argument, so it has finished before the
    // mark is set. After a failure the output keeps the mark it had, and only the false answer
    // tells the caller.
    if (!ok) return false;
    output.SetFirstValid(first_valid);
    return !output.HasNoValues();
}

// Library selectors.
constexpr uint8_t kAExponentialStage = 6;
// The letter after k names the call a selector belongs to: kA goes with CallIndicatorA, kB with
// CallIndicatorB and so on, and kOp with CallOperatorA. The numbers repeat between the families (4
// is the trend state in A, the force in B and division among the operators), so a selector must
// not be passed to another family's call.
constexpr uint8_t kAMovingAverage = 8;
constexpr uint8_t kAOscillator = 9;
constexpr uint8_t kADifference = 10;
constexpr uint8_t kARatio = 11;
constexpr uint8_t kARelativeStrength = 12;
constexpr uint8_t kAStochastic = 15;
constexpr uint8_t kATrendState = 4;
constexpr uint8_t kADirectionRun = 5;
constexpr uint8_t kBDynamicAverage = 0;
constexpr uint8_t kBForce = 4;
constexpr uint8_t kCDirectionalAverage = 0;
constexpr uint8_t kCAverageTrueRange = 1;
constexpr uint8_t kCChannelIndex = 2;
constexpr uint8_t kCSmoothedStochastic = 3;
constexpr uint8_t kDBandMultiples = 0;
constexpr uint8_t kDDirectionalLines = 2;
constexpr uint8_t kDExponentialStochastic = 4;
constexpr uint8_t kOpAdd = 0;
constexpr uint8_t kOpSubtract = 3;
constexpr uint8_t kOpDivide = 4;
// Average types as the library numbers them. The ma_kind of the callers is numbered differently
// and has to go through LibraryMAType first.
constexpr int32_t kLibraryExponential = 0;
constexpr int32_t kLibrarySimple = 2;

// An average of `source` into `target` from the 1-based index `from`.
bool Average(TPriceArray& source, TPriceArray& target, int32_t count, int32_t type, int32_t period, int32_t from) {
    // Leaves the target's first valid index alone, so each caller marks it, either through Marked
    // or by SetFirstValid.
    return CallIndicatorA(source.ValuePtr(1), target.ValuePtr(1), count, kAMovingAverage, type, period, 0, from);
}

// An average of the valid part of `source` (from its first valid index f,
// count - f + 1 elements) into `target`; first valid index period + f.
bool AverageOfValidPart(TPriceArray& source, TPriceArray& target, int32_t count, int32_t type, int32_t period) {
    // Both pointers are moved to element f and the library is told to start at 1, so it sees the
    // valid part as a whole series. With count 100, f 15 and period 9 it gets 86 elements, and the
    // target is valid from 24. Target elements below f are not written.
    const int32_t f = source.FirstValid();
    // With no valid element inside count, the length passed below would be zero or negative and
    // the pointers would lie past the data.
    if (f > count) return false;
    return Marked(CallIndicatorA(source.ValuePtr(f), target.ValuePtr(f), count - f + 1, kAMovingAverage, type,
                                 period, 0, 1),
                  target, period + f);
}

}  // namespace

int32_t LibraryMAType(int32_t ma_kind) {
    // Kind 0 is simple (library type 2) and kind 1 exponential (library type 0); every other kind
    // gives -1.
    static constexpr int32_t kTypes[2] = {kLibrarySimple, kLibraryExponential};
    return ma_kind == 0 || ma_kind == 1 ? kTypes[ma_kind] : -1;
}

int32_t OscillatorPriceField(int32_t price_kind) {
    // Kind 0 is the close, 1 the midpoint and 2 the typical price. The -1 for other kinds is what
    // ComputeMAOscillatorSeries tests for before it loads prices.
    static constexpr int32_t kFields[3] = {kFieldClose, kFieldMidpoint, kFieldTypical};
    return price_kind >= 0 && price_kind <= 2 ? kFields[price_kind] : -1;
}

bool ComputeATRSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t length) {
    if (!Fits(count, {&series})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
        // Averages the true range with the simple type. A length of 14 gives a first valid index
        // of 15.
        return Marked(CallIndicatorC(in.High(), in.Low(), in.Close(), series.ValuePtr(1), count, kCAverageTrueRange,
                                     kLibrarySimple, length, 0, 1),
                      series, length + 1);
    });
}

bool ComputeBollingerSeries(const TChart& chart, TPriceArray& upper, TPriceArray& middle, TPriceArray& lower,
                            TPriceArray& percent_b, TPriceArray& width, int32_t count, int32_t ma_length,
                            int32_t dev_length, int32_t price_kind, int32_t ma_kind, float up_factor,
                            float down_factor) {
    if (!Fits(count, {&upper, &middle, &lower, &percent_b, &width})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
#ifdef QV_HAVE_INDICALC4
        // One call fills all five outputs. price_kind goes to the library as it is, while ma_kind
        // is translated to the library's type number first.
        const int32_t result =
            MktBollinger(in.High(), in.Low(), in.Close(), upper.ValuePtr(1), middle.ValuePtr(1), lower.ValuePtr(1),
                         percent_b.ValuePtr(1), width.ValuePtr(1), count, price_kind, LibraryMAType(ma_kind),
                         ma_length, up_factor, down_factor, dev_length, 0);
#else
        (void)price_kind, (void)ma_kind, (void)up_factor, (void)down_factor;
        const int32_t result = -13;   // "Function Undefined" without the library
#endif
        // A rejected result returns before the marks are touched, so the outputs keep their
        // earlier first valid indexes.
        if (!CheckIndicatorResult(result, "Bollinger")) return false;
        // The bands need both the average and the deviation, so the longer of the two lengths
        // decides: 20 and 10 give 20. All five outputs share this index.
        const int32_t fv = std::max(ma_length, dev_length);
        for (TPriceArray* a : {&upper, &middle, &lower, &percent_b, &width}) a->SetFirstValid(fv);
        return !upper.HasNoValues();
    });
}

bool ComputeADXSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t di_period, int32_t smoothing) {
    if (!Fits(count, {&series})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
        // The directional lines have to exist before they can be smoothed, so the two periods add
        // up: 14 and 14 make the series valid from 29.
        return Marked(CallIndicatorC(in.High(), in.Low(), in.Close(), series.ValuePtr(1), count, kCDirectionalAverage,
                                     di_period, smoothing, 0, 1),
                      series, di_period + smoothing + 1);
    });
}

// A trailing stop at factor times the average true range from the bar's low (long) or high
// (short), which moves only in the trade's favour: a long stop never falls and a short stop never
// rises.
bool ComputeMonotonicATRSeries(const TChart& chart, TPriceArray& series, int32_t count, double start_date,
                               bool is_long, int32_t period, double factor) {
    if (!Fits(count, {&series})) return false;
    // A stop cannot start before the data does: the nearest bar would be the
    // first one, which is not the day asked for.
    if (chart.TotalBarCount() < 1 || chart.GetBar(1).Date > start_date) return false;
    return Guarded([&] {
        // The check above has made sure that bar 1 is not later than start_date, so the bar found
        // here is not merely the start of the data standing in for an earlier day.
        const int32_t start_bar = chart.FindBarIndex(start_date);
        TPriceArray atr(count);
        THLCInput in(chart, count);
        if (!CallIndicatorC(in.High(), in.Low(), in.Close(), atr.ValuePtr(1), count, kCAverageTrueRange,
                            kLibrarySimple, period, 0, 1))
            return false;
        // Starts at the later of the start bar and the bar where the average true range becomes
        // valid. Start bar 50 with period 14 gives 50; start bar 5 gives 15.
        const int32_t m = std::max(start_bar, period + 1);
        // A value of -1 means there is no earlier stop, so the first stop computed is taken
        // without comparison.
        double prev = -1;
        // The stop at i comes from the bar and the range at i - 1, so it does not depend on bar i
        // itself. That is why the loop cannot start below 2.
        for (int32_t i = std::max(m, 2); i <= atr.Count(); ++i) {
            const TBar& bar = chart.GetBar(i - 1);
            const double a = atr.GetValue(i - 1);
            double v;
            // The ratchet: raw long stops of 95, 97 and 96 are stored as 95, 97 and 97. For a
            // short, 105, 103 and 104 become 105, 103 and 103.
            if (is_long) {
                v = bar.Low - factor * a;
                if (prev > -1 && v < prev) v = prev;
            } else {
                v = bar.High + factor * a;
                if (prev > -1 && v > prev) v = prev;
            }
            series.SetValue(i, static_cast<float>(v));
            // Carries the ratcheted value, not the raw one. Otherwise a single pullback would
            // loosen the stops that follow it.
            prev = v;
        }
        // The value at m only seeds the ratchet, and the valid range begins one bar later.
        series.SetFirstValid(m + 1);
        return !series.HasNoValues();
    });
}

bool ComputeCCISeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period) {
    if (!Fits(count, {&series})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
        // The index needs an average and then a deviation from it, and the mark allows a full
        // period for each: period 20 is valid from 40.
        return Marked(CallIndicatorC(in.High(), in.Low(), in.Close(), series.ValuePtr(1), count, kCChannelIndex,
                                     period, 0, 0, 1),
                      series, 2 * period);
    });
}

bool ComputeCCIWithSignalSeries(const TChart& chart, TPriceArray& cci, TPriceArray& signal, int32_t count,
                                int32_t period, int32_t signal_period) {
    if (!Fits(count, {&cci, &signal})) return false;
    // The CCI has to come first, because its first valid index decides where the signal begins.
    // With period 20 and signal period 9 the signal is valid from 49. If the signal fails, cci is
    // already filled although the answer is false.
    if (!ComputeCCISeries(chart, cci, count, period)) return false;
    return Guarded([&] { return AverageOfValidPart(cci, signal, count, kLibraryExponential, signal_period); });
}

bool ComputeDISeries(const TChart& chart, TPriceArray& plus, TPriceArray& minus, int32_t count, int32_t period) {
    if (!Fits(count, {&plus, &minus})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
        // Both lines come out of one call and get the same first valid index, so testing plus
        // alone is enough for the answer.
        if (!CallIndicatorD(in.High(), in.Low(), in.Close(), plus.ValuePtr(1), minus.ValuePtr(1), count,
                            kDDirectionalLines, period, 0, 0, 0, 1))
            return false;
        plus.SetFirstValid(period + 1);
        minus.SetFirstValid(period + 1);
        return !plus.HasNoValues();
    });
}

bool ComputeDyMABandSeries(const TChart& chart, TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                           int32_t count, int32_t period, float factor, float upper_mult, float lower_mult) {
    if (!Fits(count, {&middle, &upper, &lower})) return false;
    return Guarded([&] {
        auto closes = BarPrices(chart, count, kFieldClose);
        // CallIndicatorB takes three float pointers whose roles depend on the selector. For the
        // dynamic average the second is the output and the third a single number, which is why the
        // factor goes in by address.
        if (!Marked(CallIndicatorB(closes->ValuePtr(1), middle.ValuePtr(1), &factor, count, kBDynamicAverage, period,
                                   0, 0, 0, 1),
                    middle, period))
            return false;
        // Runs only after middle has been marked, because MultiplyBands starts at its source's
        // first valid index and copies that index to both bands.
        return MultiplyBands(middle, upper, lower, upper_mult, lower_mult);
    });
}

bool ComputeQVStochasticSeries(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count, int32_t look_back,
                               int32_t smooth1, int32_t smooth2, int32_t d_period) {
    if (!Fits(count, {&k, &d})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
        // The look-back and both smoothings each delay the first value: 10, 3 and 3 make K valid
        // from 16.
        if (!Marked(CallIndicatorC(in.High(), in.Low(), in.Close(), k.ValuePtr(1), count, kCSmoothedStochastic,
                                   look_back, smooth1, smooth2, 1),
                    k, look_back + smooth1 + smooth2))
            return false;
        // Seeded at K's first valid value: an average seeded in K's warm-up
        // would carry its zeros into every later value.
        if (!CallIndicatorA(k.ValuePtr(1), d.ValuePtr(1), count, kAExponentialStage, d_period, 0, 0, k.FirstValid()))
            return false;
        // With K valid from 16 and d_period 5, D is valid from 21. The answer speaks for K, so it
        // can be true while D's first valid index still lies beyond the data.
        d.SetFirstValid(d_period + k.FirstValid());
        return true;
    });
}

bool ComputeDTFSeries(const TChart& chart, TPriceArray& dyma, TPriceArray& trend, int32_t count, int32_t period,
                      int32_t confirmations, float factor) {
    // Same computation as ComputeDyMASeries, with the trend-state selector in place of the
    // direction run.
    return ComputeDyMASeries(chart, dyma, trend, count, period, confirmations, factor, true);
}

bool ComputeDyMASeries(const TChart& chart, TPriceArray& dyma, TPriceArray& trend, int32_t count, int32_t period,
                       int32_t confirmations, float factor, bool use_trend_state) {
    if (!Fits(count, {&dyma, &trend})) return false;
    return Guarded([&] {
        auto closes = BarPrices(chart, count, kFieldClose);
        if (!Marked(CallIndicatorB(closes->ValuePtr(1), dyma.ValuePtr(1), &factor, count, kBDynamicAverage, period,
                                   0, 0, 0, 1),
                    dyma, period + 1))
            return false;
        // The trend is read off the average, so it starts at the average's first valid index and
        // shares it: with period 20 both are valid from 21. The flag changes only the selector;
        // confirmations is passed either way.
        return Marked(CallIndicatorA(dyma.ValuePtr(1), trend.ValuePtr(1), count,
                                     use_trend_state ? kATrendState : kADirectionRun, confirmations, 0, 0,
                                     dyma.FirstValid()),
                      trend, dyma.FirstValid());
    });
}

bool ComputeHVRSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t short_length,
                      int32_t long_length) {
    if (!Fits(count, {&series})) return false;
    const bool ok = Guarded([&] {
        auto closes = BarPrices(chart, count, kFieldClose);
        return CallHVR(closes->ValuePtr(1), series.ValuePtr(1), count, short_length, long_length, 1);
    });
    // Set whether or not the call succeeded, so the returned answer, not this mark, tells whether
    // there are values. A long length of 100 gives 101.
    series.SetFirstValid(long_length + 1);
    return ok && !series.HasNoValues();
}

bool ComputeKeltnerSeries(const TChart& chart, TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                          int32_t count, int32_t atr_period, int32_t ma_period, int32_t ma_kind, float upper_mult,
                          float lower_mult) {
    if (!Fits(count, {&middle, &upper, &lower})) return false;
    return Guarded([&] {
        // Only the low seven bits of ma_kind choose the average, so 0x81 is read as 1,
        // exponential. The same type serves both the middle line and the true range.
        const int32_t type = LibraryMAType(ma_kind & 0x7F);
        auto closes = BarPrices(chart, count, kFieldClose);
        if (!Average(*closes, middle, count, type, ma_period, 1)) return false;
        middle.SetFirstValid(ma_period);
        THLCInput in(chart, count);
        TPriceArray atr(count);
        bool ok = CallIndicatorC(in.High(), in.Low(), in.Close(), atr.ValuePtr(1), count, kCAverageTrueRange, type,
                                 atr_period, 0, 1);
        atr.SetFirstValid(atr_period);
        // At this point upper and lower hold distances, not prices: the range times each
        // multiplier, with the lower one negated so that both can be added to the middle. A middle
        // of 100, a range of 2 and multipliers of 1.5 give 3 and -3, then 103 and 97.
        ok = ok && MultiplyBands(atr, upper, lower, upper_mult, -lower_mult);
        // Adds in place, with the band as both operand and result. It has to follow MultiplyBands,
        // which supplies the distances and the index to start from.
        ok = ok && CallOperatorA(middle.ValuePtr(1), upper.ValuePtr(1), upper.ValuePtr(1), count, kOpAdd,
                                 upper.FirstValid());
        ok = ok && CallOperatorA(middle.ValuePtr(1), lower.ValuePtr(1), lower.ValuePtr(1), count, kOpAdd,
                                 lower.FirstValid());
        // A band needs both its parts, so the later index wins: a range valid from 10 and a middle
        // valid from 20 give 20. The sums made below that index stay outside the valid range.
        upper.SetFirstValid(std::max(atr.FirstValid(), middle.FirstValid()));
        lower.SetFirstValid(upper.FirstValid());
        return ok && !middle.HasNoValues() && !upper.HasNoValues() && !lower.HasNoValues();
    });
}

bool ComputeMACDHistogramSeries(const TChart& chart, TPriceArray& histogram, int32_t count, int32_t ma_kind,
                                int32_t price_kind, int32_t fast, int32_t slow, int32_t signal_period) {
    if (!Fits(count, {&histogram})) return false;
    return Guarded([&] {
        // The line and its signal are work series here; only their difference leaves this routine.
        TPriceArray line(count), signal(count);
        if (!ComputeMAOscillatorSeries(chart, line, signal, count, ma_kind, price_kind, fast, slow, signal_period))
            return false;
        // Subtracts from element 1, warm-up included, and relies on the mark to keep those values
        // out of use. Lengths of 12, 26 and 9 give a line valid from 38, a signal from 47 and so a
        // histogram from 47.
        return Marked(CallOperatorA(line.ValuePtr(1), signal.ValuePtr(1), histogram.ValuePtr(1), count, kOpSubtract, 1),
                      histogram, std::max(line.FirstValid(), signal.FirstValid()));
    });
}

bool ComputeMASeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period, int32_t price_field,
                     int32_t ma_kind) {
    if (!Fits(count, {&series})) return false;
    return Guarded([&] {
        auto prices = BarPrices(chart, count, price_field);
        // An average of bar prices has its first full window at element period, so period 20 is
        // valid from 20.
        return Marked(Average(*prices, series, count, LibraryMAType(ma_kind), period, 1), series, period);
    });
}

// An average is valid only where every value it takes in is: it starts at
// its source's first valid index f, and its first valid index is f + period
// - 1 (an average of a series valid from bar 1 is valid from its period).
bool ComputeMAOfArray(TPriceArray& source, TPriceArray& target, int32_t count, int32_t period, int32_t ma_kind) {
    // The source is checked as well as the target, because the library reads count elements from
    // it.
    if (!Fits(count, {&source, &target})) return false;
    const int32_t f = source.FirstValid();
    if (f > count) return false;
    return Guarded([&] {
        // A source valid from 5 averaged over 10 elements is valid from 14, the end of the window
        // 5 to 14.
        return Marked(Average(source, target, count, LibraryMAType(ma_kind), period, f), target, f + period - 1);
    });
}

bool ComputeDoubleMASeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period1,
                           int32_t period2, int32_t price_field, int32_t ma_kind) {
    if (!Fits(count, {&series})) return false;
    // The second average starts where the first becomes valid, so that it
    // never takes in the first one's warm-up values.
    return Guarded([&] {
        const int32_t type = LibraryMAType(ma_kind);
        auto prices = BarPrices(chart, count, price_field);
        if (!Average(*prices, series, count, type, period1, 1)) return false;
        TPriceArray first(count);
        // The second average writes into series, which still holds the first one. The copy gives
        // it a source that is not overwritten while it is being read.
        std::copy_n(series.ValuePtr(1), count, first.ValuePtr(1));
        // Periods of 10 and 5 start the second average at 10 and make the result valid from 14.
        return Marked(Average(first, series, count, type, period2, period1), series, period1 + period2 - 1);
    });
}

bool ComputeMAOscillatorSeries(const TChart& chart, TPriceArray& line, TPriceArray& signal, int32_t count,
                               int32_t ma_kind, int32_t price_kind, int32_t fast, int32_t slow,
                               int32_t signal_period) {
    if (!Fits(count, {&line, &signal})) return false;
    const int32_t field = OscillatorPriceField(price_kind);
    // An unknown price kind ends here, before -1 could be cast to a bar field.
    if (field < 0) return false;
    return Guarded([&] {
        const int32_t type = LibraryMAType(ma_kind);
        auto prices = BarPrices(chart, count, field);
        // The oscillator takes both lengths in one call, and the line counts as valid from their
        // sum: 12 and 26 give 38.
        if (!Marked(CallIndicatorA(prices->ValuePtr(1), line.ValuePtr(1), count, kAOscillator, type, fast, slow, 1),
                    line, fast + slow))
            return false;
        if (!Average(line, signal, count, type, signal_period, line.FirstValid())) return false;
        // The signal starts at the line's first valid index, so a signal period of 9 on a line
        // valid from 38 gives 47. The answer is true even if that lies beyond count, since the
        // line itself has values.
        signal.SetFirstValid(signal_period + line.FirstValid());
        return true;
    });
}

bool ComputeMAPercentBandSeries(const TChart& chart, TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                                int32_t count, int32_t period, int32_t price_field, int32_t ma_kind,
                                float upper_value, float lower_value, int32_t mode) {
    if (!Fits(count, {&middle, &upper, &lower})) return false;
    if (!ComputeMASeries(chart, middle, count, period, price_field, ma_kind)) return false;
    // The two values change meaning with the mode. In mode 1 they are distances, the lower one
    // subtracted: 2 and 2 around 100 give 102 and 98. In any other mode they are factors of the
    // middle, so the same bands need 1.02 and 0.98.
    if (mode == 1) return OffsetBands(middle, upper, lower, upper_value, lower_value);
    return MultiplyBands(middle, upper, lower, upper_value, lower_value);
}

namespace {
// The bars' `field` into `loaded`, then its simple average into `series`.
bool AverageOfBarField(const TChart& chart, int32_t field, TPriceArray& loaded, TPriceArray& series, int32_t count,
                       int32_t period) {
    if (!Fits(count, {&loaded, &series})) return false;
    return Guarded([&] {
        // The raw bar values go into an array of the caller's, so it can use them next to their
        // average.
        loaded.LoadFromChart(chart, 1, static_cast<TBarPriceField>(field));
        return Marked(Average(loaded, series, count, kLibrarySimple, period, 1), series, period);
    });
}
}  // namespace

bool ComputeOpenInterestMASeries(const TChart& chart, TPriceArray& open_interest, TPriceArray& series,
                                 int32_t count, int32_t period) {
    return AverageOfBarField(chart, kFieldOpenInterest, open_interest, series, count, period);
}

bool ComputeVolumeMASeries(const TChart& chart, TPriceArray& volume, TPriceArray& series, int32_t count,
                           int32_t period) {
    return AverageOfBarField(chart, kFieldVolume, volume, series, count, period);
}

bool ComputeForceSeries(const TChart& chart, TPriceArray& series, int32_t count) {
    if (!Fits(count, {&series})) return false;
    return Guarded([&] {
        auto closes = BarPrices(chart, count, kFieldClose);
        auto volumes = BarPrices(chart, count, kFieldVolume);
        // For this selector the second pointer is an input, the volumes, and the third is the
        // output, unlike the dynamic average. A force needs the close before it, so the series is
        // valid from 2.
        return Marked(CallIndicatorB(closes->ValuePtr(1), volumes->ValuePtr(1), series.ValuePtr(1), count, kBForce, 0,
                                     0, 0, 0, 1),
                      series, 2);
    });
}

bool ComputeROCSeries(const TChart& chart, TPriceArray& difference, TPriceArray& ratio, int32_t count,
                      int32_t look_back, bool signal_of_ratio, bool with_signal, TPriceArray& signal,
                      int32_t signal_period) {
    if (!Fits(count, {&difference, &ratio})) return false;
    // The signal is checked only when it is wanted; otherwise it is neither tested nor written.
    if (with_signal && !Fits(count, {&signal})) return false;
    return Guarded([&] {
        auto closes = BarPrices(chart, count, kFieldClose);
        const bool diff_ok = CallIndicatorA(closes->ValuePtr(1), difference.ValuePtr(1), count, kADifference,
                                            look_back, 0, 0, 1);
        if (diff_ok) difference.SetFirstValid(look_back + 1);
        // The first bar with a close look_back bars before it: 11 for a look-back of 10. The ratio
        // starts at the same index.
        const int32_t e = difference.FirstValid();
        bool ok = diff_ok && CallIndicatorA(closes->ValuePtr(1), ratio.ValuePtr(1), count, kARatio, look_back, 0, 0, e);
        if (ok) ratio.SetFirstValid(e);
        // Without a signal the answer rests on the difference. A failure of either series also
        // ends here, before the signal could read it.
        if (!with_signal || !ok) return ok && !difference.HasNoValues();
        TPriceArray& chosen = signal_of_ratio ? ratio : difference;
        if (e > count) return false;
        // Here count - look_back equals count - e + 1, the number of elements from e on. With
        // count 100 and look-back 10 that is 90 elements from 11, and a signal period of 5 makes
        // the signal valid from 16.
        if (!CallIndicatorA(chosen.ValuePtr(e), signal.ValuePtr(e), count - look_back, kAMovingAverage, kLibrarySimple,
                            signal_period, 0, 1))
            return false;
        signal.SetFirstValid(signal_period + chosen.FirstValid());
        return true;
    });
}

bool ComputeRSISeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period) {
    if (!Fits(count, {&series})) return false;
    return Guarded([&] {
        auto closes = BarPrices(chart, count, kFieldClose);
        // Period 14 needs 14 changes from close to close, and so 15 bars, which makes the first
        // valid index 15.
        return Marked(CallIndicatorA(closes->ValuePtr(1), series.ValuePtr(1), count, kARelativeStrength, period, 0, 0,
                                     1),
                      series, period + 1);
    });
}

// Smooths the bar bodies and the bar ranges twice each, first over length1 and then over length2,
// and divides one result by the other. The signal is an exponential average of that line and uses
// length2 again.
bool ComputeECOSeries(const TChart& chart, TPriceArray& line, TPriceArray& signal, int32_t count, int32_t length1,
                      int32_t length2) {
    if (!Fits(count, {&line, &signal})) return false;
    return Guarded([&] {
        auto co = BarPrices(chart, count, kFieldBody);
        auto hl = BarPrices(chart, count, kFieldRange);
        TPriceArray s1(count), s2(count), h1(count), h2(count);
        // Each exponential average is seeded at its source's first value.
        const auto smooth = [&](TPriceArray& from, TPriceArray& to, int32_t length) {
            if (!Average(from, to, count, kLibraryExponential, length, from.FirstValid())) return false;
            // An exponential average has a value from its seed on, so the target takes over its
            // source's first valid index with no period added.
            to.SetFirstValid(from.FirstValid());
            return true;
        };
        // The order matters: s1 must be filled and marked before it feeds s2, and h1 before h2.
        // The first failure skips the rest.
        if (!smooth(*co, s1, length1) || !smooth(s1, s2, length2) || !smooth(*hl, h1, length1) ||
            !smooth(h1, h2, length2))
            return false;
        const int32_t f = line.FirstValid();
        if (f > count) return false;
        if (!CallOperatorA(s2.ValuePtr(1), h2.ValuePtr(1), line.ValuePtr(1), count, kOpDivide, f)) return false;
        if (!CallIndicatorA(line.ValuePtr(f), signal.ValuePtr(f), count - f + 1, kAMovingAverage, kLibraryExponential,
                            length2, 0, 1))
            return false;
        return !line.HasNoValues();
    });
}

bool ComputeRSIMASeries(const TChart& chart, TPriceArray& rsi, TPriceArray& signal, int32_t count, int32_t period,
                        int32_t signal_period) {
    if (!Fits(count, {&rsi, &signal})) return false;
    // The signal is placed by the RSI's first valid index, so the RSI has to be complete and
    // marked before the average runs. Periods of 14 and 9 give 15 and 24.
    if (!ComputeRSISeries(chart, rsi, count, period)) return false;
    return Guarded([&] { return AverageOfValidPart(rsi, signal, count, kLibraryExponential, signal_period); });
}

bool ComputeStochasticSeries(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count, int32_t look_back,
                             int32_t k_smoothing, int32_t d_smoothing) {
    if (!Fits(count, {&k, &d})) return false;
    return Guarded([&] {
        THLCInput in(chart, count);
        // The call is handed d before k, the reverse of this routine's own parameter order, so the
        // two are easy to swap by mistake.
        if (!CallIndicatorD(in.High(), in.Low(), in.Close(), d.ValuePtr(1), k.ValuePtr(1), count,
                            kDExponentialStochastic, look_back, k_smoothing, d_smoothing, 0, 1))
            return false;
        // K is marked first because D's index is built on it: a look-back of 14 with smoothings of
        // 3 and 3 gives 17 for K and 20 for D.
        k.SetFirstValid(look_back + k_smoothing);
        d.SetFirstValid(d_smoothing + k.FirstValid());
        return !k.HasNoValues();
    });
}

bool ComputeQVOscillatorSeries(const TChart& chart, TPriceArray& stoch, TPriceArray& ma1, TPriceArray& ma2,
                               int32_t count, int32_t rsi_period, int32_t stoch_length, int32_t ma1_length,
                               int32_t ma2_length) {
    // ma2 is checked only when ma2_length is above 0; otherwise it is left untouched and may be of
    // any size.
    if (!Fits(count, {&stoch, &ma1}) || (ma2_length > 0 && !Fits(count, {&ma2}))) return false;
    return Guarded([&] {
        TPriceArray rsi(count);
        if (!ComputeRSISeries(chart, rsi, count, rsi_period)) return false;
        // Each stage starts at the first valid index of the one before, so no warm-up values are
        // passed along. With 14, 14, 3 and 3 the RSI is valid from 15, the stochastic from 28, ma1
        // from 31 and ma2 from 34.
        if (!CallIndicatorA(rsi.ValuePtr(1), stoch.ValuePtr(1), count, kAStochastic, stoch_length, 0, 0,
                            rsi.FirstValid()))
            return false;
        stoch.SetFirstValid(stoch_length + rsi_period);
        if (!Average(stoch, ma1, count, kLibrarySimple, ma1_length, stoch.FirstValid())) return false;
        ma1.SetFirstValid(ma1_length + stoch.FirstValid());
        if (ma2_length > 0) {
            if (!Average(ma1, ma2, count, kLibrarySimple, ma2_length, ma1.FirstValid())) return false;
            ma2.SetFirstValid(ma2_length + ma1.FirstValid());
            if (ma2.HasNoValues()) return false;
        }
        // Stricter than the routines that answer for their main line alone: every average asked
        // for must have values too.
        return !stoch.HasNoValues() && !ma1.HasNoValues();
    });
}

bool MultiplyBands(TPriceArray& source, TPriceArray& upper, TPriceArray& lower, float upper_factor,
                   float lower_factor) {
    // Works over the whole source, not over a caller's count, so both bands must be at least as
    // long as the source.
    const int32_t count = source.Count();
    if (!Fits(count, {&upper, &lower})) return false;
    return Guarded([&] {
        // This selector takes five float pointers: the source, two outputs and two single numbers.
        // The factors are therefore passed by address, and they live in this frame until the call
        // returns.
        if (!CallIndicatorD(source.ValuePtr(1), upper.ValuePtr(1), lower.ValuePtr(1), &upper_factor, &lower_factor,
                            count, kDBandMultiples, 0, 0, 0, 0, source.FirstValid()))
            return false;
        upper.SetFirstValid(source.FirstValid());
        lower.SetFirstValid(source.FirstValid());
        return !upper.HasNoValues();
    });
}

bool OffsetBands(TPriceArray& source, TPriceArray& upper, TPriceArray& lower, float upper_offset,
                 float lower_offset) {
    try {
        // Adds the offsets without the library. Elements past the end of a band are skipped, so
        // unlike MultiplyBands it accepts bands shorter than the source.
        for (int32_t i = source.FirstValid(); i <= source.Count(); ++i) {
            const float v = source.GetValue(i);
            if (i <= upper.Count()) upper.SetValue(i, v + upper_offset);
            // The lower offset is subtracted, so callers pass a positive distance for a band below
            // the source.
            if (i <= lower.Count()) lower.SetValue(i, v - lower_offset);
        }
        upper.SetFirstValid(source.FirstValid());
        lower.SetFirstValid(source.FirstValid());
        return !upper.HasNoValues();
    } catch (const std::exception&) {
        // Both marks are reset together, so a band that was only partly written does not keep an
        // index from an earlier run.
        upper.SetFirstValid(0);
        lower.SetFirstValid(0);
        return false;
    }
}
