/* indicalc4.h — the C interface of the indicator library.
 *
 * Every function computes over arrays that belong to the caller: each array
 * argument is the address of the first of n single-precision floats, the
 * selector decides which arrays are read and which are written, and results
 * are stored in place. Nothing is kept between calls and no pointer is held
 * after a call returns, so calls on different arrays may run on several
 * threads at once.
 *
 * `start` is the first index at which the input holds a value. Output
 * elements below it keep what the caller put there (the few stages that
 * write below it say so), elements from it up to the first complete window
 * are set to 0, and later elements are computed in increasing index order.
 *
 * Arithmetic inside one expression is carried in double precision; a value
 * is rounded to single precision where it is stored into an array, where it
 * is kept as a single-precision quantity of its own (running sums, means,
 * smoothed values, price moves, ratios and factors), and at the points a
 * computation names: the exponential factor 2 / (p + 1) is a float, and the
 * running sum of the simple average is rounded after the newest value is
 * added and before the oldest is taken off. Sums of the least-squares fits
 * are kept in double precision. */
#ifndef INDICALC4_H
#define INDICALC4_H

#include <stdint.h>

#if defined(INDICALC4_BUILDING)
#define INDICALC4_API __attribute__((visibility("default")))
#else
#define INDICALC4_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. A positive result of MktIndicatorD selector 1 and MktIndicatorE
 * selector 1 is a count of matching bars, also a success. */
enum {
    MKT_OK = 0,
    MKT_INVALID = -1,           /* unknown selector, flag or sub-selector; rejected parameter,
                                   negative start, missing array */
    MKT_NO_MEMORY = -2,         /* a work array could not be allocated */
    MKT_INTERNAL = -3,          /* an unexpected failure inside the library */
    MKT_ALLOCATED_TWICE = -4,   /* a work array that owns memory was allocated again */
    MKT_OUT_OF_BOUNDS = -20,    /* a store at or beyond an array's length ("out of bounds") */
    MKT_CAUGHT = -21            /* MktIndicatorD: any failure inside the selected computation */
};

/* One input `in`, one output `out`; selector 0-17. */
INDICALC4_API int32_t MktIndicatorA(float* in, float* out, int32_t n, int32_t selector,
                                    int32_t p1, int32_t p2, int32_t p3, int32_t start);

/* selector 0 dynamic average (factor in c[0]), 1 mid price, 2 average
 * convergence-divergence, 3 strength index and its average, 4 force. */
INDICALC4_API int32_t MktIndicatorB(float* a, float* b, float* c, int32_t n, int32_t selector,
                                    int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t start);

/* Over high, low and close into out; selector 0-9. */
INDICALC4_API int32_t MktIndicatorC(float* high, float* low, float* close, float* out, int32_t n,
                                    int32_t selector, int32_t p1, int32_t p2, int32_t p3,
                                    int32_t start);

/* selector 0 band multiples, 1 candle pattern (returns the hit count),
 * 2 directional lines, 3 stochastic of the smoothed midpoint, 4 stochastic
 * with exponential smoothing. Every failure inside gives MKT_CAUGHT. */
INDICALC4_API int32_t MktIndicatorD(float* a, float* b, float* c, float* d, float* e, int32_t n,
                                    int32_t selector, int32_t p1, int32_t p2, int32_t p3,
                                    int32_t p4, int32_t start);

/* selector 0 double-smoothed difference ratio, 1 volatility ratio with bar
 * flags, 2 stochastic of the channel index, 3 stochastic of the strength index. */
INDICALC4_API int32_t MktIndicatorE(float* a0, float* a1, float* a2, float* a3, float* a4,
                                    float* a5, int32_t n, int32_t selector, int32_t p1,
                                    int32_t p2, int32_t p3, int32_t p4, int32_t start);

/* Average envelope: a3 average, a4 = a3 * (1 + *x), a5 = a3 * (1 - *y);
 * flag must be 0; p1 period, p2 source (0 close, 2 typical), p3 average
 * type, p4 start. */
INDICALC4_API int32_t MktIndicatorG(float* a0, float* a1, float* a2, float* a3, float* a4,
                                    float* a5, const float* x, const float* y, int32_t n,
                                    int32_t flag, int32_t p1, int32_t p2, int32_t p3, int32_t p4);

/* Element-wise: 0 add, 1 scale by b[0], 2 copy a into b, 3 and 5 subtract,
 * 4 divide (0 where the divisor is 0). */
INDICALC4_API int32_t MktOperatorA(float* a, float* b, float* out, int32_t n, int32_t selector,
                                   int32_t start);

/* Over a[from .. n-1]: 0 highest and its index, 1 lowest and its index,
 * 2 sum, 3 deviation (*index not 0: sample, 0: population). */
INDICALC4_API int32_t MktOperatorB(float* a, int32_t n, int32_t selector, int32_t from,
                                   float* value, int32_t* index);

/* Least-squares line through (t, in[from + t - 1]), t = 1 .. len; the three
 * results are written only on success. */
INDICALC4_API int32_t MktRegression(float* in, int32_t len, int32_t from, float* slope,
                                    float* intercept, float* std_error);

/* 100 x short-window over long-window volatility of log changes; `start` is
 * accepted and not read. */
INDICALC4_API int32_t MktHVR(float* in, float* out, int32_t n, int32_t short_len,
                             int32_t long_len, int32_t start);

/* a0 high, a1 low, a2 close; a3 upper, a4 middle, a5 lower, a6 percent-b,
 * a7 bandwidth; p1 price kind (0 close, 1 mid, 2 typical), p2 average kind
 * (0 exponential, 2 simple), p3 average period, p4 and p5 band factors,
 * p6 deviation period, p7 start. */
INDICALC4_API int32_t MktBollinger(float* a0, float* a1, float* a2, float* a3, float* a4,
                                   float* a5, float* a6, float* a7, int32_t n, int32_t p1,
                                   int32_t p2, int32_t p3, float p4, float p5, int32_t p6,
                                   int32_t p7);

/* Bar flags into out: 0 inside bar, 1 narrow range of p1 bars, 2 both;
 * from index p2. */
INDICALC4_API int32_t MktFormFill(float* high, float* low, float* close, float* out, int32_t n,
                                  int32_t selector, int32_t p1, int32_t p2);

#ifdef __cplusplus
}
#endif

#endif
