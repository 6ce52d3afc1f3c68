// indicator_calls.h — the program's calls of the indicator library. Each
// wrapper passes its 1-based start index on as the library's 0-based one and
// turns a negative result into a log line naming the caller ("Invalid Param
// called from Indicator A"). The library is reached through TIndicatorApi so
// tests can stand in for it; the program's table is the library's exports.
#pragma once
#include "core/bar.h"

#include <cstdint>
#include <string>

class TChart;
class TPriceArray;

struct TIndicatorApi {
    int32_t (*IndicatorA)(float* in, float* out, int32_t n, int32_t selector, int32_t p1, int32_t p2, int32_t p3,
                          int32_t start);
    int32_t (*IndicatorB)(float* a, float* b, float* c, int32_t n, int32_t selector, int32_t p1, int32_t p2,
                          int32_t p3, int32_t p4, int32_t start);
    int32_t (*IndicatorC)(float* a, float* b, float* c, float* d, int32_t n, int32_t selector, int32_t p1,
                          int32_t p2, int32_t p3, int32_t start);
    int32_t (*IndicatorD)(float* a, float* b, float* c, float* d, float* e, int32_t n, int32_t selector, int32_t p1,
                          int32_t p2, int32_t p3, int32_t p4, int32_t start);
    int32_t (*OperatorA)(float* a, float* b, float* out, int32_t n, int32_t selector, int32_t start);
    int32_t (*HVR)(float* in, float* out, int32_t n, int32_t short_length, int32_t long_length, int32_t start);
    int32_t (*Regression)(float* in, int32_t length, int32_t from, float* slope, float* intercept, float* third);
};

// The table in use: the one set, else the library's exports (or, in a build
// without the library, entries that give -13).
const TIndicatorApi& GetIndicatorApi();
// The caller keeps ownership; nullptr goes back to the library.
void SetIndicatorApi(const TIndicatorApi* api);

// True for a result of 0 or more; otherwise logs the result's text, " called
// from " and the name as an error and returns false.
bool CheckIndicatorResult(int32_t result, const std::string& name);

// `start` is 1-based. An exception inside the call gives false.
bool CallIndicatorA(float* input, float* output, int32_t n, uint8_t selector, int32_t p1, int32_t p2, int32_t p3,
                    int32_t start);
bool CallIndicatorB(float* a, float* b, float* c, int32_t n, uint8_t selector, int32_t p1, int32_t p2, int32_t p3,
                    int32_t p4, int32_t start);
bool CallIndicatorC(float* a, float* b, float* c, float* d, int32_t n, uint8_t selector, int32_t p1, int32_t p2,
                    int32_t p3, int32_t start);
bool CallIndicatorD(float* a, float* b, float* c, float* d, float* e, int32_t n, uint8_t selector, int32_t p1,
                    int32_t p2, int32_t p3, int32_t p4, int32_t start);
bool CallOperatorA(float* a, float* b, float* output, int32_t n, uint8_t selector, int32_t start);
// These two pass exceptions on.
bool CallHVR(float* input, float* output, int32_t n, int32_t short_length, int32_t long_length, int32_t start);
// Least squares over the kind of the chart's bars between two indexes.
bool CallRegression(const TChart& chart, int32_t from_bar, int32_t to_bar, TBarPriceField kind, float& slope,
                    float& intercept, float& third);

// Standard deviation of the log changes of elements index - length + 1 ..
// index; 1 unless index >= length + 1 and length > 1.
float HistoricalVolatility(TPriceArray& prices, int32_t index, int32_t length);
