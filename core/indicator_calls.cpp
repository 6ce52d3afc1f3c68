// indicator_calls.cpp — wrappers of the indicator library's exports.
#include "core/indicator_calls.h"

#include "core/bar_reader.h"
#include "core/log.h"
#include "core/price_array.h"

#include <algorithm>
#include <exception>

#ifdef QV_HAVE_INDICALC4
#include "libs/indicators/indicalc4.h"
#endif

namespace {

#ifdef QV_HAVE_INDICALC4
// Passes calls on to the indicator library and turns its result codes into true or false. The
// wrappers fetch the function table through GetIndicatorApi at the time of the call, so a table
// set with SetIndicatorApi takes effect from the next call. Results go through
// CheckIndicatorResult, which logs the negative ones with the wrapper's name. Callers count the
// start position from 1 and the library from 0, hence the `start - 1` in the wrappers that take
// one. The entries here must stay in the order of TIndicatorApi's members.
const TIndicatorApi kLibrary = {MktIndicatorA, MktIndicatorB, MktIndicatorC, MktIndicatorD,
                                MktOperatorA,  MktHVR,        MktRegression};
#else
// A build without the library: every call reports "Function Undefined".
constexpr int32_t kUndefined = -13;
// Same order and parameter lists as the library's functions. The buffers are left untouched, so a
// caller sees false and its output as it was before the call.
const TIndicatorApi kLibrary = {
    [](float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return kUndefined; },
    [](float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return kUndefined; },
    [](float*, float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return kUndefined; },
    [](float*, float*, float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
        return kUndefined;
    },
    [](float*, float*, float*, int32_t, int32_t, int32_t) { return kUndefined; },
    [](float*, float*, int32_t, int32_t, int32_t, int32_t) { return kUndefined; },
    [](float*, int32_t, int32_t, float*, float*, float*) { return kUndefined; },
};
#endif

// Null means the built-in table, kLibrary.
const TIndicatorApi* g_api = nullptr;

// Runs the call and the check of its result in one try block, so a standard exception from either
// becomes false, with no log line written here. CallHVR and CallRegression do not go through it,
// and exceptions there reach the caller.
template <typename F>
bool Guarded(const char* name, F call) {
    try {
        return CheckIndicatorResult(call(), name);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

const TIndicatorApi& GetIndicatorApi() { return g_api ? *g_api : kLibrary; }

// Only the pointer is kept, so the table must stay alive until another is set. Null brings back
// kLibrary.
void SetIndicatorApi(const TIndicatorApi* api) { g_api = api; }

bool CheckIndicatorResult(int32_t result, const std::string& name) {
    // Zero and positive results both count as success. A result of -13 from CallHVR is logged as
    // its error text followed by " called from HVR".
    if (result >= 0) return true;
    Log().LogError(MarketErrorText(result) + " called from " + name);
    return false;
}

bool CallIndicatorA(float* input, float* output, int32_t n, uint8_t selector, int32_t p1, int32_t p2, int32_t p3,
                    int32_t start) {
    return Guarded("Indicator A", [&] {
        // A caller's start of 1, the first element, reaches the library as 0.
        return GetIndicatorApi().IndicatorA(input, output, n, selector, p1, p2, p3, start - 1);
    });
}

bool CallIndicatorB(float* a, float* b, float* c, int32_t n, uint8_t selector, int32_t p1, int32_t p2, int32_t p3,
                    int32_t p4, int32_t start) {
    return Guarded("Indicator B", [&] {
        return GetIndicatorApi().IndicatorB(a, b, c, n, selector, p1, p2, p3, p4, start - 1);
    });
}

bool CallIndicatorC(float* a, float* b, float* c, float* d, int32_t n, uint8_t selector, int32_t p1, int32_t p2,
                    int32_t p3, int32_t start) {
    return Guarded("Indicator C", [&] {
        return GetIndicatorApi().IndicatorC(a, b, c, d, n, selector, p1, p2, p3, start - 1);
    });
}

bool CallIndicatorD(float* a, float* b, float* c, float* d, float* e, int32_t n, uint8_t selector, int32_t p1,
                    int32_t p2, int32_t p3, int32_t p4, int32_t start) {
    return Guarded("Indicator D", [&] {
        return GetIndicatorApi().IndicatorD(a, b, c, d, e, n, selector, p1, p2, p3, p4, start - 1);
    });
}

bool CallOperatorA(float* a, float* b, float* output, int32_t n, uint8_t selector, int32_t start) {
    return Guarded("OperatorA", [&] { return GetIndicatorApi().OperatorA(a, b, output, n, selector, start - 1); });
}

bool CallHVR(float* input, float* output, int32_t n, int32_t short_length, int32_t long_length, int32_t start) {
    return CheckIndicatorResult(GetIndicatorApi().HVR(input, output, n, short_length, long_length, start - 1), "HVR");
}

bool CallRegression(const TChart& chart, int32_t from_bar, int32_t to_bar, TBarPriceField kind, float& slope,
                    float& intercept, float& third) {
    // The two bars may come in either order. Both ends are included: 12 and 8 give lo 8, hi 12 and
    // an array of 5 prices.
    const int32_t lo = std::min(from_bar, to_bar);
    const int32_t hi = std::max(from_bar, to_bar);
    TPriceArray prices(hi - lo + 1);
    prices.LoadFromChart(chart, lo, kind);
    // The array holds just the chosen bars, so the regression runs over all of it from position 0.
    // ValuePtr counts from 1, which makes ValuePtr(1) the first price.
    return CheckIndicatorResult(
        GetIndicatorApi().Regression(prices.ValuePtr(1), prices.Count(), 0, &slope, &intercept, &third),
        "Regression");
}

float HistoricalVolatility(TPriceArray& prices, int32_t index, int32_t length) {
    // Returns 1 when the length is below 2 or too few prices come before the index: a length of 10
    // needs an index of at least 11.
    if (!(index >= length + 1 && length > 1)) return 1;
    prices.ValuePtr(index);   // the window must lie inside the array
    float out = 0;
    // The window is the `length` prices ending at `index`: index 30 with length 10 starts at
    // element 21. The success flag is not looked at, so `out` stays 0 when the call fails without
    // writing to it.
    CallIndicatorA(prices.ValuePtr(index - length + 1), &out, length, 7, length, 0, 0, 1);
    return out;
}
