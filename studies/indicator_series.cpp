// indicator_series.cpp — the indicator series computed by the library.
#include "studies/indicator_series.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/price_array.h"

#include <initializer_list>
#include <memory>

namespace {

// Every output must take `count` elements: the library writes that many
// from the address of element 1.
bool Fits(int32_t count, std::initializer_list<const TQVArray*> outputs) {
    if (count < 1) return false;
    for (const TQVArray* a : outputs)
        if (a->Count() < count) return false;
    return true;
}

// High, low and close of bars 1 .. count.
struct THLCInput {
    THLCInput(const TChart& chart, int32_t count) : arrays(THLCArray::CreateFromChart(chart, count, 1)) {}
    float* High() { return arrays->ValuePtr(kFieldHigh, 1); }
    float* Low() { return arrays->ValuePtr(kFieldLow, 1); }
    float* Close() { return arrays->ValuePtr(kFieldClose, 1); }
    std::unique_ptr<THLCArray> arrays;
};

// Library selectors of MktIndicatorC.
constexpr uint8_t kCAverageTrueRange = 1;
constexpr int32_t kLibrarySimple = 2;

}  // namespace

bool ComputeATRSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t length) {
    if (!Fits(count, {&series})) return false;
    THLCInput in(chart, count);
    if (!CallIndicatorC(in.High(), in.Low(), in.Close(), series.ValuePtr(1), count, kCAverageTrueRange,
                        kLibrarySimple, length, 0, 1))
        return false;
    series.SetFirstValid(length + 1);
    return !series.HasNoValues();
}
