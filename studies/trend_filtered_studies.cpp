// trend_filtered_studies.cpp — bar patterns in the direction of a trend.
#include "studies/trend_filtered_studies.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "studies/bar_range.h"
#include "studies/indicator_series.h"
#include "studies/setup_study_support.h"
#include "studies/trend_states.h"

#include <algorithm>

namespace trend_study {

// Finds price patterns that agree with a trend, and wraps each pattern as a study. The rule's kind
// picks the trend indicator, 0 for ADX and 1 for DTF, and with it the settings that count.
// Evaluate judges one bar, asking the trend for single bars, and returns null when nothing
// matches; Scan builds one trend array from bar 1 to the last bar and walks the wanted range over
// it. The studies' constructors load the options, which both routes then read, so a change to a
// pattern usually has to be made in both.
int32_t TTrendRule::Length() const {
    if (kind == 0) return adx_length;
    if (kind == 1) return dtf_length;
    return 0;
}

// False for an unknown kind, which makes the scans return an empty list. Mind the argument order:
// the array functions take the length last, while the single-bar functions in StateAt take it
// right after the bar.
bool TTrendRule::BuildArray(const TChart& chart, TTrendArray& trend, int32_t count) const {
    if (kind == 0) return ADXTrendArray(chart, trend, count, static_cast<float>(adx_ref), adx_length);
    if (kind == 1) return DTFTrendArray(chart, trend, count, dtf_scaler, dtf_minimum, dtf_length);
    return false;
}

// An unknown kind answers kTrendNone, which the callers treat as neither up nor down.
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
    // For bar 10 the reference starts at bar 7 and bars 8, 9 and 10 are tested. Take the side that
    // wants lower lows, with lows of 50, 48, 49 and 47: bar 8 passes and becomes the reference,
    // bar 9 does not go below 48 and needs the tolerance, and bar 10 passes because 47 is below
    // 48.
    int32_t reference = bar - 3;
    bool tolerated = false;
    for (int32_t b = bar - 2; b <= bar; ++b) {
        if (beyond(b, reference)) {
            // The tolerance looks at the bar directly before, not at the reference, and leaves the
            // reference where it was. The next bar must therefore still go beyond the older
            // extreme, and a second failing bar ends the pattern.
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

    // The array keeps at least one slot, so a last bar of 0 gives a usable object with built false
    // and no trend computed; BoomerBars uses this to switch the trend off. Callers must look at
    // built before relying on start or on any state.
    TScanTrend(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last)
        : trend(std::max(last, 1)) {
        built = last >= 1 && rule.BuildArray(chart, trend, last);
        // With a scan from bar 10 and the first state at bar 28, the walk starts at 28.
        start = std::max(first, trend.FirstValid());
    }
};

}  // namespace

// The flags are input as well as output: a side that comes in false is not tested and stays false,
// so a caller can restrict the search to the side the trend allows. Bullish wants falling lows and
// tolerates one bar whose high is not above the high before it; bearish is the mirror image with
// rising highs.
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

// Both ends must be exceeded. After a bar from 48 to 50, one from 47 to 51 qualifies, but one from
// 47 to 50 does not. The bar before is read, so bar must be at least 2 for a real comparison.
bool IsStrictOutsideBar(const TChart& chart, int32_t bar) {
    return chart.GetHigh(bar) > chart.GetHigh(bar - 1) && chart.GetLow(bar) < chart.GetLow(bar - 1);
}

void GannPullbackAt(const TChart& chart, int32_t bar, const TTrendRule& rule, bool& bullish, bool& bearish) {
    // An unknown rule starts both sides as false, so PullbackPattern has nothing to test and the
    // method returns with no direction.
    bullish = bearish = rule.Known();
    PullbackPattern(chart, bar, bullish, bearish);
    if (!bullish && !bearish) return;
    const int32_t length = rule.Length();
    if (length <= 4 || length >= bar) return;
    // For bar 20 the states at 18, 19 and 20 must all point the same way; one differing state
    // clears that side, and the loop stops once both sides are gone.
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
        // The order is the reverse of GannPullbackAt: the states are already in the array, so the
        // trend is read first and PullbackPattern then tests only the side it left open. With the
        // first state at bar 14 the earliest candidate is 19, which reads states 17 to 19 and
        // prices 16 to 19.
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
    // Choice 1 takes the first average and 2 the second; any other value falls back to the
    // unsmoothed line.
    const TPriceArray& line = rule.choice == 1 ? ma1 : rule.choice == 2 ? ma2 : stoch;
    // One slot more than count lets the bar number serve as the index: with 100 bars, bar 100 sits
    // in slot 100. The slots before the first valid bar hold 0, which is a filler and not a
    // reading, so ValueAt has to refuse them.
    values_.resize(static_cast<size_t>(count) + 1);
    for (int32_t i = line.FirstValid(); i <= count; ++i) values_[static_cast<size_t>(i)] = line.GetValue(i);
    // The working arrays end with the constructor, so the chosen line and its first valid bar are
    // both copied. valid_ is set last, when everything ValueAt reads is in place.
    first_valid_ = line.FirstValid();
    valid_ = true;
}

// On false the value is left untouched, so callers must test the result before using it.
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
        // An outside bar has no direction of its own. The state stored beside the bar number is
        // what gives the hit one.
        if (state != kTrendNone && IsStrictOutsideBar(chart, i)) bars.push_back({i, state});
    }
    return bars;
}

std::vector<TTrendBar> BoomerBars(const TChart& chart, const TTrendRule& rule, bool use_trend_rule, int32_t first,
                                  int32_t last) {
    std::vector<TTrendBar> bars;
    if (last < first) return bars;
    // Both bars must lie inside a bar before them: bar 1 has none (the chart
    // would compare it with itself), so the first bar that can be marked is 3.
    int32_t start = std::max(first, 3);
    // Without the trend rule the last bar is passed as 0, which skips building the array; the scan
    // object must then not be asked for states.
    TScanTrend scan(chart, rule, first, use_trend_rule ? last : 0);
    if (use_trend_rule) {
        if (!scan.built) return bars;
        start = std::max(start, scan.start);
    }
    for (int32_t i = start; i <= last; ++i) {
        // With the rule off every bar carries kTrendNone, so the test below has to ask for the
        // rule too, or it would drop all bars.
        const uint8_t state = use_trend_rule ? scan.trend.GetState(i) : kTrendNone;
        if (use_trend_rule && state == kTrendNone) continue;
        if (IsInsideBar(chart, i) && IsInsideBar(chart, i - 1)) bars.push_back({i, state});
    }
    return bars;
}

std::vector<TTrendBar> InsideNarrowRangeBars(const TChart& chart, const TTrendRule& rule, int32_t nr_length,
                                             int32_t first, int32_t last) {
    std::vector<TTrendBar> bars;
    if (last < first) return bars;
    TScanTrend scan(chart, rule, first, last);
    if (!scan.built) return bars;
    // Three lower bounds apply: a state must exist, there must be a bar before to lie inside, and
    // the bar number must exceed the trend length. A length of 20 makes 21 the earliest bar, as in
    // TIBNRTCStudy::Evaluate, which refuses a bar not above the length.
    for (int32_t i = std::max({scan.start, 2, rule.Length() + 1}); i <= last; ++i) {
        if (!IsInsideBar(chart, i) || !IsNarrowRange(chart, i, nr_length)) continue;
        const uint8_t state = scan.trend.GetState(i);
        if (state != kTrendNone) bars.push_back({i, state});
    }
    return bars;
}

std::vector<TTrendBar> ContractionBars(const TChart& chart, const TTrendRule& rule, int32_t short_length,
                                       int32_t long_length, float percent, int32_t first, int32_t last) {
    std::vector<TTrendBar> bars;
    if (last < first) return bars;
    TScanTrend scan(chart, rule, first, last);
    if (!scan.built) return bars;
    // The closes are loaded once for the whole scan, and every volatility test reads this array; a
    // single evaluation passes the chart instead.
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

// ---- the studies ----

namespace {

// Only the fields that kind 1 reads are filled; the ADX fields keep their defaults and are not
// looked at.
trend_study::TTrendRule DynamicFilterRule(int32_t length, int32_t minimum, float scaler) {
    trend_study::TTrendRule rule;
    rule.kind = 1;
    rule.dtf_length = length;
    rule.dtf_minimum = minimum;
    rule.dtf_scaler = scaler;
    return rule;
}

trend_study::TTrendRule AdxRule(int32_t length, int32_t reference) {
    trend_study::TTrendRule rule;
    rule.kind = 0;
    rule.adx_length = length;
    rule.adx_ref = reference;
    return rule;
}

// Passes the trend state on with each hit, unlike the scans that call AddStudyHit with one fixed
// code for both directions.
void AddTrendBars(THits& hits, const std::vector<trend_study::TTrendBar>& bars) {
    for (const auto& b : bars) AddTrendHit(hits, b.bar, b.state);
}

}  // namespace

TGPStudy::TGPStudy(TQVIniFile* store) : TGPStudy(store, {"GP", "Gann Pullback [tm]"}, "TfrmGPOptions", kGPTrendKeys) {
    LoadOptions();
}

// Does not load the options. While this constructor runs, a call to LoadOptions would reach this
// class's version only and leave a derived study's own settings unread, so the constructor that
// finishes the object makes the call.
TGPStudy::TGPStudy(TQVIniFile* store, const TStudyDescriptor& descriptor, TOptionFormClass form,
                   const TTrendOptionKeys& keys)
    : TOptionStudy(store, descriptor, form), keys_(keys) {}

void TGPStudy::LoadOptions() {
    setup_study::TOptionReads read(IniFile());
    // Any kind but 0 or 1 reads no further settings. After a change of indicator the other one's
    // earlier values stay in the rule, where its kind keeps them out of use.
    trend_.kind = read.Integer(keys_.trend);
    // Only the chosen indicator's settings are read.
    if (trend_.kind == 0) {
        trend_.adx_length = read.Integer(keys_.adx_length);
        trend_.adx_ref = read.Integer(keys_.ref);
    } else if (trend_.kind == 1) {
        trend_.dtf_length = read.Integer(keys_.dtf_length);
        trend_.dtf_minimum = read.Integer(keys_.min_up_dn);
        trend_.dtf_scaler = read.Real(keys_.scaler);
    }
}

std::unique_ptr<TStudyResult> TGPStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // Both members are passed by reference and overwritten at once, so no direction from an
    // earlier bar can remain.
    trend_study::GannPullbackAt(chart, bar, trend_, Bullish, Bearish);
    if (!Bullish && !Bearish) return nullptr;
    return setup_study::SetupResult(*this, chart, bar, Bullish, Bearish);
}

int TGPStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    // Hits are stored with code 0, without a direction; Evaluate on the same bar supplies it.
    for (int32_t bar : trend_study::GannPullbackBars(chart, trend_, first, last)) AddStudyHit(hits, bar, 0);
    return hits.Count();
}

TGPStoRSIStudy::TGPStoRSIStudy(TQVIniFile* store)
    : TGPStudy(store, {"GP/StochRSI", "Gann Pullback [tm] w/ Stoch RSI"}, "TfrmGPStoRSIOptions",
               kGPStoRSITrendKeys) {
    LoadOptions();
}

void TGPStoRSIStudy::LoadOptions() {
    // The trend settings come first, through the keys this study gave the base constructor, and
    // the oscillator's own settings follow.
    TGPStudy::LoadOptions();
    namespace o = gp_stochrsi_option;
    setup_study::TOptionReads read(IniFile());
    stoch_.rsi_length = read.Integer(o::kRSILength);
    stoch_.stoch_length = read.Integer(o::kStoLength);
    stoch_.ma1_length = read.Integer(o::kMA1Length);
    stoch_.ma2_length = read.Integer(o::kMA2Length);
    stoch_.upper = read.Integer(o::kUpperPct);
    stoch_.lower = read.Integer(o::kLowerPct);
    stoch_.choice = read.Integer(o::kChoice);
}

std::unique_ptr<TStudyResult> TGPStoRSIStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    trend_study::GannPullbackAt(chart, bar, Trend(), Bullish, Bearish);
    if (!Bullish && !Bearish) return nullptr;
    // The line is computed up to the evaluated bar only, so no later bar enters the value.
    const trend_study::TStochRsiLine line(chart, stoch_, bar);
    float value = 0;
    // Cleared before the value is looked up, so a bar without an oscillator value returns null and
    // does not keep the pullback's direction in the members.
    Bullish = Bearish = false;
    if (!line.ValueAt(bar, value)) return nullptr;
    // The band replaces the direction of the pullback.
    Bullish = value < static_cast<float>(stoch_.lower);
    // With bounds of 20 and 80, a value of 15 gives bullish even after a bearish pullback and 85
    // gives bearish, while 50, or exactly 20 or 80, gives no result.
    Bearish = value > static_cast<float>(stoch_.upper);
    if (!Bullish && !Bearish) return nullptr;
    return setup_study::SetupResult(*this, chart, bar, Bullish, Bearish);
}

int TGPStoRSIStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    // The base scan clears the list it is given and fills it with all pullbacks, so they go into a
    // list of their own and only those that pass the band reach hits.
    THits pullbacks;
    TGPStudy::Scan(chart, first, last, pullbacks);
    hits.Clear();
    if (pullbacks.Count() == 0) return 0;
    // One line up to the last bar serves every candidate, and it is not computed at all when there
    // was no pullback.
    const trend_study::TStochRsiLine line(chart, stoch_, last);
    for (int i = 0; i < pullbacks.Count(); ++i) {
        const int32_t bar = pullbacks.Item(i).Bar;
        float value = 0;
        if (line.ValueAt(bar, value) &&
            (value < static_cast<float>(stoch_.lower) || value > static_cast<float>(stoch_.upper)))
            AddStudyHit(hits, bar, 0);
    }
    return hits.Count();
}

TOSDTCStudy::TOSDTCStudy(TQVIniFile* store)
    : TOptionStudy(store, {"OSD/TC", "Outside Day w/ Trend Continuation"}, "TfrmOsdtcOptions") {
    LoadOptions();
}

void TOSDTCStudy::LoadOptions() {
    setup_study::TOptionReads read(IniFile());
    trend_ = DynamicFilterRule(read.Integer(osdtc_option::kLength), read.Integer(osdtc_option::kMinUpDn),
                               read.Real(osdtc_option::kScaler));
}

std::unique_ptr<TStudyResult> TOSDTCStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // The bar number is tested first, so the price comparison is not made on bar 1. The flags are
    // written only inside this branch; the test after it relies on PrepareEvaluation having left
    // them false.
    if (bar > 1 && bar > trend_.dtf_length && trend_study::IsStrictOutsideBar(chart, bar)) {
        const uint8_t state = trend_.StateAt(chart, bar);
        Bullish = state == kTrendUp;
        Bearish = state == kTrendDown;
    }
    if (!Bullish && !Bearish) return nullptr;
    return setup_study::SetupResult(*this, chart, bar, Bullish, Bearish);
}

int TOSDTCStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    AddTrendBars(hits, trend_study::OutsideDayBars(chart, trend_, first, last));
    return hits.Count();
}

TIBNRTCStudy::TIBNRTCStudy(TQVIniFile* store)
    : TOptionStudy(store, {"IBNR/TC", "Inside Bar Narrow Range with Trend Cont."}, "TfrmIBNRTC") {
    LoadOptions();
}

void TIBNRTCStudy::LoadOptions() {
    namespace o = ibnrtc_option;
    setup_study::TOptionReads read(IniFile());
    trend_ = DynamicFilterRule(read.Integer(o::kDTFLength), read.Integer(o::kMinUpDn), read.Real(o::kScaler));
    nr_length_ = read.Integer(o::kNRLength);
    prev_bar_ = read.Bool(o::kPrevBar);
}

std::unique_ptr<TStudyResult> TIBNRTCStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // The bar must have one before it and lie beyond the trend length: a length of 20 makes 21 the
    // first bar judged.
    if (bar <= 1 || trend_.dtf_length >= bar) return nullptr;
    if (!IsInsideBar(chart, bar) || !IsNarrowRange(chart, bar, nr_length_)) return nullptr;
    int32_t run = 0;   // how long the trend has held is not part of the rule
    const uint8_t state = DTFTrendRun(chart, bar, trend_.dtf_length, run, 1, trend_.dtf_scaler, trend_.dtf_minimum);
    Bullish = state == kTrendUp;
    Bearish = state == kTrendDown;
    if (!Bullish && !Bearish) return nullptr;
    // The option changes only the bar handed to SetupResult: pattern and trend are judged on bar
    // 50, and the result is then built for bar 49.
    return setup_study::SetupResult(*this, chart, prev_bar_ ? bar - 1 : bar, Bullish, Bearish);
}

int TIBNRTCStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    // The trend state serves as a filter only: up and down get the same hit code. The hit stays on
    // the pattern's own bar, whatever the previous-bar option says.
    for (const auto& b : trend_study::InsideNarrowRangeBars(chart, trend_, nr_length_, first, last))
        AddStudyHit(hits, b.bar, kHitAboveHigh);
    return hits.Count();
}

TBOOMERSStudy::TBOOMERSStudy(TQVIniFile* store) : TOptionStudy(store, {"BOOM", "BOOMERS [tm]"}, "TfrmBoomersOptions") {
    LoadOptions();
}

void TBOOMERSStudy::LoadOptions() {
    setup_study::TOptionReads read(IniFile());
    trend_ = AdxRule(read.Integer(boom_option::kLength), read.Integer(boom_option::kRef));
    use_trend_rule_ = read.Bool(boom_option::kUseTrendRule);
}

std::unique_ptr<TStudyResult> TBOOMERSStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // Bar 1 has no bar before it to lie inside, so bar 2 cannot be the second inside bar.
    if (trend_.adx_length <= 0 || bar <= 2) return nullptr;
    // Bar 10 qualifies when it lies inside bar 9 and bar 9 lies inside bar 8.
    if (!IsInsideBar(chart, bar) || !IsInsideBar(chart, bar - 1)) return nullptr;
    if (use_trend_rule_) {
        const uint8_t state = trend_.StateAt(chart, bar);
        if (state == kTrendNone) return nullptr;
        Bullish = state == kTrendUp;
        Bearish = state == kTrendDown;
    } else {
        // Without the trend rule nothing decides the direction, so the result is made for both
        // sides.
        Bullish = Bearish = true;
    }
    // The references are those of the first of the two inside bars.
    return setup_study::SetupResult(*this, chart, bar - 1, Bullish, Bearish);
}

int TBOOMERSStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    // The scan marks the second inside bar, whereas Evaluate builds its result from the first, one
    // bar earlier.
    AddTrendBars(hits, trend_study::BoomerBars(chart, trend_, use_trend_rule_, first, last));
    return hits.Count();
}

THVRTBOStudy::THVRTBOStudy(TQVIniFile* store)
    : TOptionStudy(store, {"HVR/TBO", "Historical Volatility Ratio w/ Trend Breakout"}, "TfrmHVRTBOOptions") {
    LoadOptions();
}

void THVRTBOStudy::LoadOptions() {
    namespace o = hvrtbo_option;
    setup_study::TOptionReads read(IniFile());
    short_length_ = read.Integer(o::kShort);
    long_length_ = read.Integer(o::kLong);
    trend_ = AdxRule(read.Integer(o::kLength), read.Integer(o::kRef));
    percent_ = read.Integer(o::kPct);
}

std::unique_ptr<TStudyResult> THVRTBOStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // The bar number must reach each of the three lengths. With lengths of 14, 100 and 6, bar 99
    // gives nothing and bar 100 is the first one judged.
    if (bar < trend_.adx_length || bar < long_length_ || bar < short_length_) return nullptr;
    if (!IsHVRBelow(chart, bar, short_length_, long_length_, static_cast<float>(percent_))) return nullptr;
    // A contraction has no direction, so the trend must supply one; without a state there is no
    // result even when the volatility test passed.
    const uint8_t state = trend_.StateAt(chart, bar);
    if (state == kTrendNone) return nullptr;
    // The direction shows only in the reference price; the flags stay clear.
    return setup_study::SetupResult(*this, chart, bar, state == kTrendUp, state == kTrendDown);
}

int THVRTBOStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    // Here each hit does carry the trend state, although Evaluate leaves the study's flags clear.
    AddTrendBars(hits, trend_study::ContractionBars(chart, trend_, short_length_, long_length_,
                                                    static_cast<float>(percent_), first, last));
    return hits.Count();
}

// Each maker hands the caller sole ownership of a study whose options its constructor has already
// loaded from the store, so it can be evaluated at once.
std::unique_ptr<TStudy> MakeGPStudy(TQVIniFile* store) { return std::make_unique<TGPStudy>(store); }
std::unique_ptr<TStudy> MakeGPStoRSIStudy(TQVIniFile* store) { return std::make_unique<TGPStoRSIStudy>(store); }
std::unique_ptr<TStudy> MakeOSDTCStudy(TQVIniFile* store) { return std::make_unique<TOSDTCStudy>(store); }
std::unique_ptr<TStudy> MakeIBNRTCStudy(TQVIniFile* store) { return std::make_unique<TIBNRTCStudy>(store); }
std::unique_ptr<TStudy> MakeBOOMERSStudy(TQVIniFile* store) { return std::make_unique<TBOOMERSStudy>(store); }
std::unique_ptr<TStudy> MakeHVRTBOStudy(TQVIniFile* store) { return std::make_unique<THVRTBOStudy>(store); }
