// wave_band_computation.h — the price and time target boxes ahead of the
// newest swing pivots of one degree: counting pivots back from the newest,
// checking a count's geometry and pattern rules, and turning a range of
// percentages of an earlier swing into a price band and a time band; and the
// loaders that fill each pattern's ranges and geometry from QV.INI [WaveBand].
//
// Pivot k of a count (p_k) is the degree's pivot LastPivotIndex - (b + k),
// with b the base offset the caller gives: p_0 is the newest pivot counted.
// A count is up when p_1 is a high. Every operation that needs a pivot that
// does not exist (too few pivots, or any error while reading one) answers
// false; nothing is reported.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TSwingsManager;
struct TPivotPoint;

// One range of a pattern: a percentage band of the swing p_SwingStart..p_SwingEnd
// measured from p_ProjectFrom, tested on p_TestPivot.
struct TRangeParameters {
    double LowPercent = 0;
    double HighPercent = 0;
    int32_t SwingStart = 0;
    int32_t SwingEnd = 0;
    int32_t ProjectFrom = 0;
    int32_t TestPivot = 0;
    int32_t Color = 0;       // fill colour, set by the band that draws it
    std::string Caption;     // "Min", "Typ", "Max"; empty for time ranges
    bool Selected = true;    // the range takes part
};

// A range of LowPercent..HighPercent of the swing start..end measured from `from`, tested on `test`.
TRangeParameters MakeRange(double low, double high, int start, int end, int from, int test);

using TRangeParameterList = std::vector<TRangeParameters>;
// Pairs (i, j) of pivot numbers: p_j must lie beyond p_i in the count's direction.
using TPivotGeometryList = std::vector<std::pair<int, int>>;

class TWaveBandComputation {
public:
    // The manager is not owned and must outlive the computation.
    TWaveBandComputation(TSwingsManager* manager, int32_t degree) : Manager(manager), Degree(degree) {}

    // The price band of the range, in ascending order: below a high, above a low.
    bool GetPriceBand(const TRangeParameters& r, int b, double& low, double& high) const;
    // The time band in bar numbers, in ascending order; offsets round halves to even.
    bool GetTimeBand(const TRangeParameters& r, int b, int& low, int& high) const;
    // The test pivot inside the band, both edges included.
    bool IsPriceInBand(const TRangeParameters& r, int b) const;
    bool IsTimeInBand(const TRangeParameters& r, int b) const;
    // Every pair holds (true for none).
    bool CheckPivotGeometry(const TPivotGeometryList& pairs, int b) const;
    bool CheckWave4(int b) const;
    bool CheckWave5Overlap(int b) const;
    bool CheckWave5(int b) const;
    bool CheckGartley(int b) const;
    bool CheckButterfly(int b) const;

    TSwingsManager* Manager;
    int32_t Degree;

private:
    // p_k at base offset b; false when there is no such pivot.
    bool Pivot(int k, int b, TPivotPoint& pivot) const;
    // The prices of p_0 .. p_(n-1); false when one is missing.
    bool Prices(int b, int n, double* prices) const;
    // p_1 is a high.
    bool CountIsUp(int b, bool& up) const;
};

// Round to the nearest whole number, halves to the even one.
int RoundHalfEven(double x);

// The loaders: each reads its pattern's percentages from QV.INI [WaveBand]
// (integers, key prefix + "Low"/"High") and fills the price ranges, the time
// ranges (as many, range i of each belonging together) and the geometry.
void LoadWave2BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
void LoadWave3BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
void LoadWave4BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
void LoadWave5BandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
void LoadWaveCBandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
void LoadGartleyBandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
void LoadButterflyBandRanges(TRangeParameterList& prices, TRangeParameterList& times, TPivotGeometryList& geometry);
