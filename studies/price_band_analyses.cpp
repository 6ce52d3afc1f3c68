// price_band_analyses.cpp — see price_band_analyses.h.
#include "studies/price_band_analyses.h"

#include "core/chart.h"
#include "core/log.h"
#include "studies/analysis_format.h"
#include "studies/incremental_series.h"
#include "studies/indicator_series.h"

#include <algorithm>
#include <exception>

// Computes, draws and lists the values of the averages and bands shown over the prices.
// Constructing an analysis runs Refresh, which stores the bar count and calls Recompute; that
// fills series_[i] from sets_[i], and Paint and ValueLines then read both arrays by the same
// index. The band analyses are gated by the shared valid_ flag, the Bollinger sets carry a built
// flag besides, and the moving-average lines rely on built alone. The templates hold the common
// steps, and the concrete classes supply the computation, labels and offsets.
std::string SetFieldName(const char* name, int n) { return std::string(name) + std::to_string(n); }

namespace {

// The shown text of a missing value.
constexpr const char* kBlankValue = "    ";

}  // namespace

// ---- defaults of the sets read from an element ----

TTrueRangeBandSet TTrueRangeBandSet::Default(int n) {
    // Any n other than 2 keeps the member initialisers, so only what differs in set 2 is written
    // here. ReadSets visits the element afterwards, so these values last only where an attribute
    // is missing.
    TTrueRangeBandSet s;
    if (n == 2) {
        s.upperFacter = s.lowerFacter = 1.5f;
        // Colours hold blue in the high byte and red in the low one: 0x008000 is green, and the
        // 0x0000FF of the other sets is red.
        s.bandColor = s.middleColor = 0x008000;
    }
    return s;
}

TDyMABandSet TDyMABandSet::Default(int n) {
    TDyMABandSet s;
    if (n == 2) {
        s.length = 8;
        s.bandColor = s.middleColor = 0x0000FF;
    }
    return s;
}

TMAPercentBandSet TMAPercentBandSet::Default(int n) {
    TMAPercentBandSet s;
    if (n == 2) {
        s.length = 13;
        s.bandColor = s.middleColor = 0x0000FF;
    }
    return s;
}

// Replaces the three series together, because Exist treats a set with one of them missing as
// having none.
void TBandSeries::Create(int count) {
    middle = NewSeries(count);
    upper = NewSeries(count);
    lower = NewSeries(count);
}

// ---- the shared shape ----

template <class TSet, int N>
std::string TPriceBandAnalysis<TSet, N>::BandText(const TBandSeries& b, int bar, bool draw_band,
                                                  bool draw_middle) const {
    // The series are read unchecked, so callers test BandHasValues first. With 105, 100 and 95 at
    // the bar, both flags give "105,100,95", the band alone "105,95" and the middle alone "100".
    // With neither flag the text stays empty, and callers then leave the line out.
    std::string text;
    const std::string m = draw_middle ? PriceText(b.middle->GetValue(bar)) : std::string();
    if (draw_middle) text = m;
    if (draw_band) {
        text = PriceText(b.upper->GetValue(bar));
        if (!m.empty()) text += "," + m;
        text += "," + PriceText(b.lower->GetValue(bar));
    }
    return text;
}

template <class TSet, int N>
void TPriceBandAnalysis<TSet, N>::PaintBand(TAnalysisCanvas& canvas, const TBandSeries& b, const TSet& s,
                                            double x_offset) const {
    // A set that was reset after a failure, or never created, has no series to dereference and is
    // passed over.
    if (!b.Exist()) return;
    if (s.drawMiddle) DrawSeriesLine(canvas, *b.middle, x_offset, s.middleColor, s.middleStyle, 1);
    if (s.drawBand) {
        DrawSeriesLine(canvas, *b.upper, x_offset, s.bandColor, s.bandStyle, 1);
        DrawSeriesLine(canvas, *b.lower, x_offset, s.bandColor, s.bandStyle, 1);
    }
}

template <class TSet, int N>
template <class FOffset>
void TPriceBandAnalysis<TSet, N>::PaintSets(TAnalysisCanvas& canvas, FOffset offset_of) const {
    // A failed computation can leave series allocated but not properly filled, so existence alone
    // is not enough to paint them.
    if (!valid_) return;
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].On()) PaintBand(canvas, series_[i], sets_[i], offset_of(sets_[i]));
}

template <class TSet, int N>
template <class FCompute>
void TPriceBandAnalysis<TSet, N>::ComputeSetsInTurn(FCompute compute) {
    // The flag doubles as the loop's stop signal. If set 1 fails, set 2 is still reset, so no
    // series from an earlier run remains, but it is not created or computed. The failure is then
    // reported once, after the loop.
    valid_ = true;
    for (size_t i = 0; i < sets_.size(); ++i) {
        TBandSeries& b = series_[i];
        b.Reset();
        if (!valid_) continue;
        b.Create(bar_count_);
        valid_ = compute(sets_[i], b);
    }
    if (!valid_) ReportConstructionFailure();
}

template <class TSet, int N>
std::vector<TValueLine> TPriceBandAnalysis<TSet, N>::BandValueLines(int bar, const char* label, bool only_on) const {
    std::vector<TValueLine> lines;
    if (!valid_) return lines;
    for (size_t i = 0; i < sets_.size(); ++i) {
        const TSet& s = sets_[i];
        // When only_on is false, a set with both flags off gets past this test but yields empty
        // text below, so it adds no line either way.
        if ((only_on && !s.On()) || !BandHasValues(series_[i], bar)) continue;
        const std::string text = BandText(series_[i], bar, s.drawBand, s.drawMiddle);
        if (!text.empty()) lines.push_back({label, text, s.bandColor});
    }
    return lines;
}

namespace price_band_analyses {
// The Keltner and dynamic bands are drawn where they are computed.
constexpr auto kNoOffset = [](const auto&) { return 0.0; };
}  // namespace price_band_analyses

// ---- moving-average lines ----

TTIMovingAverageLineAnalysis::TTIMovingAverageLineAnalysis(TChartView* view, const Sets& sets)
    : TPriceBandAnalysis(view, sets) {
    // Refresh belongs in this constructor and not in the base one: Recompute is virtual, and
    // during base construction the call would not reach this class.
    Refresh();
}

void TTIMovingAverageLineAnalysis::Recompute() {
    TChart* chart = GetChart();
    // Each line succeeds or fails by itself through its built flag, so one bad set does not hide
    // the others.
    for (size_t i = 0; i < sets_.size(); ++i) {
        TMALineSet& s = sets_[i];
        std::unique_ptr<TPriceArray>& line = series_[i].middle;
        // Cleared before any work, so a set that is switched off or fails does not keep the mark
        // of an earlier success.
        s.built = false;
        if (!s.drawLine) {
            line.reset();
            continue;
        }
        // The line is kept between refreshes and extended from where it
        // stopped; a chart that lost bars starts it again.
        if (line && line->WorkIndex() > bar_count_) line.reset();
        EnsurePriceArray(line, bar_count_);
        // The tests run left to right, so the chart is dereferenced only when there is one. A
        // chart without bars counts as not built.
        s.built = chart && bar_count_ >= 1 &&
                  ExtendBarAverageSeries(*chart, *line, bar_count_, s.length, s.priceType, s.maType);
        if (!s.built) {
            // Dropping the line makes the next refresh start it afresh instead of extending a
            // series that failed part way.
            line.reset();
            ReportConstructionFailure();
        }
    }
}

void TTIMovingAverageLineAnalysis::Paint(TAnalysisCanvas& canvas) {
    for (size_t i = 0; i < sets_.size(); ++i) {
        const TMALineSet& s = sets_[i];
        if (s.built && s.drawLine && series_[i].middle)
            DrawSeriesLine(canvas, *series_[i].middle, s.offset, s.color, s.style, 1);
    }
}

std::vector<TValueLine> TTIMovingAverageLineAnalysis::ValueLines(int bar) const {
    std::vector<TValueLine> lines;
    for (size_t i = 0; i < sets_.size(); ++i) {
        const TMALineSet& s = sets_[i];
        if (!s.drawLine) continue;
        const TPriceArray* line = series_[i].middle.get();
        // The line is drawn `offset` bars to the right: its value at a bar is
        // the average of `offset` bars before.
        const int at = bar - s.offset;
        // Both the bar and the shifted index are tested. With 100 bars and an offset of 1, bar 101
        // would read index 100, which exists, yet it is shown blank because the bar itself is
        // beyond the end. With an offset of 3, bar 2 gives index -1, which HasValueAt refuses.
        const bool shown = s.built && bar <= bar_count_ && HasValueAt(line, at);
        // The number comes from the position in the array, so the third set stays "MA3" when the
        // second is off. A line without a value here keeps its row with blank text.
        lines.push_back({"MA" + std::to_string(i + 1), shown ? PriceText(line->GetValue(at)) : kBlankValue, s.color});
    }
    return lines;
}

// ---- Keltner true-range bands ----

TTITrueRangeMovingAverageAnalysis::TTITrueRangeMovingAverageAnalysis(TChartView* view, const Sets& sets)
    : TPriceBandAnalysis(view, sets) {
    Refresh();
}

void TTITrueRangeMovingAverageAnalysis::Recompute() {
    TChart* chart = GetChart();
    // Starts false, so nothing is painted when every set is off.
    valid_ = false;
    for (size_t i = 0; i < sets_.size(); ++i) {
        const TTrueRangeBandSet& s = sets_[i];
        TBandSeries& b = series_[i];
        b.Reset();
        if (!s.On()) continue;
        b.Create(bar_count_);
        valid_ = chart && ComputeKeltnerSeries(*chart, *b.middle, *b.upper, *b.lower, bar_count_, s.atr, s.length,
                                               s.maType, s.upperFacter, s.lowerFacter);
        if (!valid_) {
            // Without its series the failed set fails Exist, which keeps it out of both PaintBand
            // and ValueLines.
            b.Reset();
            ReportConstructionFailure();
        }
    }
}

void TTITrueRangeMovingAverageAnalysis::Paint(TAnalysisCanvas& canvas) {
    PaintSets(canvas, price_band_analyses::kNoOffset);
}

std::vector<TValueLine> TTITrueRangeMovingAverageAnalysis::ValueLines(int bar) const {
    std::vector<TValueLine> lines;
    for (size_t i = 0; i < sets_.size(); ++i) {
        const TTrueRangeBandSet& s = sets_[i];
        const TBandSeries& b = series_[i];
        // A set whose series were dropped is not shown at all.
        if (!s.On() || !b.Exist()) continue;
        // The blanks keep the set's row in place at bars before the first computed value. Unlike
        // BandText, the text below has all three values whichever draw flags are set.
        std::string text = "             ";  // thirteen blanks
        if (valid_ && BandHasValues(b, bar))
            text = PriceText(b.upper->GetValue(bar)) + " " + PriceText(b.middle->GetValue(bar)) + " " +
                   PriceText(b.lower->GetValue(bar));
        lines.push_back({"Keltner", text, s.bandColor});
    }
    return lines;
}

// ---- dynamic moving-average bands ----

TTIDynamicMovingAverageAnalysis::TTIDynamicMovingAverageAnalysis(TChartView* view, const Sets& sets)
    : TPriceBandAnalysis(view, sets) {
    Refresh();
}

void TTIDynamicMovingAverageAnalysis::Recompute() {
    TChart* chart = GetChart();
    // Every set is computed, switched on or not, until one fails.
    ComputeSetsInTurn([&](const TDyMABandSet& s, TBandSeries& b) {
        // The factors are percentages turned into multipliers: the default 1 gives 1.01 above and
        // 0.99 below. A missing chart counts as a failed set.
        return chart && ComputeDyMABandSeries(*chart, *b.middle, *b.upper, *b.lower, bar_count_, s.length, s.scaler,
                                              1 + s.upperFacter / 100, 1 - s.lowerFacter / 100);
    });
}

void TTIDynamicMovingAverageAnalysis::Paint(TAnalysisCanvas& canvas) {
    PaintSets(canvas, price_band_analyses::kNoOffset);
}

std::vector<TValueLine> TTIDynamicMovingAverageAnalysis::ValueLines(int bar) const {
    return BandValueLines(bar, "Dyma", true);
}

// ---- moving-average percent bands ----

TTIMovingAveragePercentAnalysis::TTIMovingAveragePercentAnalysis(TChartView* view, const Sets& sets)
    : TPriceBandAnalysis(view, sets) {
    Refresh();
}

void TTIMovingAveragePercentAnalysis::Recompute() {
    TChart* chart = GetChart();
    ComputeSetsInTurn([&](const TMAPercentBandSet& s, TBandSeries& b) {
        // The two arguments already depend on bandType, which is passed as well, so all three must
        // come from the same set.
        return chart && ComputeMAPercentBandSeries(*chart, *b.middle, *b.upper, *b.lower, bar_count_, s.length,
                                                   s.priceType, s.maType, s.UpperArgument(), s.LowerArgument(),
                                                   s.bandType);
    });
}

void TTIMovingAveragePercentAnalysis::Paint(TAnalysisCanvas& canvas) {
    // The offset is counted in whole bars; PaintBand takes its shift as a double.
    PaintSets(canvas, [](const TMAPercentBandSet& s) { return static_cast<double>(s.offset); });
}

std::vector<TValueLine> TTIMovingAveragePercentAnalysis::ValueLines(int bar) const {
    // The values at the bar itself, not where the offset draws them.
    return BandValueLines(bar, "MAband", false);
}

// ---- Bollinger bands ----

TTIBollingerAnalysis::TTIBollingerAnalysis(TChartView* view, const Sets& sets) : TPriceBandAnalysis(view, sets) {
    Refresh();
}

void TTIBollingerAnalysis::Recompute() {
    TChart* chart = GetChart();
    valid_ = false;
    for (size_t i = 0; i < sets_.size(); ++i) {
        TBollingerBandSet& s = sets_[i];
        TBandSeries& b = series_[i];
        s.built = false;
        b.Reset();
        // A set that is off costs nothing.
        if (!s.On()) continue;
        b.Create(bar_count_);
        // The computation also fills these two series, but nothing here draws them, so they last
        // for one set only. The count is held at zero or above for their constructor.
        TPriceArray position(std::max(bar_count_, 0)), width(std::max(bar_count_, 0));
        // The upper series comes first here, while the other band computations take the middle one
        // first. All are of the same type, so a swapped order would still compile. Length and
        // deviation are each passed twice.
        s.built = chart && ComputeBollingerSeries(*chart, *b.upper, *b.middle, *b.lower, position, width, bar_count_,
                                                  s.length, s.length, s.priceType, s.maType, s.std, s.std);
        // One built set is enough to make the analysis valid, which is why readers must test each
        // set's own flag too.
        valid_ = valid_ || s.built;
    }
    if (!valid_) ReportConstructionFailure();
}

void TTIBollingerAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    // A set that failed still has its series allocated, so PaintBand's Exist test would let it
    // through; built is what stops it.
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].built && sets_[i].On()) PaintBand(canvas, series_[i], sets_[i], 0);
}

std::vector<TValueLine> TTIBollingerAnalysis::ValueLines(int bar) const {
    std::vector<TValueLine> lines;
    if (!valid_) return lines;
    for (size_t i = 0; i < sets_.size(); ++i) {
        const TBollingerBandSet& s = sets_[i];
        const TBandSeries& b = series_[i];
        if (!s.On() || !s.built || !BandHasValues(b, bar)) continue;
        std::string text;
        try {
            text = BandText(b, bar, s.drawBand, s.drawMiddle);
        } catch (const std::exception&) {
            // The three pointers can be dereferenced here because BandHasValues has already found
            // each of them present.
            Log().LogInfo(FormatTitle("Bollinger bar# %d, count %d, uV1 %d, mV1 %d, lV1 %d ", bar, bar_count_,
                                      b.upper->FirstValid(), b.middle->FirstValid(), b.lower->FirstValid()));
            throw;
        }
        if (!text.empty()) lines.push_back({"Boll", text, s.bandColor});
    }
    return lines;
}

// ---- by tag ----

std::unique_ptr<TQvAnalysis> MakePriceBandAnalysis(const std::string& tag, TChartView* view,
                                                   const pugi::xml_node& element) {
    // The tag is a std::string, so this compares characters, not pointers. The analysis made is
    // already computed, since its constructor refreshes it.
    if (tag == TTIMovingAverageLineAnalysis::kTag)
        return MakePriceBandFromXml<TTIMovingAverageLineAnalysis>(view, element);
    if (tag == TTITrueRangeMovingAverageAnalysis::kTag)
        return MakePriceBandFromXml<TTITrueRangeMovingAverageAnalysis>(view, element);
    if (tag == TTIDynamicMovingAverageAnalysis::kTag)
        return MakePriceBandFromXml<TTIDynamicMovingAverageAnalysis>(view, element);
    if (tag == TTIMovingAveragePercentAnalysis::kTag)
        return MakePriceBandFromXml<TTIMovingAveragePercentAnalysis>(view, element);
    if (tag == TTIBollingerAnalysis::kTag) return MakePriceBandFromXml<TTIBollingerAnalysis>(view, element);
    return nullptr;
}
