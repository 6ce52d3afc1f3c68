// formula_functions.h — the built-in functions every formula table starts
// with, and the indicator function objects behind them. The table keeps the
// built-ins in a fixed order, because the longest-name lookup takes the first
// entry in table order. An indicator in the "!(" form computes its series
// once per chart binding into the table's series cache and is read through
// the names it binds (X, X( and X#); the "(" form computes the series afresh
// on every evaluation and reads one value, except that during a scan a series
// is computed once for the scan and read at each bar.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TChart;
class TPriceArray;

namespace formula {

class TVariables;
class TFormula;
class TSeriesManager;
struct TScanSeries;

// The plain object the built-ins' routines are bound to; they ignore it.
class TFunctions {};
class TFuncClass;

// Appends the 132 built-in entries to a new table.
void RegisterBuiltIns(TVariables& table);

// The function object whose cached series a bound entry with this routine
// reads (X and X( after X = F!(...)), or none for any other routine.
TFuncClass* BoundSeriesObject(double (*routine)(void*, TFormula&), void* object);

// The price selector a built-in routine reads at the current bar when called
// without arguments (OP, HI, LO, CL, VO, OI, DT, TI and their "(" forms), or
// -1 for any other routine.
int32_t BarFieldSelector(double (*routine)(void*, TFormula&));

struct TFuncParam {
    bool is_float;
    double default_value;
};

// Base of the indicator function objects: up to three result series kept in
// slots of the table's series cache, and the parameters read from the call.
class TFuncClass {
public:
    TFuncClass() = default;
    virtual ~TFuncClass();
    TFuncClass(const TFuncClass&) = delete;
    TFuncClass& operator=(const TFuncClass&) = delete;

    // Reads the parameters again from the call and fills the result series;
    // raises the class's failure text when the series routine fails.
    virtual void ComputeSeries();
    // The value at the current bar, or the first argument's bars back.
    virtual double ValueAtBar(TFormula& formula) { return ValueWithOffset(formula, 0); }
    // Binds the object to the call, checks its argument count, reads the
    // parameters and allocates the series; answers 0.
    virtual int32_t ReadParameters(TFormula& formula);
    // Requires exactly `n` arguments (n > 0); the n-th is the bars back.
    virtual double ValueWithOffset(TFormula& formula, int32_t n);
    // For scans: the values a bound entry without arguments reads at `count`
    // consecutive bars from the 0-based `first`, with the unavailable flag,
    // offset and look-back each read leaves, as ValueAtBar would give them
    // bar by bar. False, with nothing read, where that could compute the
    // series, raise or ask the user anything: the caller goes bar by bar.
    virtual bool BlockValues(TFormula& formula, int32_t first, int32_t count, double* values, bool* unavailable,
                             int32_t& offset, int32_t& look_back);
    // For an object made for one evaluation of a "(" form: while a scan
    // runs, its series come from the context's scan cache (computed there
    // at the scan's first bar with these parameters) instead of slots.
    void UseScanCache() { use_scan_cache_ = true; }

protected:
    virtual const std::vector<TFuncParam>& Params() const = 0;
    virtual int32_t SeriesNeeded() const { return 1; }
    virtual bool Compute(int32_t count) = 0;
    virtual const char* FailureText() const = 0;
    // Raised on parameters that can never be right.
    virtual void ValidateParameters() const {}
    // The value at a bar once the offset is set; the first series by default.
    virtual double ReadAt(int32_t bar) { return SeriesValue(0, bar); }
    // The value for the bar position of a read.
    virtual double ReadWithOffset(TFormula& formula, int32_t n);

    void Bind(TFormula& formula);
    void CheckCount(TFormula& formula, int32_t n) const;
    int32_t BarsBackOffset(TFormula& formula, int32_t n) const;
    // Series value at a bar: sets the context's look-back, and 0 with the
    // context unavailable before the series' first value.
    double SeriesValue(int32_t which, int32_t bar);
    TPriceArray& Out(int32_t which) const;
    int32_t Int(size_t i) const;
    float Float(size_t i) const { return static_cast<float>(params_[i]); }

    const TChart* chart_ = nullptr;
    TFormula* call_ = nullptr;
    TSeriesManager* cache_ = nullptr;
    int32_t slot_[3] = {-1, -1, -1};
    TPriceArray* series_[3] = {nullptr, nullptr, nullptr};
    std::vector<double> params_;
    uint32_t computed_for_ = 0;  // the chart binding the series were computed for
    uint32_t bound_to_ = 0;      // the slots' version series_ were fetched at
    bool stale_ = true;          // a parameter changed since the last computation

private:
    // Computes the series into arrays shared with the scan cache, or takes
    // the ones computed there for the same function and parameters.
    void ComputeScanSeries();
    bool use_scan_cache_ = false;
    // Shared with the scan cache, so the arrays outlive an early end of the
    // scan or an eviction while this object reads them.
    std::shared_ptr<TScanSeries> scan_series_;
};

// Integer parameters and bars back are held to this size: far beyond any
// chart, and small enough that the sums the series routines and offsets make
// of a few of them never overflow.
constexpr int32_t kMaxIntParameter = 100000000;
// Truncation toward zero, held to +-kMaxIntParameter (NaN gives 0).
inline int32_t TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= kMaxIntParameter) return kMaxIntParameter;
    if (value <= -kMaxIntParameter) return -kMaxIntParameter;
    return static_cast<int32_t>(value);
}

}  // namespace formula
