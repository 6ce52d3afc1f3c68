// wave_band_computation.cpp — wave-band counts, bands and pattern rules.
#include "swings/wave_band_computation.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "swings/swings_manager.h"

#include <algorithm>
#include <cmath>

// Places a wave count on a manager's pivots, tests its shape and projects price and time bands
// from it. Lookups go through Pivot, where k counts back from the count's base and b moves that
// base back, so k = 0 with b = 0 is the last pivot. Tests and bands give false when a pivot they
// need is missing. A band is a percentage of one swing laid off from a chosen pivot. The loaders
// at the end join fixed pivot numbers with percentages from the ini file, producing the lists that
// the band and geometry methods take.
int RoundHalfEven(double x) {
    const double lower = std::floor(x);
    const double diff = x - lower;
    double r = lower;
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Using
    // floor keeps diff between 0 and 1 for negative input too.
    if (diff > 0.5) r = lower + 1;
    else if (diff == 0.5) r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return static_cast<int>(r);
}

// The four pivot numbers are k values for Pivot, not pivot indices. The test pivot matters only to
// IsPriceInBand and IsTimeInBand; caption, colour and selection keep their defaults.
TRangeParameters MakeRange(double low, double high, int start, int end, int from, int test) {
    TRangeParameters r;
    r.LowPercent = low;
    r.HighPercent = high;
    r.SwingStart = start;
    r.SwingEnd = end;
    r.ProjectFrom = from;
    r.TestPivot = test;
    return r;
}

bool TWaveBandComputation::Pivot(int k, int b, TPivotPoint& pivot) const {
    if (!Manager || k < 0 || b < 0) return false;
    try {
        const int last = Manager->LastPivotIndex(Degree);
        // With the last index at 20, b = 4 and k = 1 give index 15. An index before the first
        // pivot, or an empty degree, means that the count reaches back too far.
        const int index = last - (b + k);
        if (last < 0 || index < Manager->FirstPivotIndex(Degree)) return false;
        pivot = TPivotPoint{};
        Manager->GetPivot(Degree, index, pivot);
    } catch (...) {
        return false;
    }
    // Success guarantees a high or a low with a bar, so callers use type, price and bar number
    // without further tests. After a failure the output may already be overwritten and must not be
    // used.
    return (pivot.Type == 'H' || pivot.Type == 'L') && pivot.Bar;
}

// Fills prices newest first, so prices[0] is the base pivot. The buffer needs room for n values
// and may be partly filled when the result is false.
bool TWaveBandComputation::Prices(int b, int n, double* prices) const {
    for (int k = 0; k < n; ++k) {
        TPivotPoint p;
        if (!Pivot(k, b, p)) return false;
        prices[k] = p.Price;
    }
    return true;
}

// Reports only whether pivot 1 is a high. That means a rising count for waves 2 and 4, where pivot
// 1 ends the wave before. For waves 3 and 5 of a rising count pivot 1 is a low, so the flag is
// false there.
bool TWaveBandComputation::CountIsUp(int b, bool& up) const {
    TPivotPoint p;
    if (!Pivot(1, b, p)) return false;
    up = p.Type == 'H';
    return true;
}

bool TWaveBandComputation::GetPriceBand(const TRangeParameters& r, int b, double& low, double& high) const {
    TPivotPoint start, end, from;
    if (!Pivot(r.SwingStart, b, start) || !Pivot(r.SwingEnd, b, end) || !Pivot(r.ProjectFrom, b, from)) return false;
    double s = std::fabs(double(start.Price) - double(end.Price));
    // Projection runs away from the pivot: down from a high, up from a low. For 45 to 68 % of a
    // swing from 100 to 120, projected from the high at 120, s is -20 and the band is 106.4 to
    // 111. The sorting below is needed because a negative s swaps the two ends.
    if (from.Type == 'H') s = -s;
    const double one = from.Price + s * r.LowPercent / 100;
    const double two = from.Price + s * r.HighPercent / 100;
    low = std::min(one, two);
    high = std::max(one, two);
    return true;
}

bool TWaveBandComputation::GetTimeBand(const TRangeParameters& r, int b, int& low, int& high) const {
    TPivotPoint start, end, from;
    if (!Pivot(r.SwingStart, b, start) || !Pivot(r.SwingEnd, b, end) || !Pivot(r.ProjectFrom, b, from)) return false;
    // Time is projected forward whatever the swing's direction. A swing of 20 bars with 30 to 110
    // %, projected from bar 200, gives bars 206 to 222. Sorting also covers a low percentage set
    // above the high one.
    const int n = std::abs(start.BarNumber() - end.BarNumber());
    const int one = from.BarNumber() + RoundHalfEven(n * r.LowPercent / 100);
    const int two = from.BarNumber() + RoundHalfEven(n * r.HighPercent / 100);
    low = std::min(one, two);
    high = std::max(one, two);
    return true;
}

bool TWaveBandComputation::IsPriceInBand(const TRangeParameters& r, int b) const {
    double low = 0, high = 0;
    TPivotPoint test;
    if (!GetPriceBand(r, b, low, high) || !Pivot(r.TestPivot, b, test)) return false;
    // Both edges belong to the band.
    return test.Price >= low && test.Price <= high;
}

bool TWaveBandComputation::IsTimeInBand(const TRangeParameters& r, int b) const {
    int low = 0, high = 0;
    TPivotPoint test;
    if (!GetTimeBand(r, b, low, high) || !Pivot(r.TestPivot, b, test)) return false;
    return test.BarNumber() >= low && test.BarNumber() <= high;
}

bool TWaveBandComputation::CheckPivotGeometry(const TPivotGeometryList& pairs, int b) const {
    // Without pairs there is nothing to violate, so this passes even when no pivot exists; the
    // pattern test must then do the checking.
    if (pairs.empty()) return true;
    bool up = false;
    if (!CountIsUp(b, up)) return false;
    for (const auto& [i, j] : pairs) {
        TPivotPoint pi, pj;
        if (!Pivot(i, b, pi) || !Pivot(j, b, pj)) return false;
        // For a pair (i, j), pivot j must lie above pivot i when pivot 1 is a high, and below it
        // otherwise. Thus {2, 4} with pivot 2 at 100 accepts pivot 4 at 105 in the first case
        // only. Equal prices fail both ways.
        if (up ? !(pj.Price > pi.Price) : !(pj.Price < pi.Price)) return false;
    }
    return true;
}

bool TWaveBandComputation::CheckWave4(int b) const {
    double p[5];
    bool up = false;
    if (!Prices(b, 5, p) || !CountIsUp(b, up)) return false;
    // Wave 4 may reach back past the end of wave 1 by less than 5 % of wave 1.
    const double tol = 0.05 * std::fabs(p[3] - p[4]);
    // Here p[4] to p[3] is wave 1 and p[0] the end of wave 4. If wave 1 ran from 100 to 120, tol
    // is 1 and wave 4 must stay above 119.
    return up ? p[0] > p[3] - tol : p[0] < p[3] + tol;
}

// Applies the wave 4 overlap rule one pivot further back, since p[0] now belongs to wave 5. In a
// rising count p[1] is a low, so the second branch applies: with wave 1 from 100 to 120, p[1] must
// be above 119.
bool TWaveBandComputation::CheckWave5Overlap(int b) const {
    double p[6];
    bool up = false;
    if (!Prices(b, 6, p) || !CountIsUp(b, up)) return false;
    const double tol = 0.05 * std::fabs(p[4] - p[5]);
    return up ? p[1] < p[4] + tol : p[1] > p[4] - tol;
}

bool TWaveBandComputation::CheckWave5(int b) const {
    if (!CheckWave5Overlap(b)) return false;
    double p[6];
    if (!Prices(b, 6, p)) return false;
    // Wave 3 must not be the shortest of waves 1, 3 and 5.
    const double w3 = std::fabs(p[2] - p[3]);
    // Wave 3 has to be strictly longer than at least one of the others. Lengths of 20, 20 and 30
    // for waves 1, 3 and 5 therefore fail.
    return w3 > std::fabs(p[4] - p[5]) || w3 > std::fabs(p[0] - p[1]);
}

namespace {

// Accepts its bounds in either order, which the mirrored zone in CheckGartley relies on.
bool Between(double x, double a, double b) { return x >= std::min(a, b) && x <= std::max(a, b); }

}  // namespace

bool TWaveBandComputation::CheckGartley(int b) const {
    TPivotPoint c;
    double p[5];
    // Prices also demands pivot 0, although its price is not compared: D is calculated from X and
    // A, not read from the chart.
    if (!Prices(b, 5, p) || !Pivot(1, b, c)) return false;
    const double X = p[4], A = p[3], B = p[2], C = p[1];
    const double ab = std::fabs(A - B);
    const double xa = std::fabs(A - X);
    const bool high = c.Type == 'H';
    // D, the retracement of X-A, must fall in the zone where CD is about AB.
    const auto holds = [&](double retrace) {
        if (high) return Between(A - retrace * xa, C - 1.15 * ab, C - 0.85 * ab);
        return Between(A + retrace * xa, C + 1.15 * ab, C + 0.85 * ab);
    };
    // One of the two retracements is enough. With X 100, A 200, B 150 and C 181, a high, the zone
    // is 123.5 to 138.5; 0.618 puts D at 138.2, inside it.
    if (!holds(0.618) && !holds(0.786)) return false;
    // B must retrace 33 to 67 % of X-A, and C 45 to 85 % of A-B. In the same example B at 150 lies
    // within 133 to 167, and C at 181 within 172.5 to 192.5.
    return IsPriceInBand(MakeRange(33, 67, 4, 3, 3, 2), b) && IsPriceInBand(MakeRange(45, 85, 2, 3, 2, 1), b);
}

// Tests only how far B retraces X-A and C retraces A-B, 33 to 88 % each. It needs pivots 1 to 4.
bool TWaveBandComputation::CheckButterfly(int b) const {
    return IsPriceInBand(MakeRange(33, 88, 4, 3, 3, 2), b) && IsPriceInBand(MakeRange(33, 88, 2, 3, 2, 1), b);
}

// ---- loaders ----

namespace {

// Percentages here are defaults that the ini file may replace; caption and pivot numbers are
// fixed. The members are filled by position in the tables below, so their order must not change.
struct TRangeDefaults {
    const char* prefix;
    int low, high;
    const char* caption;
    int start, end, from, test;
};

struct TPatternRanges {
    std::vector<TRangeDefaults> prices;
    std::vector<TRangeDefaults> times;
    TPivotGeometryList geometry;
};

TRangeParameterList LoadList(const TIniFile& ini, const std::vector<TRangeDefaults>& ranges) {
    TRangeParameterList list;
    for (const TRangeDefaults& s : ranges) {
        const std::string prefix = s.prefix;
        // Each range has two whole-number keys, such as W2PRange1Low and W2PRange1High. The
        // std::string copy of the prefix is what makes the concatenation possible.
        TRangeParameters r = MakeRange(ini.ReadInteger("WaveBand", prefix + "Low", s.low),
                                         ini.ReadInteger("WaveBand", prefix + "High", s.high), s.start, s.end,
                                         s.from, s.test);
        r.Caption = s.caption;
        list.push_back(r);
    }
    return list;
}

void Load(const TPatternRanges& pattern, TRangeParameterList& prices, TRangeParameterList& times,
          TPivotGeometryList& geometry) {
    // Opens the ini file on each call, so loading again picks up changed percentages. The output
    // lists are replaced, not extended.
    const TIniFile ini(GetMainIniPath());
    prices = LoadList(ini, pattern.prices);
    times = LoadList(ini, pattern.times);
    geometry = pattern.geometry;
}

}  // namespace

void LoadWave2BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry) {
    // Measures wave 1 between pivots 2 and 1 and projects back from its end at pivot 1. The single
    // pair asks for pivot 4 beyond the start of wave 1, so five pivots are needed.
    static const TPatternRanges pattern{{{"W2PRange1", 45, 68, "Typ", 1, 2, 1, 0}},
                                   {{"W2TRange1", 30, 110, "", 1, 2, 1, 0}},
                                   {{2, 4}}};
    Load(pattern, prices, times, geometry);
}

void LoadWave3BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry) {
    // Wave 1 lies between pivots 3 and 2, and wave 2 ends at pivot 1. For 100, 120 and 110, the
    // 150 to 175 % range gives 140 to 145. Price and time entries pair by position, so both tables
    // must keep the same length and order.
    static const TPatternRanges pattern{{{"W3PRange1", 90, 110, "Min", 2, 3, 1, 0},
                                    {"W3PRange2", 150, 175, "Typ", 2, 3, 1, 0},
                                    {"W3PRange3", 250, 275, "Max", 2, 3, 1, 0}},
                                   {{"W3TRange1", 85, 167, "", 2, 3, 1, 0},
                                    {"W3TRange2", 95, 210, "", 2, 3, 1, 0},
                                    {"W3TRange3", 150, 267, "", 2, 3, 1, 0}},
                                   {{0, 2}, {1, 3}, {5, 3}, {6, 4}}};
    Load(pattern, prices, times, geometry);
}

void LoadWave4BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry) {
    // Projects back from the end of wave 3 at pivot 1: a wave from 110 to 150 gives 128 to 137.2.
    // The pair {4, 6} makes seven pivots necessary.
    static const TPatternRanges pattern{{{"W4PRange1", 32, 55, "Typ", 1, 2, 1, 0}},
                                   {{"W4TRange1", 30, 70, "", 1, 2, 1, 0}},
                                   {{3, 1}, {4, 2}, {4, 6}}};
    Load(pattern, prices, times, geometry);
}

void LoadWave5BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry) {
    // The measured swing spans waves 1 to 3, from pivot 5 to pivot 2. With 100 and 150 there and
    // wave 4 ending at 130, the 57 to 67 % range is 158.5 to 163.5. The pair {7, 5} requires eight
    // pivots.
    static const TPatternRanges pattern{{{"W5PRange1", 33, 44, "Min", 2, 5, 1, 0},
                                    {"W5PRange2", 57, 67, "Typ", 2, 5, 1, 0},
                                    {"W5PRange3", 85, 115, "Max", 2, 5, 1, 0}},
                                   {{"W5TRange1", 33, 70, "", 2, 5, 1, 0},
                                    {"W5TRange2", 33, 80, "", 2, 5, 1, 0},
                                    {"W5TRange3", 60, 110, "", 2, 5, 1, 0}},
                                   {{1, 3}, {2, 4}, {7, 5}, {3, 5}, {0, 6}}};
    Load(pattern, prices, times, geometry);
}

void LoadWaveCBandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry) {
    // Uses the same swing and start as wave 3, with other percentages and without its {6, 4} pair,
    // so six pivots are enough.
    static const TPatternRanges pattern{{{"WCPRange1", 55, 70, "Min", 2, 3, 1, 0},
                                    {"WCPRange2", 85, 115, "Typ", 2, 3, 1, 0},
                                    {"WCPRange3", 150, 175, "Max", 2, 3, 1, 0}},
                                   {{"WCTRange1", 55, 120, "", 2, 3, 1, 0},
                                    {"WCTRange2", 60, 167, "", 2, 3, 1, 0},
                                    {"WCTRange3", 95, 167, "", 2, 3, 1, 0}},
                                   {{0, 2}, {1, 3}, {5, 3}}};
    Load(pattern, prices, times, geometry);
}

void LoadGartleyBandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry) {
    // The 85 to 115 % of A-B laid off from C is the default counterpart of the fixed zone in
    // CheckGartley; changing the ini values does not alter that test. The pair {4, 0} keeps D from
    // passing X.
    static const TPatternRanges pattern{{{"GartleyPRange1", 85, 115, "Typ", 2, 3, 1, 0}},
                                   {{"GartleyTRange1", 60, 167, "", 2, 3, 1, 0}},
                                   {{0, 2}, {1, 3}, {4, 0}}};
    Load(pattern, prices, times, geometry);
}

void LoadButterflyBandRanges(TRangeParameterList& prices, TRangeParameterList& times,
                             TPivotGeometryList& geometry) {
    // Prices project X-A from A by more than 100 %, so D falls beyond X: 100 and 200 give 66 to 80
    // for the first range. Times use A-B from C instead. With no geometry pairs, CheckButterfly
    // alone decides whether the count holds.
    static const TPatternRanges pattern{{{"ButterflyPRange1", 120, 134, "Min", 3, 4, 3, 0},
                                    {"ButterflyPRange2", 157, 167, "Max", 3, 4, 3, 0}},
                                   {{"ButterflyTRange1", 57, 167, "", 2, 3, 1, 0},
                                    {"ButterflyTRange2", 57, 167, "", 2, 3, 1, 0}},
                                   {}};
    Load(pattern, prices, times, geometry);
}
