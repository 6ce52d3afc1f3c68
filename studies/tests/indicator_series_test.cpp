// Indicator series over a chart built in memory: first valid indexes, values
// worked out by hand and failures.
#include "studies/indicator_series.h"

#include "core/price_array.h"
#include "core/tests/recording_log.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

using series_fixtures::TFailingLibrary;
using series_fixtures::WavyChart;

namespace {

// Both the bar count of the chart and the size of the output arrays. Bars and array elements are
// counted from 1, so 50 is the last valid index and 51 is the first length that cannot fit.
constexpr int kIndicatorSeriesBars = 50;
// Short enough that secondary lines also start inside the chart: the latest start in kCases is the
// second average of the QV oscillator, at 3 + 3 + 5 + 5 = 16 of 50.
constexpr int kLen = 5;

// True range of bar i: the high-low span at bar 1, widened to the previous
// close afterwards.
double TrueRange(const TChart& chart, int i) {
    const double h = chart.GetHigh(i), l = chart.GetLow(i);
    // Bar 1 has no previous close, and the lookup below would ask for bar 0.
    if (i == 1) return h - l;
    // A gap widens the range: high 12, low 11 and a previous close of 9 give max(1, 3, 2) = 3, not
    // the span of 1.
    const double c = chart.GetClose(i - 1);
    return std::max({h - l, std::fabs(h - c), std::fabs(l - c)});
}

// Both ends are included, so MeanClose(chart, 1, 5) divides by 5. The caller must keep `to` at or
// after `from`; with `to` one below `from` the divisor would be 0.
double MeanClose(const TChart& chart, int from, int to) {
    double sum = 0;
    for (int i = from; i <= to; ++i) sum += chart.GetClose(i);
    return sum / (to - from + 1);
}

// One routine run with `len` as its governing length; `main` is the output
// whose first valid index is checked.
struct SeriesCase {
    const char* name;
    // Returns the routine's own result, in many cases joined by && with checks on its secondary
    // outputs. A false in the success test can therefore mean either a refused computation or a
    // secondary line with the wrong start or value.
    std::function<bool(const TChart&, int len, TPriceArray& main)> run;
    // A function of the length rather than a number, because the tests evaluate it at 5 for the
    // expected index and at 51 to find out whether the length governs the start at all.
    std::function<int(int len)> first_valid;
    const char* failing_call;   // the wrapper's name in the log, nullptr: no library call
};

// Scratch output for the lines a case does not hand back. It has the full bar count, since the
// routines refuse outputs shorter than the count they are given.
TPriceArray A() { return TPriceArray(kIndicatorSeriesBars); }

// Three tests walk this table: with a length that fits, with one longer than the chart and with a
// failing library. The lambdas run inside those tests, so building the table computes nothing. A
// new routine gets all three checks from one entry.
const SeriesCase kCases[] = {
    {"ATR", [](const TChart& c, int n, TPriceArray& m) { return ComputeATRSeries(c, m, kIndicatorSeriesBars, n); },
     [](int n) { return n + 1; }, "Indicator C"},
    {"ADX", [](const TChart& c, int n, TPriceArray& m) { return ComputeADXSeries(c, m, kIndicatorSeriesBars, n, 3); },
     [](int n) { return n + 3 + 1; }, "Indicator C"},
    {"CCI", [](const TChart& c, int n, TPriceArray& m) { return ComputeCCISeries(c, m, kIndicatorSeriesBars, n); },
     [](int n) { return 2 * n; }, "Indicator C"},
    {"CCI signal",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray cci = A();
         // The signal starts 3 bars after the CCI, whose own first index is 2 * len: for a length
         // of 5 that is 10 for the CCI and 13 for its signal.
         return ComputeCCIWithSignalSeries(c, cci, m, kIndicatorSeriesBars, n, 3);
     },
     [](int n) { return 3 + 2 * n; }, "Indicator C"},
    {"DI",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray minus = A();
         // The && order matters: the start of the second line is compared after the routine has
         // succeeded and marked both. For a length of 5 both lines must start at 6.
         return ComputeDISeries(c, m, minus, kIndicatorSeriesBars, n) && minus.FirstValid() == m.FirstValid();
     },
     [](int n) { return n + 1; }, "Indicator D"},
    {"DyMA band",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray middle = A(), lower = A();
         // The upper band is the checked output and the lower one must start with it, at len
         // itself. The trend routines further down start one bar later, at len + 1.
         return ComputeDyMABandSeries(c, middle, m, lower, kIndicatorSeriesBars, n, 0.6f, 1.05f, 0.95f) &&
                lower.FirstValid() == n;
     },
     [](int n) { return n; }, "Indicator B"},
    {"QV stochastic",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray d = A();
         // K needs len + 3 + 3 bars and D a further 4, so a length of 5 puts K at 11 and D at 15.
         return ComputeQVStochasticSeries(c, m, d, kIndicatorSeriesBars, n, 3, 3, 4) && d.FirstValid() == 4 + m.FirstValid();
     },
     [](int n) { return n + 6; }, "Indicator C"},
    {"DTF trend",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray dyma = A();
         // The average comes first in the argument list and the trend second; here the trend is
         // the checked output. Both start at len + 1, one bar later than the bands built on the
         // same kind of average.
         return ComputeDTFSeries(c, dyma, m, kIndicatorSeriesBars, n, 2, 0.6f) && dyma.FirstValid() == n + 1;
     },
     [](int n) { return n + 1; }, "Indicator B"},
    {"DyMA run",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray trend = A();
         // Takes the average before the trend as well, but here the average is the checked output
         // and the trend is the secondary one.
         return ComputeDyMASeries(c, m, trend, kIndicatorSeriesBars, n, 2, 0.6f, false) && trend.FirstValid() == n + 1;
     },
     [](int n) { return n + 1; }, "Indicator B"},
    {"HVR", [](const TChart& c, int n, TPriceArray& m) { return ComputeHVRSeries(c, m, kIndicatorSeriesBars, 3, n); },
     [](int n) { return n + 1; }, "HVR"},
    {"Keltner",
     [](const TChart& c, int n, TPriceArray& m) {
         // The bands need both the middle line, of length 4, and the range average, of length len,
         // so they start at the later of the two: max(5, 4) = 5, while the middle line already
         // starts at 4.
         TPriceArray middle = A(), lower = A();
         // Bit 7 of the kind is not part of it.
         return ComputeKeltnerSeries(c, middle, m, lower, kIndicatorSeriesBars, n, 4, 0x80, 2.0f, 2.0f) &&
                lower.FirstValid() == m.FirstValid() && middle.FirstValid() == 4;
     },
     [](int n) { return std::max(n, 4); }, "Indicator A"},
    {"MACD histogram",
     [](const TChart& c, int n, TPriceArray& m) { return ComputeMACDHistogramSeries(c, m, kIndicatorSeriesBars, 1, 0, 3, n, 4); },
     [](int n) { return 4 + 3 + n; }, "Indicator A"},
    {"MA", [](const TChart& c, int n, TPriceArray& m) { return ComputeMASeries(c, m, kIndicatorSeriesBars, n, kFieldClose, 0); },
     [](int n) { return n; }, "Indicator A"},
    {"MA of array",
     [](const TChart& c, int n, TPriceArray& m) {
         // The source array is valid from bar 1, so the average of it starts at len, just as an
         // average taken straight from the chart does.
         auto closes = TPriceArray::CreateFromChart(c, kIndicatorSeriesBars, 1, kFieldClose);
         return ComputeMAOfArray(*closes, m, kIndicatorSeriesBars, n, 1);
     },
     [](int n) { return n; }, "Indicator A"},
    {"double MA",
     [](const TChart& c, int n, TPriceArray& m) { return ComputeDoubleMASeries(c, m, kIndicatorSeriesBars, n, 3, kFieldHigh, 0); },
     [](int n) { return n + 3 - 1; }, "Indicator A"},
    {"MA oscillator",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray signal = A();
         // The line waits for the longer average, 3 + 5 = 8, and the signal for 4 bars more, 12.
         // The price field of 2 stands for the typical price.
         return ComputeMAOscillatorSeries(c, m, signal, kIndicatorSeriesBars, 0, 2, 3, n, 4) &&
                signal.FirstValid() == 4 + m.FirstValid();
     },
     [](int n) { return 3 + n; }, "Indicator A"},
    {"MA percent band multiplied",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray middle = A(), lower = A();
         // The closing 0 makes 1.1 and 0.9 factors of the average; the next case passes 1 there
         // and the same two arguments become distances.
         return ComputeMAPercentBandSeries(c, middle, m, lower, kIndicatorSeriesBars, n, kFieldClose, 0, 1.1f, 0.9f, 0);
     },
     [](int n) { return n; }, "Indicator A"},
    {"MA percent band offset",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray middle = A(), lower = A();
         return ComputeMAPercentBandSeries(c, middle, m, lower, kIndicatorSeriesBars, n, kFieldClose, 0, 2.0f, 3.0f, 1);
     },
     [](int n) { return n; }, "Indicator A"},
    {"open interest MA",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray oi = A();
         // The raw open interest is copied out next to its average. Bar 3 lies before the
         // average's first index of 5, so the check also shows that the copy does not wait for the
         // average.
         return ComputeOpenInterestMASeries(c, oi, m, kIndicatorSeriesBars, n) && oi.GetValue(3) == c.GetBar(3).OpenInterest;
     },
     [](int n) { return n; }, "Indicator A"},
    {"volume MA",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray volume = A();
         return ComputeVolumeMASeries(c, volume, m, kIndicatorSeriesBars, n) && volume.GetValue(7) == c.GetBar(7).Volume;
     },
     [](int n) { return n; }, "Indicator A"},
    {"force", [](const TChart& c, int, TPriceArray& m) { return ComputeForceSeries(c, m, kIndicatorSeriesBars); },
     [](int) { return 2; }, "Indicator B"},
    {"ROC difference",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray ratio = A(), signal = A();
         // The first flag bases the signal on the ratio instead of the difference and the second
         // asks for a signal at all. Difference and ratio start at 6 for a length of 5, the signal
         // at 10.
         return ComputeROCSeries(c, m, ratio, kIndicatorSeriesBars, n, true, true, signal, 4) &&
                ratio.FirstValid() == n + 1 && signal.FirstValid() == 4 + n + 1;
     },
     [](int n) { return n + 1; }, "Indicator A"},
    {"RSI", [](const TChart& c, int n, TPriceArray& m) { return ComputeRSISeries(c, m, kIndicatorSeriesBars, n); },
     [](int n) { return n + 1; }, "Indicator A"},
    {"RSI MA",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray signal = A();
         // RSI needs len price moves and so starts at len + 1 = 6; its average starts 3 bars
         // later, at 9.
         return ComputeRSIMASeries(c, m, signal, kIndicatorSeriesBars, n, 3) && signal.FirstValid() == 3 + n + 1;
     },
     [](int n) { return n + 1; }, "Indicator A"},
    {"stochastic",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray d = A();
         // K starts at len + 3 = 8 and D another 3 bars later, at 11.
         return ComputeStochasticSeries(c, m, d, kIndicatorSeriesBars, n, 3, 3) && d.FirstValid() == 3 + m.FirstValid();
     },
     [](int n) { return n + 3; }, "Indicator D"},
    {"QV oscillator",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray stoch = A(), ma2 = A();
         // Three lines in a chain, each waiting for the one before: for a length of 5 the
         // stochastic starts at 10, its first average at 13 and the second at 16.
         return ComputeQVOscillatorSeries(c, stoch, m, ma2, kIndicatorSeriesBars, n, 5, 3, 3) &&
                stoch.FirstValid() == 5 + n && ma2.FirstValid() == 3 + m.FirstValid();
     },
     [](int n) { return 3 + 5 + n; }, "Indicator A"},
    {"ECO",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray signal = A();
         // Both lines filled up to the last bar.
         return ComputeECOSeries(c, m, signal, kIndicatorSeriesBars, n, 3) && m.GetValue(kIndicatorSeriesBars) != 0 &&
                signal.GetValue(kIndicatorSeriesBars) != 0;
     },
     [](int) { return 1; }, "Indicator A"},
    {"Bollinger",
     [](const TChart& c, int n, TPriceArray& m) {
         TPriceArray middle = A(), lower = A(), b = A(), w = A();
         // The two lengths are len and 4, and the lines start at the longer one, 5. There is no
         // wrapper name in this entry, so the test with the failing library passes it by.
         return ComputeBollingerSeries(c, m, middle, lower, b, w, kIndicatorSeriesBars, n, 4, 0, 0, 2.0f, 2.0f) &&
                middle.FirstValid() == m.FirstValid() && w.FirstValid() == m.FirstValid();
     },
     [](int n) { return std::max(n, 4); }, nullptr},
    {"monotonic ATR",
     [](const TChart& c, int n, TPriceArray& m) {
         // The start date is that of bar 3, before the range average has a value at len + 1. The
         // warm-up therefore decides the first index, len + 2 = 7, and a length past the chart
         // makes the routine fail.
         return ComputeMonotonicATRSeries(c, m, kIndicatorSeriesBars, c.GetBar(3).Date, true, n, 2.0);
     },
     [](int n) { return n + 2; }, "Indicator C"},
};

}  // namespace

TEST(IndicatorSeries, EachMarksItsFirstValidIndex) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    for (const auto& c : kCases) {
        // A fresh output for each case, so an index left by the case before cannot pass for this
        // one's.
        TPriceArray main(kIndicatorSeriesBars);
        EXPECT_TRUE(c.run(*chart, kLen, main)) << c.name;
        EXPECT_EQ(main.FirstValid(), c.first_valid(kLen)) << c.name;
    }
}

// Length 51 on 50 bars is the tightest failure: an average that starts at its own length would
// need just one bar more. The routines must refuse it rather than return true with no valid value.
TEST(IndicatorSeries, EachFailsWhenItsLengthPassesTheBars) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    for (const auto& c : kCases) {
        // Skips the force index, which starts at 2, and ECO, which starts at 1, whatever the
        // length.
        if (c.first_valid(kIndicatorSeriesBars + 1) <= kIndicatorSeriesBars) continue;   // no length governs where the values start
        TPriceArray main(kIndicatorSeriesBars);
        EXPECT_FALSE(c.run(*chart, kIndicatorSeriesBars + 1, main)) << c.name;
    }
}

TEST(IndicatorSeries, EachFailsWithOneLogLineWhenTheLibraryFails) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    // Stays alive for the whole loop, so each case below runs against the failing library.
    TFailingLibrary failing;
    for (const auto& c : kCases) {
        if (!c.failing_call) continue;
        // A new log per case starts empty, which lets the count below speak for this routine
        // alone.
        TRecordingLog log;
        TPriceArray main(kIndicatorSeriesBars);
        EXPECT_FALSE(c.run(*chart, kLen, main)) << c.name;
        // Exactly one line means that a routine with several library steps stops at the first that
        // fails. It is an ASSERT because the next statement reads lines[0], which does not exist
        // in an empty log.
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        // The name expected is that of the first wrapper to fail. The CCI with a signal names the
        // CCI's wrapper, Indicator C, and not the one that plain averages report, Indicator A.
        EXPECT_NE(log.lines[0].second.find(std::string("called from ") + c.failing_call), std::string::npos)
            << c.name << ": " << log.lines[0].second;
    }
}

TEST(IndicatorSeries, OutputsShorterThanTheCountAreRefused) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    // One element short is enough for a refusal; the other two arrays have the full size, so they
    // cannot be the cause.
    TPriceArray shorter(kIndicatorSeriesBars - 1), upper(kIndicatorSeriesBars), lower(kIndicatorSeriesBars);
    EXPECT_FALSE(ComputeMASeries(*chart, shorter, kIndicatorSeriesBars, 5, kFieldClose, 0));
    EXPECT_FALSE(ComputeRSISeries(*chart, shorter, kIndicatorSeriesBars, 5));
    TPriceArray source(kIndicatorSeriesBars);
    // Here an upper band shorter than its source is refused, while the Bands test below has
    // OffsetBands accept a lower band of 4 for a source of 6 and stop at its end.
    EXPECT_FALSE(MultiplyBands(source, shorter, lower, 1, 1));
    // The output is long enough this time, so the count of 0 alone must lead to the refusal.
    EXPECT_FALSE(ComputeMASeries(*chart, upper, 0, 5, kFieldClose, 0));
}

TEST(IndicatorSeries, MovingAverageKindsFollowTheLibraryTable) {
    // Kinds used by the studies differ from the library's codes: simple is 0 here and 2 there,
    // exponential is 1 here and 0 there. Passing a kind on without this mapping would pick the
    // wrong average.
    EXPECT_EQ(LibraryMAType(0), 2);
    EXPECT_EQ(LibraryMAType(1), 0);
    // -1 marks a kind without a library code; 0 could not serve for that, since it is a valid
    // code.
    EXPECT_EQ(LibraryMAType(2), -1);
    EXPECT_EQ(OscillatorPriceField(0), kFieldClose);
    EXPECT_EQ(OscillatorPriceField(1), kFieldMidpoint);
    EXPECT_EQ(OscillatorPriceField(2), kFieldTypical);
    EXPECT_EQ(OscillatorPriceField(3), -1);

    auto chart = WavyChart(kIndicatorSeriesBars);
    TPriceArray simple(kIndicatorSeriesBars), exponential(kIndicatorSeriesBars);
    ASSERT_TRUE(ComputeMASeries(*chart, simple, kIndicatorSeriesBars, 5, kFieldClose, 0));
    ASSERT_TRUE(ComputeMASeries(*chart, exponential, kIndicatorSeriesBars, 5, kFieldClose, 1));
    // The first valid value must already average a full window, bars 1 to 5.
    EXPECT_NEAR(simple.GetValue(5), MeanClose(*chart, 1, 5), 1e-4);
    // The last window is bars 46 to 50, hence the count minus 4. It shows that the output is
    // filled right up to its end.
    EXPECT_NEAR(simple.GetValue(kIndicatorSeriesBars), MeanClose(*chart, kIndicatorSeriesBars - 4, kIndicatorSeriesBars), 1e-4);
    // The average is seeded with the first close and not with a simple average of the first 5. The
    // weight for length 5 is 2 / (5 + 1) = 1/3, so a close 3 above the average moves it up by 1.
    double ema = chart->GetClose(1);
    for (int i = 2; i <= 10; ++i) ema = ema + (chart->GetClose(i) - ema) * 2.0 / 6.0;
    EXPECT_NEAR(exponential.GetValue(10), ema, 1e-3);
    TPriceArray unknown(kIndicatorSeriesBars);
    // Created after the two averages that succeed, so the single line counted below belongs to the
    // unknown kind 7.
    TRecordingLog log;
    EXPECT_FALSE(ComputeMASeries(*chart, unknown, kIndicatorSeriesBars, 5, kFieldClose, 7));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(ATRSeries, SimpleAverageOfTrueRangeFromLengthPlusOne) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    TPriceArray atr(kIndicatorSeriesBars);
    ASSERT_TRUE(ComputeATRSeries(*chart, atr, kIndicatorSeriesBars, 14));
    // 14 true ranges are averaged and the first one used is that of bar 2, the first bar with a
    // previous close: bars 2 to 15 make 14.
    EXPECT_EQ(atr.FirstValid(), 15);
    // The first valid bar, one in the middle and the last, so that an error at either end of the
    // output shows up.
    for (int bar : {15, 30, kIndicatorSeriesBars}) {
        double sum = 0;
        // From bar - 13 to bar is 14 bars. At bar 15 the window begins at 2, which leaves out the
        // plain high-low span of bar 1.
        for (int i = bar - 13; i <= bar; ++i) sum += TrueRange(*chart, i);
        EXPECT_NEAR(atr.GetValue(bar), sum / 14, 1e-4) << "bar " << bar;
    }
}

TEST(RSISeries, WilderAveragesOfTheCloseMoves) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    TPriceArray rsi(kIndicatorSeriesBars);
    ASSERT_TRUE(ComputeRSISeries(*chart, rsi, kIndicatorSeriesBars, 14));
    double up = 0, down = 0;
    // A move needs a previous close, so the first 14 moves belong to bars 2 to 15 and the first
    // RSI falls on bar 15.
    for (int i = 2; i <= 15; ++i) {
        up += chart->GetUpClose(i);
        down += chart->GetDownClose(i);
    }
    up /= 14;
    down /= 14;
    // Both sums are taken as positive amounts. Average gains of 2 against losses of 1 give 100 -
    // 100 / (2 + 1) = 66.67.
    EXPECT_NEAR(rsi.GetValue(15), 100 - 100 / (up / down + 1), 1e-3);
    // After the seed each average keeps 13/14 of its old value and takes 1/14 of the new move. Bar
    // 16 is the first where this differs from a simple average over the last 14 moves, so it tells
    // the two methods apart.
    up = (chart->GetUpClose(16) + 13 * up) / 14;
    down = (chart->GetDownClose(16) + 13 * down) / 14;
    EXPECT_NEAR(rsi.GetValue(16), 100 - 100 / (up / down + 1), 1e-3);
}

TEST(BollingerSeries, BandsAroundTheAverageAndTheirFailure) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    TPriceArray upper(kIndicatorSeriesBars), middle(kIndicatorSeriesBars), lower(kIndicatorSeriesBars), b(kIndicatorSeriesBars), w(kIndicatorSeriesBars);
    // The multipliers differ, 2 above and 1 below, so swapping them would move both bands and fail
    // the checks.
    ASSERT_TRUE(ComputeBollingerSeries(*chart, upper, middle, lower, b, w, kIndicatorSeriesBars, 10, 10, 0, 0, 2.0f, 1.0f));
    // With a length of 10, the window that ends at bar 40 starts at bar 31.
    const double mean = MeanClose(*chart, 31, 40);
    double var = 0;
    for (int i = 31; i <= 40; ++i) var += (chart->GetClose(i) - mean) * (chart->GetClose(i) - mean);
    // Divides by the full 10 and not by 9: the bands use the deviation of the window itself, not a
    // sample estimate.
    const double dev = std::sqrt(var / 10);
    EXPECT_NEAR(middle.GetValue(40), mean, 1e-3);
    EXPECT_NEAR(upper.GetValue(40), mean + 2 * dev, 1e-3);
    EXPECT_NEAR(lower.GetValue(40), mean - dev, 1e-3);

    // Declared after the successful run, so what it records comes from the call with length 0.
    TRecordingLog log;
    EXPECT_FALSE(ComputeBollingerSeries(*chart, upper, middle, lower, b, w, kIndicatorSeriesBars, 0, 10, 0, 0, 2.0f, 1.0f));
    ASSERT_EQ(log.lines.size(), 1u);
    // Bollinger has no library wrapper in kCases, yet its own failure is reported in the same
    // "called from" form, under its own name.
    EXPECT_NE(log.lines[0].second.find("called from Bollinger"), std::string::npos);
}

TEST(Bands, OffsetAndMultipliedFromTheSourcesFirstValue) {
    TPriceArray source(6), upper(6), lower(4);
    for (int i = 1; i <= 6; ++i) source.SetValue(i, static_cast<float>(10 * i));
    // Elements 1 and 2 keep their values 10 and 20 but no longer count as valid, so the bands must
    // not be built from them.
    source.SetFirstValid(3);
    ASSERT_TRUE(OffsetBands(source, upper, lower, 1.5f, 2.0f));
    // Below the source's first valid index the band keeps the 0 it started with; an offset applied
    // there would have given 20 + 1.5 = 21.5.
    EXPECT_EQ(upper.GetValue(2), 0);
    // 30 + 1.5 is exact in a float, so plain equality is good enough here.
    EXPECT_EQ(upper.GetValue(3), 31.5f);
    EXPECT_EQ(upper.GetValue(6), 61.5f);
    EXPECT_EQ(lower.GetValue(4), 38.0f);   // the shorter band stops at its own count
    EXPECT_EQ(upper.FirstValid(), 3);
    EXPECT_EQ(lower.FirstValid(), 3);

    TPriceArray up2(6), low2(6);
    ASSERT_TRUE(MultiplyBands(source, up2, low2, 1.5f, 0.5f));
    EXPECT_FLOAT_EQ(up2.GetValue(4), 60.0f);
    EXPECT_FLOAT_EQ(low2.GetValue(6), 30.0f);
    EXPECT_EQ(up2.FirstValid(), 3);

    // An index one past the 6 elements is how an array says that it holds no valid value.
    source.SetFirstValid(7);
    EXPECT_FALSE(OffsetBands(source, upper, lower, 1, 1)) << "a source without values";
}

TEST(MonotonicATRSeries, LongStopNeverFallsShortStopNeverRises) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    TPriceArray atr(kIndicatorSeriesBars);
    // Computed separately with the same length of 5, to work out the expected first stop. It is
    // valid from bar 6, so the value at bar 9 used below can be relied on.
    ASSERT_TRUE(ComputeATRSeries(*chart, atr, kIndicatorSeriesBars, 5));
    for (bool is_long : {true, false}) {
        TPriceArray stop(kIndicatorSeriesBars);
        ASSERT_TRUE(ComputeMonotonicATRSeries(*chart, stop, kIndicatorSeriesBars, chart->GetBar(10).Date, is_long, 5, 2.0));
        // The stop already has its starting value at bar 10, but the valid range begins one bar
        // later.
        EXPECT_EQ(stop.FirstValid(), 11);
        // The first stop comes from the bar before the start date: 2 average ranges under the low
        // of bar 9 for a long position, the same distance over its high for a short one.
        const double first = is_long ? chart->GetLow(9) - 2.0 * atr.GetValue(9)
                                     : chart->GetHigh(9) + 2.0 * atr.GetValue(9);
        EXPECT_NEAR(stop.GetValue(10), first, 1e-4);
        // A stop stuck at its first value would meet the comparisons below as well, so the changes
        // are counted and at least one is required.
        int moved = 0;
        for (int i = 11; i <= kIndicatorSeriesBars; ++i) {
            // The gtest macros are built so that an else after them still belongs to this if,
            // which is why the two branches need no braces.
            if (is_long) EXPECT_GE(stop.GetValue(i), stop.GetValue(i - 1)) << "bar " << i;
            else EXPECT_LE(stop.GetValue(i), stop.GetValue(i - 1)) << "bar " << i;
            moved += stop.GetValue(i) != stop.GetValue(i - 1);
        }
        EXPECT_GT(moved, 0) << "the stop follows the prices";
    }
    TPriceArray stop(kIndicatorSeriesBars);
    // No bar precedes this start, so there is nothing to take the first stop from and the routine
    // must refuse it.
    EXPECT_FALSE(ComputeMonotonicATRSeries(*chart, stop, kIndicatorSeriesBars, chart->GetBar(1).Date - 3, true, 5, 2.0))
        << "a start before the chart's first bar";
}

namespace {

// The window is the `period` bars that end at `bar`, so `bar` must be at least `period`; otherwise
// the loop would ask for bars below 1. Works for any bar field, volume and open interest included.
double Sma(const TChart& chart, TBarPriceField field, int period, int bar) {
    double sum = 0;
    for (int i = bar - period + 1; i <= bar; ++i) sum += BarPrice(chart.GetBar(i), field);
    return sum / period;
}

// Averages the true ranges directly and so is defined from bar == period on, where the window
// includes the plain high-low span of bar 1.
double SmaATR(const TChart& chart, int period, int bar) {
    double sum = 0;
    for (int i = bar - period + 1; i <= bar; ++i) sum += TrueRange(chart, i);
    return sum / period;
}

// A value the routine computed at bar 30 and the same worked out from the
// bars.
struct ValueCase {
    const char* name;
    std::function<float(const TChart&)> computed;
    std::function<double(const TChart&)> expected;
};

// Well past the warm-up of the cases below and well before the last bar. The worked-out values
// reach back to bar 22 at the furthest, so none depends on how a series was seeded.
constexpr int kAt = 30;

const ValueCase kValues[] = {
    {"force",
     [](const TChart& c) {
         TPriceArray f = A();
         ComputeForceSeries(c, f, kIndicatorSeriesBars);
         return f.GetValue(kAt);
     },
     [](const TChart& c) { return c.GetBar(kAt).Volume * (double(c.GetClose(kAt)) - c.GetClose(kAt - 1)); }},
    {"ROC difference",
     [](const TChart& c) {
         TPriceArray d = A(), r = A(), s = A();
         // The second flag is false, so no signal is asked for; the case reads the difference,
         // close 30 minus close 25.
         ComputeROCSeries(c, d, r, kIndicatorSeriesBars, 5, true, false, s, 4);
         return d.GetValue(kAt);
     },
     [](const TChart& c) { return double(c.GetClose(kAt)) - c.GetClose(kAt - 5); }},
    {"ROC ratio's signal",
     [](const TChart& c) {
         TPriceArray d = A(), r = A(), s = A();
         // With both flags set the signal averages the ratio. That ratio is a percentage: a close
         // of 110 against 100 five bars earlier counts as 110, not as 10.
         ComputeROCSeries(c, d, r, kIndicatorSeriesBars, 5, true, true, s, 4);
         return s.GetValue(kAt);
     },
     [](const TChart& c) {
         double sum = 0;
         for (int i = kAt - 3; i <= kAt; ++i) sum += 100.0 * c.GetClose(i) / c.GetClose(i - 5);
         return sum / 4;
     }},
    {"Keltner upper",
     [](const TChart& c) {
         TPriceArray m = A(), u = A(), l = A();
         // Length 4 belongs to the range average and 5 to the middle line. Unequal lengths and
         // unequal multipliers, 2 above and 1.5 below, make swapped arguments show.
         ComputeKeltnerSeries(c, m, u, l, kIndicatorSeriesBars, 4, 5, 0, 2.0f, 1.5f);
         return u.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldClose, 5, kAt) + 2 * SmaATR(c, 4, kAt); }},
    {"Keltner lower",
     [](const TChart& c) {
         TPriceArray m = A(), u = A(), l = A();
         ComputeKeltnerSeries(c, m, u, l, kIndicatorSeriesBars, 4, 5, 0, 2.0f, 1.5f);
         return l.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldClose, 5, kAt) - 1.5 * SmaATR(c, 4, kAt); }},
    {"MA oscillator of the midpoints",
     [](const TChart& c) {
         TPriceArray line = A(), signal = A();
         // Kind 0 is the simple average and price field 1 the midpoint; 3 and 6 are the fast and
         // slow lengths. The signal's length of 4 has no effect on the line that is read.
         ComputeMAOscillatorSeries(c, line, signal, kIndicatorSeriesBars, 0, 1, 3, 6, 4);
         return line.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldMidpoint, 3, kAt) - Sma(c, kFieldMidpoint, 6, kAt); }},
    {"MACD histogram",
     [](const TChart& c) {
         TPriceArray h = A();
         ComputeMACDHistogramSeries(c, h, kIndicatorSeriesBars, 0, 0, 3, 6, 4);
         return h.GetValue(kAt);
     },
     [](const TChart& c) {
         // The MACD line itself, fast minus slow average. It is needed at four bars because the
         // signal averages it.
         const auto line = [&](int i) { return Sma(c, kFieldClose, 3, i) - Sma(c, kFieldClose, 6, i); };
         double signal = 0;
         // Adds a quarter of each line value from bars 27 to 30, which gives their simple average.
         // The histogram is the line at bar 30 minus that.
         for (int i = kAt - 3; i <= kAt; ++i) signal += line(i) / 4;
         return line(kAt) - signal;
     }},
    {"MA percent band multiplied",
     [](const TChart& c) {
         TPriceArray m = A(), u = A(), l = A();
         ComputeMAPercentBandSeries(c, m, u, l, kIndicatorSeriesBars, 5, kFieldClose, 0, 1.1f, 0.9f, 0);
         return u.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldClose, 5, kAt) * 1.1; }},
    {"MA percent band offset",
     [](const TChart& c) {
         TPriceArray m = A(), u = A(), l = A();
         // With the last argument 1, the 2 and 3 are amounts added above and subtracted below. The
         // lower band is read, so a mix-up with the upper distance would be off by 1.
         ComputeMAPercentBandSeries(c, m, u, l, kIndicatorSeriesBars, 5, kFieldClose, 0, 2.0f, 3.0f, 1);
         return l.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldClose, 5, kAt) - 3.0; }},
    {"double MA",
     [](const TChart& c) {
         TPriceArray s = A();
         ComputeDoubleMASeries(c, s, kIndicatorSeriesBars, 5, 3, kFieldHigh, 0);
         return s.GetValue(kAt);
     },
     [](const TChart& c) {
         double sum = 0;
         // Three averages of 5 highs each, ending at bars 28, 29 and 30; the second average takes
         // these as its input.
         for (int i = kAt - 2; i <= kAt; ++i) sum += Sma(c, kFieldHigh, 5, i);
         return sum / 3;
     }},
    {"open interest MA",
     [](const TChart& c) {
         TPriceArray oi = A(), s = A();
         ComputeOpenInterestMASeries(c, oi, s, kIndicatorSeriesBars, 5);
         return s.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldOpenInterest, 5, kAt); }},
    {"volume MA",
     [](const TChart& c) {
         TPriceArray v = A(), s = A();
         ComputeVolumeMASeries(c, v, s, kIndicatorSeriesBars, 5);
         return s.GetValue(kAt);
     },
     [](const TChart& c) { return Sma(c, kFieldVolume, 5, kAt); }},
    {"DyMA band upper",
     [](const TChart& c) {
         TPriceArray m = A(), u = A(), l = A();
         ComputeDyMABandSeries(c, m, u, l, kIndicatorSeriesBars, 5, 0.6f, 1.05f, 0.95f);
         // The average is not worked out again here. The case checks just that the upper band is
         // 1.05 times the middle line, so the difference is compared with 0.
         return u.GetValue(kAt) - 1.05f * m.GetValue(kAt);
     },
     [](const TChart&) { return 0.0; }},
};

}  // namespace

TEST(IndicatorSeries, ValuesWorkedOutFromTheBars) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    for (const auto& c : kValues) {
        const double expected = c.expected(*chart);
        // The tolerance grows with the value, because these are floats: 0.5 for an expected 5000,
        // but 0.0001 for anything of size 1 or less.
        EXPECT_NEAR(c.computed(*chart), expected, 1e-4 * std::max(1.0, std::fabs(expected))) << c.name;
    }
}

TEST(IndicatorSeries, OptionalOutputsAreLeftAlone) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    // The second average gets an array of one element, too short for 50 bars. The call can succeed
    // only if the routine neither checks nor fills an output that was not asked for.
    TPriceArray stoch(kIndicatorSeriesBars), ma1(kIndicatorSeriesBars), ma2(1);
    // A marker that would be lost if the routine cleared or wrote the array.
    ma2.SetValue(1, 42);
    // The final 0 is the length of the second average and switches it off.
    ASSERT_TRUE(ComputeQVOscillatorSeries(*chart, stoch, ma1, ma2, kIndicatorSeriesBars, 5, 5, 3, 0)) << "no slow line asked for";
    EXPECT_EQ(ma2.GetValue(1), 42);
    EXPECT_EQ(ma2.FirstValid(), 1);

    // The choice between ratio and difference must not matter when the signal itself is off.
    for (bool of_ratio : {true, false}) {
        TPriceArray difference(kIndicatorSeriesBars), ratio(kIndicatorSeriesBars), signal(1);
        ASSERT_TRUE(ComputeROCSeries(*chart, difference, ratio, kIndicatorSeriesBars, 5, of_ratio, false, signal, 4));
        EXPECT_EQ(signal.GetValue(1), 0);
        EXPECT_EQ(signal.FirstValid(), 1);
    }
}

namespace {

// An exponential average of `value(i)` seeded at bar `seed`, at bar `at`.
double EmaBy(int period, int seed, int at, const std::function<double(int)>& value) {
    // Period 3 gives a weight of 0.5, period 5 gives 1/3. When `at` equals `seed` the loop does
    // not run and the seed value is returned.
    const double k = 2.0 / (period + 1);
    double e = value(seed);
    for (int i = seed + 1; i <= at; ++i) e = e * (1 - k) + k * value(i);
    return e;
}

double ForceAt(const TChart& c, int i) {
    // Needs a previous close, so `i` starts at 2. The cast makes the subtraction happen in double
    // before the product with the volume.
    return c.GetBar(i).Volume * (double(c.GetClose(i)) - c.GetClose(i - 1));
}

// A series that averages another series: the first bar at which every value
// it averages is valid, and its value there worked out from the bars.
struct WarmUpCase {
    const char* name;
    std::function<bool(const TChart&, TPriceArray&)> run;
    // A plain number, unlike the function in SeriesCase, because each case here fixes its own
    // lengths.
    int first_valid;
    // Checked at the first valid bar because a warm-up value taken in by mistake weighs most there
    // and fades or drops out later.
    std::function<double(const TChart&)> first_value;
};

const WarmUpCase kWarmUps[] = {
    {"DblMA(10, 5) of the closes",
     [](const TChart& c, TPriceArray& s) { return ComputeDoubleMASeries(c, s, kIndicatorSeriesBars, 10, 5, kFieldClose, 0); },
     14,
     [](const TChart& c) {
         double sum = 0;
         // The first average is valid from bar 10, so five valid inputs are complete at bar 10 + 5
         // - 1 = 14. An average started at bar 1 would take in values from before bar 10.
         for (int i = 10; i <= 14; ++i) sum += Sma(c, kFieldClose, 10, i);
         return sum / 5;
     }},
    {"DblMA(5, 3) of the highs",
     [](const TChart& c, TPriceArray& s) { return ComputeDoubleMASeries(c, s, kIndicatorSeriesBars, 5, 3, kFieldHigh, 0); },
     7,
     [](const TChart& c) { return (Sma(c, kFieldHigh, 5, 5) + Sma(c, kFieldHigh, 5, 6) + Sma(c, kFieldHigh, 5, 7)) / 3; }},
    {"DblMA(1, 4): the first average is valid from bar 1",
     [](const TChart& c, TPriceArray& s) { return ComputeDoubleMASeries(c, s, kIndicatorSeriesBars, 1, 4, kFieldClose, 0); },
     4, [](const TChart& c) { return MeanClose(c, 1, 4); }},
    {"DblEMA(10, 5) of the closes, the second seeded where the first is valid",
     [](const TChart& c, TPriceArray& s) { return ComputeDoubleMASeries(c, s, kIndicatorSeriesBars, 10, 5, kFieldClose, 1); },
     14,
     [](const TChart& c) {
         // The first average runs from bar 1 but counts as valid from bar 10. The second is seeded
         // there with the first one's value at bar 10 and then takes in bars 11 to 14.
         const auto first = [&](int i) { return EmaBy(10, 1, i, [&](int j) { return double(c.GetClose(j)); }); };
         return EmaBy(5, 10, 14, first);
     }},
    {"simple average of 3 of the force index (valid from bar 2)",
     [](const TChart& c, TPriceArray& s) {
         TPriceArray force = A();
         // The force index starts at bar 2, so an average of 3 is complete at 2 + 3 - 1 = 4, not
         // at 3.
         return ComputeForceSeries(c, force, kIndicatorSeriesBars) &&
                ComputeMAOfArray(force, s, kIndicatorSeriesBars, 3, 0);
     },
     4, [](const TChart& c) { return (ForceAt(c, 2) + ForceAt(c, 3) + ForceAt(c, 4)) / 3; }},
    {"exponential average of 3 of the force index",
     [](const TChart& c, TPriceArray& s) {
         TPriceArray force = A();
         // Seeded at bar 2 with weight 0.5, the value at bar 4 is a quarter of the force at 2, a
         // quarter of that at 3 and half of that at 4.
         return ComputeForceSeries(c, force, kIndicatorSeriesBars) &&
                ComputeMAOfArray(force, s, kIndicatorSeriesBars, 3, 1);
     },
     4, [](const TChart& c) { return EmaBy(3, 2, 4, [&](int j) { return ForceAt(c, j); }); }},
    {"QV stochastic D(4) of K(5, 3, 2), seeded where K is valid",
     [](const TChart& c, TPriceArray& d) {
         TPriceArray k = A();
         // K starts at 5 + 3 + 2 = 10. D starts 4 bars after that, at 14, one bar later than a
         // window of 4 beginning at bar 10 would need.
         return ComputeQVStochasticSeries(c, k, d, kIndicatorSeriesBars, 5, 3, 2, 4) && k.FirstValid() == 10;
     },
     14,
     [](const TChart& c) {
         TPriceArray k = A(), d = A();
         // K is taken from the routine itself, so this case verifies how D is seeded and smoothed,
         // not the values of K.
         ComputeQVStochasticSeries(c, k, d, kIndicatorSeriesBars, 5, 3, 2, 4);
         return EmaBy(4, 10, 14, [&](int j) { return double(k.GetValue(j)); });
     }},
    {"simple average of 5 of the closes (valid from bar 1)",
     [](const TChart& c, TPriceArray& s) {
         auto closes = TPriceArray::CreateFromChart(c, kIndicatorSeriesBars, 1, kFieldClose);
         return ComputeMAOfArray(*closes, s, kIndicatorSeriesBars, 5, 0);
     },
     5, [](const TChart& c) { return MeanClose(c, 1, 5); }},
};

}  // namespace

TEST(IndicatorSeries, AveragesOfSeriesStartWhereAllTheirValuesAreValid) {
    auto chart = WavyChart(kIndicatorSeriesBars);
    for (const auto& c : kWarmUps) {
        TPriceArray series(kIndicatorSeriesBars);
        // An ASSERT, because after a refused computation the index and value checks below would
        // have nothing to say.
        ASSERT_TRUE(c.run(*chart, series)) << c.name;
        EXPECT_EQ(series.FirstValid(), c.first_valid) << c.name;
        const double expected = c.first_value(*chart);
        // Read at the index the table expects, not at the one the series reports, so a wrong start
        // and a wrong value show up as separate failures.
        EXPECT_NEAR(series.GetValue(c.first_valid), expected, 1e-4 * std::max(1.0, std::fabs(expected))) << c.name;
    }
}
