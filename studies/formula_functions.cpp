// formula_functions.cpp — the built-in functions: bar fields, utilities and
// bar patterns, the extremes and turns of an expression, the day studies and
// the indicator function objects in their "!(" and "(" forms.
#include "studies/formula_functions.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "core/prompt.h"
#include "studies/bar_range.h"
#include "studies/formula_day_study.h"
#include "studies/formula_table.h"
#include "studies/indicator_series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeindex>
#include <typeinfo>

namespace formula {

namespace {

// The static sits inside the function, so it is constructed at the first call and start-up code in
// another source file can install a maker without depending on initialisation order. It starts
// empty, and TDayStudyFunc tests for that each time it reads a value.
TFormulaDayStudyMaker& DayStudyMaker() {
    static TFormulaDayStudyMaker maker;
    return maker;
}

// Functions that read bars get their series manager here, so a table without one fails with the
// same message everywhere. Not, Abs, Range, Hours and Minutes do not come through here and work
// without a chart unless their arguments need one.
TSeriesManager& ContextOf(TFormula& formula) {
    TSeriesManager* context = formula.Owner().Series();
    if (!context) throw std::runtime_error("Chart Assignment needed first");
    return *context;
}

// A call names the function the user wrote; given more parameters than it
// takes, the message says how many and that the comma, which separates them,
// is no decimal point: ABS(-1,5) is Abs given -1 and 5.
[[noreturn]] void RaiseParamCount(const TFormula& formula, int32_t count) {
    // A call instance is reported under its function's name, with the bracket of the registered
    // name cut off: "Abs(" becomes "Abs". The size test keeps a name that is only "(" from
    // becoming empty.
    std::string name = formula.GetName();
    if (formula.IsCallInstance() && !formula.FunctionName().empty()) {
        name = formula.FunctionName();
        if (name.size() > 1 && name.back() == '(') name.pop_back();
    }
    std::string text = name + " requires " + std::to_string(count) + " parameters.";
    if (formula.ArgCount() > count)
        text += " It was given " + std::to_string(formula.ArgCount()) +
                ": a ',' separates parameters, so the decimal point of a number is '.', as in 1.5.";
    throw EParamsIncorrect(text);
}

// The count must match exactly, and it is checked before an argument is evaluated. The callers can
// then use ArgValue with fixed positions.
void RequireArgs(const TFormula& formula, int32_t count) {
    if (formula.ArgCount() != count) RaiseParamCount(formula, count);
}

// Argument i, or `fallback` when the call has no such argument.
double ArgOr(TFormula& formula, int32_t i, double fallback) {
    return formula.ArgCount() > i ? formula.ArgValue(i) : fallback;
}

// Sets the offset for the bars back in argument `i` and answers the bar.
int32_t BarAt(TFormula& formula, int32_t i) {
    TSeriesManager& context = ContextOf(formula);
    // The argument is evaluated before the offset is set, because it may itself be a bar call that
    // sets an offset of its own. The sign turns round: 3 bars back becomes offset -3. The offset
    // stays in the context afterwards, so the PriceAt calls of the caller read this same bar.
    context.SetOffset(formula.ArgCount() > i ? -TruncToInt(formula.ArgValue(i)) : 0);
    return context.BarNumber();
}

// Sets the context's current bar; false when the bar is before the data.
bool MoveTo(TFormula& formula, int32_t bar_index) {
    formula.Owner().SetCurrentBar(bar_index);
    return !ContextOf(formula).Unavailable();
}

// The value of argument 0 at the current bar; nothing when the context is
// left unavailable (a failure there counts as unavailable too).
bool ValueHere(TFormula& formula, double& value) {
    TSeriesManager& context = ContextOf(formula);
    try {
        value = formula.ArgValue(0);
    } catch (...) {
        // Only a failure that leaves the context unavailable counts as a bar without a value. Any
        // other error goes on to ExpressionExtreme or ExpressionTurn, which put the current bar
        // back before passing it further.
        if (context.Unavailable()) return false;
        throw;
    }
    return !context.Unavailable();
}

// ---- bar fields, utilities and bar patterns ----

template <int Selector>
double BarField(void*, TFormula& f) {
    // Called for the offset it sets and for the range check, since PriceAt works from the offset
    // and not from the bar number. Each selector makes a function with its own address, which
    // BarFieldSelector relies on to recognise the field.
    const int32_t bar = BarAt(f, 0);
    (void)bar;
    return ContextOf(f).PriceAt(Selector);
}

double FnSum(void*, TFormula& f) {
    TSeriesManager& context = ContextOf(f);
    const int32_t price = TruncToInt(ArgOr(f, 0, 0));
    const int32_t count = TruncToInt(ArgOr(f, 1, 0));
    const int32_t shift = TruncToInt(ArgOr(f, 2, 0));
    // The window covers `count` bars, the newest of them `shift` bars back. A count of 5 with a
    // shift of 2 starts at 1 - 5 - 2 = -6 and runs to -2, which is five bars. With a count of 0
    // the start lies past the end and the sum is 0. The 64-bit type keeps large parameters from
    // overflowing the subtraction.
    const int64_t start = 1 - static_cast<int64_t>(count) - shift;
    // With a last index of 99 and a look-back of 10 the oldest offset allowed is -89, so a start
    // of -90 is refused before a price is read.
    if (start < static_cast<int64_t>(context.LookBack()) - context.LastIndex())
        throw std::runtime_error("Offset out of range in Sum");
    double sum = 0;
    for (int64_t offset = start; offset <= -static_cast<int64_t>(shift); ++offset) {
        context.SetOffset(static_cast<int32_t>(offset));
        sum += context.PriceAt(price);
    }
    return sum;
}

double FnRange(void*, TFormula& f) {
    RequireArgs(f, 3);
    // The comparison is made in single precision, so rounding noise of a double does not push a
    // value over a bound: 0.1 + 0.2 is within 0 to 0.3 here, though as doubles it is not. Both
    // bounds are included, and a low bound above the high one gives 0.
    const float value = static_cast<float>(f.ArgValue(0));
    const float low = static_cast<float>(f.ArgValue(1));
    const float high = static_cast<float>(f.ArgValue(2));
    return (low <= value && value <= high) ? 1 : 0;
}

double FnNot(void*, TFormula& f) {
    RequireArgs(f, 1);
    return f.ArgValue(0) == 0 ? 1 : 0;
}

double FnAbs(void*, TFormula& f) {
    RequireArgs(f, 1);
    return std::fabs(f.ArgValue(0));
}

double FnBar(void*, TFormula& f) {
    // The price kind is read before BarAt, since evaluating it could move the offset that PriceAt
    // uses on the last line.
    const int32_t price = TruncToInt(ArgOr(f, 0, 0));
    BarAt(f, 1);
    return ContextOf(f).PriceAt(price);
}

double FnBarNumber(void*, TFormula& f) {
    RequireArgs(f, 1);
    const TSeriesManager& context = ContextOf(f);
    // A series manager without a chart gives 0, while a table without a series manager has already
    // failed in ContextOf.
    if (!context.Chart()) return 0;
    return context.Chart()->FindBarIndex(f.ArgValue(0));
}

template <bool (*Pattern)(const TChart&, int32_t)>
double BarPattern(void*, TFormula& f) {
    // The bars back are optional, so one routine serves both IB, which tests the current bar, and
    // IB(2), which tests the bar two back.
    const int32_t bar = BarAt(f, 0);
    return Pattern(*ContextOf(f).Chart(), bar) ? 1 : 0;
}

// The names without a Count cannot be evaluated.
double FnNeedsCount(void*, TFormula& f) { RaiseParamCount(f, 1); }

template <bool (*Pattern)(const TChart&, int32_t, int32_t)>
double CountPattern(void*, TFormula& f) {
    // The count is the first argument and the bars back the second. The count is evaluated first
    // so that the offset set by BarAt is the last one made.
    const int32_t count = TruncToInt(ArgOr(f, 0, 0));
    const int32_t bar = BarAt(f, 1);
    return Pattern(*ContextOf(f).Chart(), bar, count) ? 1 : 0;
}

template <float (*Extreme)(const TChart&, int32_t, int32_t, int32_t&)>
double WindowExtreme(void*, TFormula& f) {
    if (f.ArgCount() == 0) RaiseParamCount(f, 1);
    const int32_t count = TruncToInt(f.ArgValue(0));
    const int32_t bar = BarAt(f, 1);
    int32_t index = 0;
    // The window ends at `bar` and includes it. At bar 100, HH(5, 1) ends at bar 99 and starts at
    // 99 - 5 + 1 = 95. The position of the extreme, returned in `index`, is not used.
    return Extreme(*ContextOf(f).Chart(), bar - count + 1, count, index);
}

// Highest high (or lowest low) of the `count` latest bars that are not inside bars.
template <bool High>
double OutsideExtreme(void*, TFormula& f) {
    const int32_t count = TruncToInt(ArgOr(f, 0, 0));
    const int32_t bar = BarAt(f, 1);
    const TChart& chart = *ContextOf(f).Chart();
    // These seeds are returned only when no bar qualifies, for example with a count of 0. The
    // first bar found replaces the seed outright through `any`, so the 0 cannot win over negative
    // highs.
    double result = High ? 0 : 1.7E308;
    bool any = false;
    int32_t found = 0;
    // Inside bars are stepped over without being counted, so the walk can reach further back than
    // `count` bars. It stops at bar 1, and when fewer bars qualify the result comes from those
    // found.
    for (int32_t b = bar; b >= 1 && found < count; --b) {
        if (IsInsideBar(chart, b)) continue;
        const double v = High ? chart.GetHigh(b) : chart.GetLow(b);
        result = !any ? v : (High ? std::max(result, v) : std::min(result, v));
        any = true;
        ++found;
    }
    return result;
}

double FnPctRange(void*, TFormula& f) {
    const int32_t price = TruncToInt(ArgOr(f, 0, 0));
    // In this price numbering 0 is the open and 3 the close; 1 and 2, read below, are the high and
    // the low.
    if (price != 0 && price != 3)
        throw std::runtime_error("Open and Close are the only acceptable parameters for PctRange.");
    TSeriesManager& context = ContextOf(f);
    BarAt(f, 1);
    const double value = context.PriceAt(price);
    const double high = context.PriceAt(1), low = context.PriceAt(2);
    // A bar whose high equals its low has no range to measure against, so it raises a formula
    // error and no infinity or NaN enters the expression. Otherwise a low of 10, a high of 14 and
    // a close of 13 give 3 / 4 * 100 = 75.
    if (high == low) throw EFormulaMath("Floating point division by zero");
    return (value - low) / (high - low) * 100;
}

double FnHours(void*, TFormula& f) {
    RequireArgs(f, 1);
    // Times are fractions of a day, so Hours(6) is 0.25 and can be added to a date and time value.
    // FnMinutes divides by the 1440 minutes of a day in the same way: Minutes(90) is 0.0625.
    return f.ArgValue(0) / 24;
}

double FnMinutes(void*, TFormula& f) {
    RequireArgs(f, 1);
    return f.ArgValue(0) / 1440;
}

// The highest (or lowest) value of argument 0 over Count bars ending
// BarsBack bars before the current bar; the current bar is restored.
template <bool Highest>
double ExpressionExtreme(void*, TFormula& f) {
    if (f.ArgCount() == 0) RaiseParamCount(f, 1);
    TSeriesManager& context = ContextOf(f);
    const char* name = Highest ? "HST" : "LST";
    // The number of bars from the look-back to the last bar; with a last index of 99 and a
    // look-back of 10 it is 90. It is both the default count and the largest count accepted.
    const int32_t valid = context.LastIndex() - context.LookBack() + 1;
    const int32_t count = f.ArgCount() > 1 ? TruncToInt(f.ArgValue(1)) : valid;
    const int32_t back = TruncToInt(ArgOr(f, 2, 0));
    if (count < 0)
        throw std::runtime_error(std::string("Function ") + name + ": BarsBack parameter must be a positive number");
    if (count > valid)
        throw std::runtime_error(std::string("Function ") + name +
                                 ": BarsBack parameter exceed valid bars in the file");
    // The count and the bars back are evaluated above, at the original bar. From here on the
    // table's current bar moves, so each way out of the loop has to restore it, or the rest of the
    // formula would be evaluated at the wrong bar.
    const int32_t saved = context.Current();
    // The seed is returned unchanged when the count is 0 or when no bar in the window has a value.
    double result = Highest ? -1.7E308 : 1.7E308;
    try {
        for (int32_t j = 0; j < count; ++j) {
            const int64_t at = static_cast<int64_t>(saved) - back - j;
            // Bars before or after the data are skipped without an error, as are bars where the
            // expression is unavailable below. Near the start of the chart the extreme therefore
            // covers fewer than `count` bars. The position is 64-bit so that a large bars-back
            // value cannot wrap into the valid range.
            if (at < context.FirstIndex() || at > context.LastIndex()) continue;
            double v = 0;
            if (!MoveTo(f, static_cast<int32_t>(at)) || !ValueHere(f, v)) continue;
            result = Highest ? std::max(result, v) : std::min(result, v);
        }
    } catch (...) {
        f.Owner().SetCurrentBar(saved);
        throw;
    }
    f.Owner().SetCurrentBar(saved);
    return result;
}

// 1 when the expression turns: up when a > b < c, down when a < b > c.
template <bool Up>
double ExpressionTurn(void*, TFormula& f) {
    if (f.ArgCount() == 0) RaiseParamCount(f, 1);
    TSeriesManager& context = ContextOf(f);
    const int32_t back = TruncToInt(ArgOr(f, 1, 0));
    const int32_t saved = context.Current();
    // Index 0 is the newest bar and index 2 the oldest. The values are kept as singles, so
    // differences too small for single precision count as equal and make no turn.
    float v[3] = {0, 0, 0};
    bool all = true;
    try {
        for (int32_t k = 0; k < 3 && all; ++k) {
            const int64_t at = static_cast<int64_t>(saved) - back - k;
            double value = 0;
            // The range tests come first in the chain, so the current bar is never moved to an
            // index outside the data. The first bar without a value ends the loop, and the answer
            // is then 0.
            all = at >= context.FirstIndex() && at <= context.LastIndex() && MoveTo(f, static_cast<int32_t>(at)) &&
                  ValueHere(f, value);
            v[k] = static_cast<float>(value);
        }
    } catch (...) {
        f.Owner().SetCurrentBar(saved);
        throw;
    }
    f.Owner().SetCurrentBar(saved);
    if (!all) return 0;
    // The comparisons are strict. From newest to oldest, 5, 3, 4 is an upward turn, while 5, 3, 3
    // is none.
    return (Up ? (v[0] > v[1] && v[1] < v[2]) : (v[0] < v[1] && v[1] > v[2])) ? 1 : 0;
}

// The flag decides how ReadParameters converts an argument: false sends it through TruncToInt,
// true rounds it to single precision. The fallback is used when the call has no argument at that
// position.
TFuncParam IntParam(double fallback = 0) { return {false, fallback}; }
TFuncParam FloatParam(double fallback = 0) { return {true, fallback}; }

// Price kind of the Bollinger, MACD and oscillator functions: close, HL or HLC.
int32_t PriceKindOf(int32_t price) { return price == 3 ? 0 : price == 6 ? 1 : price == 7 ? 2 : -1; }

}  // namespace

TFormulaDayStudyMaker SetFormulaDayStudyMaker(TFormulaDayStudyMaker maker) {
    // The old maker is moved out before the new one is stored, so the caller can keep it and
    // install it again later. In between, the stored function is in an unspecified state, which
    // the assignment ends.
    TFormulaDayStudyMaker previous = std::move(DayStudyMaker());
    DayStudyMaker() = std::move(maker);
    return previous;
}

// ---- the function object base ----

TFuncClass::~TFuncClass() {
    // Slots still at -1 were never allocated, as happens for an object that works from scan
    // results. The manager is used here, so it has to outlive the objects bound to it, including
    // the short-lived ones of CallForm.
    if (cache_)
        for (int32_t slot : slot_)
            if (slot >= 0) cache_->FreeSeries(slot);
}

void TFuncClass::Bind(TFormula& formula) {
    TSeriesManager* cache = &ContextOf(formula);
    // The arrays are fetched again only when a binding or an allocation
    // changed the slots since the last fetch.
    if (cache == cache_ && bound_to_ == cache->SlotsVersion()) return;
    cache_ = cache;
    chart_ = cache_->Chart();
    // An object that holds a scan result reads that result's arrays, and otherwise those of its
    // slots. The pointers are not owned here: the manager or scan_series_ keeps the arrays alive.
    for (int i = 0; i < 3; ++i) series_[i] = scan_series_ ? scan_series_->arrays[i].get() : cache_->Series(slot_[i]);
    bound_to_ = cache_->SlotsVersion();
}

int32_t TFuncClass::Int(size_t i) const { return TruncToInt(params_[i]); }

TPriceArray& TFuncClass::Out(int32_t which) const {
    TPriceArray* s = series_[which];
    // A missing array becomes the indicator's own failure message, so the Compute methods can pass
    // Out(...) straight on without testing for null.
    if (!s) throw std::runtime_error(FailureText());
    return *s;
}

int32_t TFuncClass::ReadParameters(TFormula& formula) {
    // The formula is remembered because later recomputations read the parameters from it again.
    // For a bound X( that is the defining X# entry and not the call being read, so the definition
    // must live as long as the function object.
    call_ = &formula;
    Bind(formula);
    // Only a positive declared count is enforced here. With zero or a negative count, missing
    // arguments take their defaults in the loop below.
    if (formula.ParamCount() > 0 && formula.ArgCount() != formula.ParamCount())
        RaiseParamCount(formula, formula.ParamCount());
    const auto& declared = Params();
    // New entries start as NaN, which equals nothing, so the first read marks every parameter as
    // changed and the series gets computed.
    params_.resize(declared.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < declared.size(); ++i) {
        double v = static_cast<int32_t>(i) < formula.ArgCount() ? formula.ArgValue(static_cast<int32_t>(i))
                                                                 : declared[i].default_value;
        // The conversion comes before the comparison, so a change that disappears in it does not
        // cause a new computation.
        v = declared[i].is_float ? static_cast<double>(static_cast<float>(v)) : TruncToInt(v);
        if (!(v == params_[i])) {
            params_[i] = v;
            // Both marks are needed. The dirty flag belongs to this formula alone, while a bound
            // X( reads the same object through another formula and learns of the change only from
            // stale_.
            formula.SetDirty(true);
            stale_ = true;
        }
    }
    ValidateParameters();
    // Slots are taken after validation, so rejected parameters allocate nothing, and only where
    // none is held yet, so repeated reads reuse them. While scan results are cached,
    // ComputeScanSeries supplies the arrays.
    if (!(use_scan_cache_ && cache_->ScanCaching()))
        for (int32_t i = 0; i < SeriesNeeded(); ++i)
            if (slot_[i] < 0) slot_[i] = cache_->AllocateSeries();
    // An allocation changes the slots' version, so this second binding picks up the pointers of
    // the new arrays. Without it Out would still find none.
    Bind(formula);
    return 0;
}

void TFuncClass::ComputeSeries() {
    if (!call_) throw std::runtime_error(FailureText());
    // The arguments are evaluated again before each computation, so a parameter that is itself an
    // expression is up to date. This also sets the chart and the arrays that are used next.
    ReadParameters(*call_);
    if (!chart_) throw std::runtime_error(FailureText());
    if (use_scan_cache_ && cache_->ScanCaching())
        ComputeScanSeries();
    else if (!Compute(cache_->BarCount()))
        throw std::runtime_error(FailureText());
    // Reached only on success. A failed computation throws before this point and is not recorded
    // as done for this generation.
    computed_for_ = cache_->Generation();
    stale_ = false;
}

void TFuncClass::ComputeScanSeries() {
    // The key is the object's dynamic type together with its converted parameters. MA and EMA with
    // equal parameters therefore keep separate results, although they share one Compute.
    const std::type_index function(typeid(*this));
    std::shared_ptr<TScanSeries> found = cache_->FindScanSeries(function, params_);
    const bool computed = found != nullptr;
    if (!found) {
        // Fresh arrays as the slots would give, so the values are the same.
        found = std::make_shared<TScanSeries>();
        for (int32_t i = 0; i < SeriesNeeded(); ++i)
            found->arrays[i] = std::make_unique<TPriceArray>(std::max(cache_->BarCount(), 0));
    }
    // The arrays are put in place before Compute runs, because Compute writes through Out, which
    // reads series_. The shared pointer keeps them alive while this object uses them.
    scan_series_ = std::move(found);
    for (int i = 0; i < 3; ++i) series_[i] = scan_series_->arrays[i].get();
    // A result that was found may be shared with other objects, so it is only read and never
    // computed again.
    if (computed) return;
    // A failure is not kept: the next bar computes, and fails, again.
    if (!Compute(cache_->BarCount())) throw std::runtime_error(FailureText());
    cache_->KeepScanSeries(function, params_, scan_series_);
}

void TFuncClass::CheckCount(TFormula& formula, int32_t n) const {
    if (n > 0 && formula.ArgCount() != n) RaiseParamCount(formula, n);
}

int32_t TFuncClass::BarsBackOffset(TFormula& formula, int32_t n) const {
    // `n` is the 1-based position of the bars-back argument, and 0 and 1 both mean the first. For
    // MA, where n is 4, the call MA(20, 3, 0, 5) reads argument index 3 and gives offset -5. A
    // call without that argument reads the current bar.
    const int32_t i = std::max(n - 1, 0);
    if (formula.ArgCount() <= i) return 0;
    return -TruncToInt(formula.ArgValue(i));
}

double TFuncClass::ValueWithOffset(TFormula& formula, int32_t n) {
    Bind(formula);
    // The series is computed once and then serves every bar until the formula is dirty, a
    // parameter changes or the manager moves to another generation. Reading one more bar then
    // costs only a lookup.
    if (formula.Dirty() || stale_ || computed_for_ != cache_->Generation()) ComputeSeries();
    CheckCount(formula, n);
    return ReadWithOffset(formula, n);
}

// The default offers no block read: false means that nothing was written to the outputs and the
// values have to be read bar by bar. TMovingAverage provides a real one.
bool TFuncClass::BlockValues(TFormula&, int32_t, int32_t, double*, bool*, int32_t&, int32_t&) { return false; }

double TFuncClass::ReadWithOffset(TFormula& formula, int32_t n) {
    cache_->SetOffset(BarsBackOffset(formula, n));
    return ReadAt(cache_->BarNumber());
}

double TFuncClass::SeriesValue(int32_t which, int32_t bar) {
    const TPriceArray& s = Out(which);
    // The look-back is set even when the bar turns out to be unavailable, so the caller learns how
    // many leading bars have no value. With a first valid bar of 20 it is 19, and bars 1 to 19
    // read 0 and are marked unavailable.
    cache_->SetLookBack(s.FirstValid() - 1);
    if (bar < s.FirstValid() || bar > s.Count()) {
        cache_->SetUnavailable(true);
        return 0;
    }
    // The mark is cleared as well as set, so it describes only the latest read. Code that combines
    // two series has to save the first mark before reading the second, as TDI::Spread and
    // TMaPct::Band do.
    cache_->SetUnavailable(false);
    return s.GetValue(bar);
}

// ---- moving averages ----

class TMovingAverage : public TFuncClass {
protected:
    explicit TMovingAverage(int32_t kind) : ma_kind_(kind) {}
    const std::vector<TFuncParam>& Params() const override {
        // The third parameter, the shift, is not passed to Compute. It moves the bar that is read,
        // in ReadWithOffset and BlockValues, and leaves the computed values as they are.
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(3), IntParam()};
        return p;
    }
    bool Compute(int32_t count) override {
        return ComputeMASeries(*chart_, Out(0), count, Int(0), Int(1), ma_kind_);
    }
    const char* FailureText() const override { return "Moving average failed"; }
    virtual size_t ShiftIndex() const { return 2; }
    // The shift goes on top of the bars back; a bar out of range is shown
    // and reads 0.
    double ReadWithOffset(TFormula& formula, int32_t n) override {
        try {
            // Two bars back with a shift of 3 give offset -5. A negative shift reads later bars,
            // which can run past the end of the data.
            cache_->SetOffset(BarsBackOffset(formula, n) - Int(ShiftIndex()));
            return ReadAt(cache_->BarNumber());
        } catch (const std::exception& e) {
            CurrentPrompt().ShowMessage(
                std::string(e.what()) + "\r\nMoving Average Offset or BarNumber out of range in " + formula.GetName(),
                "");
            return 0;
        }
    }
    // The reads of a whole block, when every bar of it, shifted, is a bar of
    // the chart (else a read would show its message) and the series is
    // computed for the current binding and parameters.
    bool BlockValues(TFormula& formula, int32_t first, int32_t count, double* values, bool* unavailable,
                     int32_t& offset, int32_t& look_back) override {
        Bind(formula);
        // A block read accepts only a call without arguments, since a bars-back argument could
        // differ from bar to bar. It does not compute anything itself: a series that is out of
        // date makes it decline, and the ordinary read then brings it up to date.
        if (formula.ArgCount() != 0 || formula.Dirty() || stale_ || computed_for_ != cache_->Generation() ||
            !series_[0])
            return false;
        const int32_t shift = Int(ShiftIndex());
        const int64_t from = static_cast<int64_t>(first) - shift, to = from + count - 1;
        if (from < cache_->FirstIndex() || to > cache_->LastIndex()) return false;
        const TPriceArray& s = *series_[0];
        for (int32_t j = 0; j < count; ++j) {
            // Positions in the context count from 0 and bars in a price array from 1. With first =
            // 50 and a shift of 3, `from` is 47 and the first value comes from bar 48. The
            // availability test matches the one in SeriesValue.
            const int32_t bar = static_cast<int32_t>(from) + j + 1;
            unavailable[j] = bar < s.FirstValid() || bar > s.Count();
            values[j] = unavailable[j] ? 0 : s.GetValue(bar);
        }
        // The offset and look-back that single reads would have left in the context are handed
        // back to the caller; the context itself is not changed here.
        offset = -shift;
        look_back = s.FirstValid() - 1;
        return true;
    }
    int32_t ma_kind_;
};

class TMASimple : public TMovingAverage {
public:
    TMASimple() : TMovingAverage(0) {}
};

class TMAExponential : public TMovingAverage {
public:
    TMAExponential() : TMovingAverage(1) {}
};

class TDblMA : public TMASimple {
public:
    TDblMA() { ma_kind_ = 0; }

protected:
    const std::vector<TFuncParam>& Params() const override {
        // The additional second parameter moves the price to index 2 and the shift to index 3.
        // ShiftIndex is overridden to match, and the inherited reads then work unchanged.
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(), IntParam(3), IntParam()};
        return p;
    }
    bool Compute(int32_t count) override {
        return ComputeDoubleMASeries(*chart_, Out(0), count, Int(0), Int(1), Int(2), ma_kind_);
    }
    const char* FailureText() const override { return "Double Moving average failed"; }
    size_t ShiftIndex() const override { return 3; }
};

class TDblEMA : public TDblMA {
public:
    // The base constructor has already set kind 0, and this assignment runs after it, so kind 1
    // stands.
    TDblEMA() { ma_kind_ = 1; }
};

// ---- one-line indicators ----

const std::vector<TFuncParam>& OnePeriod() {
    static const std::vector<TFuncParam> p = {IntParam()};
    return p;
}

class TADX : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override { return OnePeriod(); }
    // The single parameter fills both of the routine's last two arguments.
    bool Compute(int32_t count) override { return ComputeADXSeries(*chart_, Out(0), count, Int(0), Int(0)); }
    const char* FailureText() const override { return "ADX failed"; }
};

class TDI : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override { return OnePeriod(); }
    int32_t SeriesNeeded() const override { return 2; }
    bool Compute(int32_t count) override { return ComputeDISeries(*chart_, Out(0), Out(1), count, Int(0)); }
    const char* FailureText() const override { return "DIUp or DIDown failed"; }
    // Plus minus minus, as singles.
    float Spread(int32_t bar) {
        const float plus = static_cast<float>(SeriesValue(0, bar));
        // Saved because reading the second series resets the mark. The spread must count as
        // unavailable when either line is, even if the second one has a value.
        const bool unavailable = cache_->Unavailable();
        const float minus = static_cast<float>(SeriesValue(1, bar));
        if (unavailable) cache_->SetUnavailable(true);
        return plus - minus;
    }
};

class TDIUp : public TDI {
protected:
    // Equal lines give 0 here and in TDIDown, so neither direction is reported for them.
    double ReadAt(int32_t bar) override { return Spread(bar) > 0 ? 1 : 0; }
};

class TDIDown : public TDI {
protected:
    double ReadAt(int32_t bar) override { return Spread(bar) < 0 ? 1 : 0; }
};

class TDyMA : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), FloatParam(0.25)};
        return p;
    }
    int32_t SeriesNeeded() const override { return 2; }
    bool Compute(int32_t count) override {
        // Confirmations is virtual: DyMA always uses 2, while DTFUp and DTFDn take the number from
        // their third parameter, which defaults to 1.
        return ComputeDTFSeries(*chart_, Out(0), Out(1), count, Int(0), Confirmations(), Float(1));
    }
    virtual int32_t Confirmations() const { return 2; }
    const char* FailureText() const override { return "DyMa, DTFUp or DTFDown failed"; }
};

class TDTFUp : public TDyMA {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), FloatParam(0.25), IntParam(1)};
        return p;
    }
    int32_t Confirmations() const override { return Int(2); }
    virtual float TrendWanted() const { return 1; }
    // Series 1 holds the trend, compared with 1 for up and -1 for down. An unavailable bar reads
    // 0, which matches neither.
    double ReadAt(int32_t bar) override { return static_cast<float>(SeriesValue(1, bar)) == TrendWanted() ? 1 : 0; }
};

class TDTFDown : public TDTFUp {
protected:
    float TrendWanted() const override { return -1; }
};

class TKATR : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(), IntParam(), FloatParam(2.0)};
        return p;
    }
    int32_t SeriesNeeded() const override { return 3; }
    // Upper in series 0, lower in 1, middle in 2.
    bool Compute(int32_t count) override {
        // The routine takes the middle line first, while the slots hold the upper line first. The
        // one factor in parameter 3 serves both bands.
        return ComputeKeltnerSeries(*chart_, Out(2), Out(0), Out(1), count, Int(0), Int(1), Int(2), Float(3),
                                    Float(3));
    }
    const char* FailureText() const override { return "KATR failed"; }
};

class TKATRUpper : public TKATR {};

class TKATRLower : public TKATR {
protected:
    double ReadAt(int32_t bar) override { return SeriesValue(1, bar); }
};

class TBollinger : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), FloatParam(0), IntParam(3), IntParam()};
        return p;
    }
    int32_t SeriesNeeded() const override { return 3; }
    // Upper in series 0, lower in 1, middle in 2.
    bool Compute(int32_t count) override {
        // Only price numbers 3, 6 and 7 are accepted; PriceKindOf maps them to 0, 1 and 2 and
        // answers -1 for the rest.
        const int32_t kind = PriceKindOf(Int(2));
        if (kind < 0)
            throw std::runtime_error("Close, HL and HLC are the only valid price types for the Bollinger indicator.");
        // The routine also fills these two lines, which no function here reads, so they are work
        // arrays that end with the call.
        TPriceArray percent_b(count), width(count);
        return ComputeBollingerSeries(*chart_, Out(0), Out(2), Out(1), percent_b, width, count, Int(0), Int(0), kind,
                                      Int(3), Float(1), Float(1));
    }
    const char* FailureText() const override { return "Bollinger failed"; }
};

class TBOLU : public TBollinger {};

class TBOLL : public TBollinger {
protected:
    double ReadAt(int32_t bar) override { return SeriesValue(1, bar); }
};

class TMaPct : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), FloatParam(), IntParam(3), IntParam()};
        return p;
    }
    int32_t SeriesNeeded() const override { return 3; }
    // Middle in series 0, upper in 1, lower in 2.
    bool Compute(int32_t count) override {
        // The parameter is a percentage: 2.5 becomes 0.025, and it is used for both bands.
        const float fraction = Float(1) / 100;
        return ComputeMAPercentBandSeries(*chart_, Out(0), Out(1), Out(2), count, Int(0), Int(2), Int(3), fraction,
                                          fraction, 0);
    }
    const char* FailureText() const override { return "MaPctU or MaPctL failed"; }
    double Band(int32_t bar, int32_t which, double sign) {
        const double middle = SeriesValue(0, bar);
        const bool unavailable = cache_->Unavailable();
        const double band = SeriesValue(which, bar);
        if (unavailable) cache_->SetUnavailable(true);
        // Series 1 and 2 are treated as distances from the middle line and not as prices. With a
        // middle of 100 and a distance of 2.5 the upper band is 102.5 and the lower, with sign -1,
        // is 97.5.
        return middle + sign * band;
    }
};

class TMaPctU : public TMaPct {
protected:
    double ReadAt(int32_t bar) override { return Band(bar, 1, 1); }
};

class TMaPctL : public TMaPct {
protected:
    double ReadAt(int32_t bar) override { return Band(bar, 2, -1); }
};

class THVR : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam()};
        return p;
    }
    bool Compute(int32_t count) override { return ComputeHVRSeries(*chart_, Out(0), count, Int(0), Int(1)); }
    const char* FailureText() const override { return "HVR failed"; }
};

class TMACDHisto : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        // The default price number 0 is not one that PriceKindOf accepts, so a call has to name
        // its price kind or Compute refuses it.
        static const std::vector<TFuncParam> p = {IntParam(0), IntParam(1), IntParam(1), IntParam(1), IntParam()};
        return p;
    }
    bool Compute(int32_t count) override {
        const int32_t kind = PriceKindOf(Int(0));
        if (kind < 0)
            throw std::runtime_error("Close, C, HL, and HLC are the only valid types for the MACDHisto indicator.");
        return ComputeMACDHistogramSeries(*chart_, Out(0), count, Int(4), kind, Int(1), Int(2), Int(3));
    }
    const char* FailureText() const override { return "MACDHisto failed"; }
};

class TMAOSC : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(0), IntParam(), IntParam(), IntParam()};
        return p;
    }
    int32_t SeriesNeeded() const override { return 2; }
    bool Compute(int32_t count) override {
        const int32_t kind = PriceKindOf(Int(0));
        if (kind < 0)
            throw std::runtime_error("Close, C, HL, and HLC are the only valid types for the MAOsc indicator.");
        return ComputeMAOscillatorSeries(*chart_, Out(0), Out(1), count, Int(3), kind, Int(1), Int(2), Int(1));
    }
    const char* FailureText() const override { return "MAOSC failed"; }
};

class TATR : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override { return OnePeriod(); }
    bool Compute(int32_t count) override { return ComputeATRSeries(*chart_, Out(0), count, Int(0)); }
    const char* FailureText() const override { return "ATR failed"; }
};

class TRSI : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override { return OnePeriod(); }
    bool Compute(int32_t count) override { return ComputeRSISeries(*chart_, Out(0), count, Int(0)); }
    const char* FailureText() const override { return "RSI failed"; }
};

class TRSIMA : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam()};
        return p;
    }
    int32_t SeriesNeeded() const override { return 2; }
    // The signal in series 0, the RSI in 1.
    bool Compute(int32_t count) override { return ComputeRSIMASeries(*chart_, Out(1), Out(0), count, Int(0), Int(1)); }
    const char* FailureText() const override { return "RSI failed"; }
};

class TStochK : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(), IntParam()};
        return p;
    }
    int32_t SeriesNeeded() const override { return 2; }
    bool Compute(int32_t count) override {
        return ComputeStochasticSeries(*chart_, Out(0), Out(1), count, Int(0), Int(1), Int(2));
    }
    const char* FailureText() const override { return "StochK failed"; }
};

class TStochD : public TStochK {
protected:
    double ReadAt(int32_t bar) override { return SeriesValue(1, bar); }
};

class TQVOSC : public TFuncClass {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(), IntParam(), IntParam()};
        return p;
    }
    int32_t SeriesNeeded() const override { return 3; }
    bool Compute(int32_t count) override {
        return ComputeQVOscillatorSeries(*chart_, Out(0), Out(1), Out(2), count, Int(0), Int(1), Int(2), Int(3));
    }
    const char* FailureText() const override { return "QVOSC failed"; }
};

class TQVOSCMA1 : public TQVOSC {
protected:
    double ReadAt(int32_t bar) override { return SeriesValue(1, bar); }
};

class TQVOSCMA2 : public TQVOSC {
protected:
    double ReadAt(int32_t bar) override { return SeriesValue(2, bar); }
};

class TQVSTOCK : public TQVOSC {
protected:
    // The four parameters come from TQVOSC, but the routine fills only two lines, so one slot
    // fewer is taken.
    int32_t SeriesNeeded() const override { return 2; }
    bool Compute(int32_t count) override {
        return ComputeQVStochasticSeries(*chart_, Out(0), Out(1), count, Int(0), Int(1), Int(2), Int(3));
    }
    const char* FailureText() const override { return "QVSTOC(K or D) failed"; }
    double ReadAt(int32_t bar) override { return SeriesValue(0, bar); }
};

class TQVSTOCD : public TQVSTOCK {
protected:
    double ReadAt(int32_t bar) override { return SeriesValue(1, bar); }
};

// ---- crossovers ----

// Series 1 crossing series 2 near the bar, by kind: either way, up, down
// or signed. Sets the table's crossover text.
class TCrossover : public TFuncClass {
protected:
    int32_t SeriesNeeded() const override { return 2; }
    virtual const char* KindName() const = 0;
    // Parameter positions; -1 where the function has none.
    virtual int32_t BelowIndex() const { return -1; }
    virtual int32_t AboveIndex() const { return -1; }
    virtual int32_t IncludeIndex() const { return -1; }
    virtual int32_t Shift1() const { return 0; }
    virtual int32_t Shift2() const { return 0; }
    void ValidateParameters() const override {
        // The first parameter of every crossover is the result kind: 0 either way, 1 up, 2 down, 3
        // signed. ReadParameters calls this check before it allocates or computes anything.
        const int32_t kind = Int(0);
        if (kind < 0 || kind > 3) throw std::runtime_error(std::string(KindName()) + " result must be Either, Up, Dn or Signed");
    }
    double ParamOr(int32_t i, double fallback) const { return i < 0 ? fallback : params_[static_cast<size_t>(i)]; }
    float At(int32_t which, int64_t offset) {
        // The sum of bars back, shift and include is formed in 64 bits. Clamping it keeps an
        // extreme value extreme, so it is seen as out of range and does not wrap round to a valid
        // bar.
        cache_->SetOffset(static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)));
        return static_cast<float>(SeriesValue(which, cache_->BarNumber()));
    }
    double ReadWithOffset(TFormula& formula, int32_t n) override {
        TVariables& table = formula.Owner();
        const int64_t a = BarsBackOffset(formula, n);
        // The bar itself must exist; only the bars the crossover looks back
        // at are shown as out of range.
        cache_->SetOffset(static_cast<int32_t>(a));
        cache_->BarNumber();
        const float below = static_cast<float>(ParamOr(BelowIndex(), 0));
        const float above = static_cast<float>(ParamOr(AboveIndex(), 0));
        // An include of 3 starts two bars back and tests three bars, oldest first; 0 and 1 both
        // test a single bar. The loop stops at the first crossing that survives the filters, so
        // the oldest one in the window decides the result.
        int64_t back = std::max<int64_t>(TruncToInt(ParamOr(IncludeIndex(), 0)) - 1, 0);
        int result = 0;
        table.SetCrossoverText("");
        try {
            for (; back >= 0 && result == 0; --back) {
                const float s1 = At(0, a - Shift1() - back), p1 = At(0, a - Shift1() - back - 1);
                const float s2 = At(1, a - Shift2() - back), p2 = At(1, a - Shift2() - back - 1);
                // Lines that were equal on the previous bar count as not yet crossed, in both
                // directions. From 50 and 50 to 52 and 51 is an upward crossing, and from 50 and
                // 50 to 49 and 51 a downward one.
                if (s1 > s2 && !(p1 > p2))
                    result = 1;
                else if (s1 < s2 && p1 >= p2)
                    result = -1;
                // With a limit of 20, an upward crossing counts only if both lines stood at 20 or
                // lower on the previous bar; 25 and 18 cancel it, and the loop goes on to the next
                // bar. The limit above works the other way round for downward crossings. A limit
                // of 0 switches the filter off.
                if (result == 1 && below > 0 && (p1 > below || p2 > below)) result = 0;
                if (result == -1 && above > 0 && (p1 < above || p2 < above)) result = 0;
            }
        } catch (const std::exception&) {
            cache_->SetUnavailable(true);
            CurrentPrompt().ShowMessage("Crossover: Offset, Include or BarNumber out of range in " + formula.GetName(),
                                        "");
            return 0;
        }
        // The text follows the crossing found and not the kind asked for. With kind 1 a downward
        // crossing returns 0 but still leaves "Bearish Reversal" in the table.
        table.SetCrossoverText(result == 1 ? "Bullish Reversal" : result == -1 ? "Bearish Reversal" : "");
        switch (Int(0)) {
        case 0: return result != 0 ? 1 : 0;
        case 1: return result == 1 ? 1 : 0;
        case 2: return result == -1 ? 1 : 0;
        default: return result;
        }
    }
    // A chosen line of a computed oscillator into a result series.
    static void CopyLine(const TPriceArray& from, TPriceArray& to) {
        // Price arrays count from 1. The first valid bar is copied as well, so the leading bars
        // without a value stay unavailable in the result.
        for (int32_t i = 1; i <= std::min(from.Count(), to.Count()); ++i) to.SetValue(i, from.GetValue(i));
        to.SetFirstValid(from.FirstValid());
    }
    static void CheckLine(int32_t line) {
        if (line < 0 || line > 2) throw std::runtime_error("ResultLine parameter must be: Raw, Avg1 or Avg2");
    }
    // QV oscillator lines (stoch, MA1, MA2) into three work arrays.
    bool Oscillator(int32_t count, int32_t rsi, int32_t stoch, int32_t ma1, int32_t ma2,
                    std::vector<std::unique_ptr<TPriceArray>>& lines) const {
        lines.clear();
        // Separate arrays are used because an oscillator run fills three lines, while a crossover
        // has only two slots. The callers copy the lines they want into the slots.
        for (int i = 0; i < 3; ++i) lines.push_back(std::make_unique<TPriceArray>(count));
        return ComputeQVOscillatorSeries(*chart_, *lines[0], *lines[1], *lines[2], count, rsi, stoch, ma1, ma2);
    }
};

class TMACrossover : public TCrossover {
public:
    TMACrossover() = default;

protected:
    explicit TMACrossover(int32_t kind) : ma_kind_(kind) {}
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(), IntParam(3), IntParam(),
                                                  IntParam(), IntParam(3), IntParam()};
        return p;
    }
    const char* KindName() const override { return "MaCrossover"; }
    // Each average has its own shift, applied when the lines are read. Parameters 1 to 3 describe
    // the first average and 4 to 6 the second. The class sets no limits and no include, so the
    // base tests one bar without filters.
    int32_t Shift1() const override { return Int(3); }
    int32_t Shift2() const override { return Int(6); }
    bool Compute(int32_t count) override {
        if (!ComputeMASeries(*chart_, Out(0), count, Int(1), Int(2), ma_kind_))
            throw std::runtime_error("Crossover: Short Moving average failed");
        if (!ComputeMASeries(*chart_, Out(1), count, Int(4), Int(5), ma_kind_))
            throw std::runtime_error("Crossover: Long Moving average failed");
        return true;
    }
    const char* FailureText() const override { return "Crossover: Short Moving average failed"; }
    int32_t ma_kind_ = 0;
};

class TEMACrossover : public TMACrossover {
public:
    TEMACrossover() : TMACrossover(1) {}
};

class TQVOSCCrossover2 : public TCrossover {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(),  IntParam(1), IntParam(1), IntParam(),    IntParam(),
                                                  IntParam(),  IntParam(1), IntParam(1), IntParam(),    IntParam(),
                                                  IntParam(),  FloatParam(), FloatParam(), IntParam(1)};
        return p;
    }
    const char* KindName() const override { return "QVOSCCrossover2"; }
    int32_t BelowIndex() const override { return 11; }
    int32_t AboveIndex() const override { return 12; }
    int32_t IncludeIndex() const override { return 13; }
    bool Compute(int32_t count) override {
        // Both line numbers index the vector of work arrays further down, so they are checked
        // before any use.
        CheckLine(Int(5));
        CheckLine(Int(10));
        std::vector<std::unique_ptr<TPriceArray>> lines;
        if (!Oscillator(count, Int(1), Int(2), Int(3), Int(4), lines))
            throw std::runtime_error("QVOSCCrossover2: First Series failed");
        // The chosen line has to be copied before the second run, which clears `lines` and fills
        // it again.
        CopyLine(*lines[static_cast<size_t>(Int(5))], Out(0));
        if (!Oscillator(count, Int(6), Int(7), Int(8), Int(9), lines))
            throw std::runtime_error("QVOSCCrossover2: Second Series failed");
        CopyLine(*lines[static_cast<size_t>(Int(10))], Out(1));
        return true;
    }
    const char* FailureText() const override { return "QVOSCCrossover2: First Series failed"; }
};

class TQVOSCCrossover1 : public TCrossover {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(1),  IntParam(1),  IntParam(), IntParam(),
                                                  IntParam(), IntParam(),   FloatParam(), FloatParam(), IntParam(1)};
        return p;
    }
    const char* KindName() const override { return "QVOSCCrossover1"; }
    int32_t BelowIndex() const override { return 7; }
    int32_t AboveIndex() const override { return 8; }
    int32_t IncludeIndex() const override { return 9; }
    bool Compute(int32_t count) override {
        CheckLine(Int(5));
        CheckLine(Int(6));
        std::vector<std::unique_ptr<TPriceArray>> lines;
        // One run serves both sides of the crossing, since the two series are two lines of the
        // same oscillator.
        if (!Oscillator(count, Int(1), Int(2), Int(3), Int(4), lines)) return false;
        CopyLine(*lines[static_cast<size_t>(Int(5))], Out(0));
        CopyLine(*lines[static_cast<size_t>(Int(6))], Out(1));
        return true;
    }
    const char* FailureText() const override { return "QVOSCCrossover1 failed."; }
};

// Reads its kind like its parent, so a wrong kind names "QVOSCCrossover2".
class TQVStocKDCrossover : public TQVOSCCrossover2 {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(1),  IntParam(),   IntParam(),
                                                  IntParam(), FloatParam(), FloatParam(), IntParam(1)};
        return p;
    }
    // This parameter list has eight entries, so the three positions must be overridden together:
    // the inherited 11 to 13 would read past its end.
    int32_t BelowIndex() const override { return 5; }
    int32_t AboveIndex() const override { return 6; }
    int32_t IncludeIndex() const override { return 7; }
    bool Compute(int32_t count) override {
        return ComputeQVStochasticSeries(*chart_, Out(0), Out(1), count, Int(1), Int(2), Int(3), Int(4));
    }
    const char* FailureText() const override { return "QVStocKDCrossover failed"; }
};

class TStocKDCrossover : public TCrossover {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(),   IntParam(),   IntParam(),
                                                  FloatParam(), FloatParam(), IntParam(1)};
        return p;
    }
    const char* KindName() const override { return "StocKDCrossover"; }
    int32_t BelowIndex() const override { return 4; }
    int32_t AboveIndex() const override { return 5; }
    int32_t IncludeIndex() const override { return 6; }
    bool Compute(int32_t count) override {
        return ComputeStochasticSeries(*chart_, Out(0), Out(1), count, Int(1), Int(2), Int(3));
    }
    const char* FailureText() const override { return "StochKDCrossover failed"; }
};

class TRSIMACrossover : public TCrossover {
protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(), IntParam(), IntParam(), FloatParam(), FloatParam(),
                                                  IntParam(1)};
        return p;
    }
    const char* KindName() const override { return "RSIMaCrossover"; }
    int32_t BelowIndex() const override { return 3; }
    int32_t AboveIndex() const override { return 4; }
    int32_t IncludeIndex() const override { return 5; }
    // The RSI goes into series 0 and its signal into series 1, the reverse of TRSIMA. An upward
    // crossing therefore means that the RSI rises above its signal.
    bool Compute(int32_t count) override { return ComputeRSIMASeries(*chart_, Out(0), Out(1), count, Int(1), Int(2)); }
    const char* FailureText() const override { return "RSIMa in Crossover failed"; }
};

// ---- day studies ----

// A reversal-day study of one kind, made afresh for every value read.
class TDayStudyFunc : public TFuncClass {
public:
    explicit TDayStudyFunc(TDayStudyKind kind) : kind_(kind) {}
    // Only the parameters are read again. There is no series to fill, so the base class's
    // computation, generation stamp and scan results are not involved.
    void ComputeSeries() override {
        if (call_) ReadParameters(*call_);
    }
    double ValueWithOffset(TFormula& formula, int32_t n) override {
        Bind(formula);
        ComputeSeries();
        CheckCount(formula, n);
        cache_->SetOffset(BarsBackOffset(formula, n));
        const int32_t bar = cache_->BarNumber();
        // The maker is looked up at each read, so a formula compiled before the maker was
        // installed works once it is there.
        if (!DayStudyMaker()) throw std::runtime_error("Day studies are not built yet");
        const auto study = DayStudyMaker()(kind_, Int(0));
        // A maker that returns no study gives 0, the same as a study without a result at the bar.
        return study && study->HasResultAt(*chart_, bar) ? 1 : 0;
    }

protected:
    const std::vector<TFuncParam>& Params() const override {
        static const std::vector<TFuncParam> p = {IntParam(1)};
        return p;
    }
    int32_t SeriesNeeded() const override { return 0; }
    bool Compute(int32_t) override { return true; }
    const char* FailureText() const override { return "Day study failed"; }

private:
    TDayStudyKind kind_;
};

template <TDayStudyKind Kind>
class TDayStudyOf : public TDayStudyFunc {
public:
    // BangForm and CallForm create their function object without arguments, so the kind has to be
    // part of the type.
    TDayStudyOf() : TDayStudyFunc(Kind) {}
};

namespace {

// ---- the two forms ----

double BoundValueAtBar(void* object, TFormula& formula) {
    // The cast is valid only because BangForm stores the object as a TFuncClass pointer. A pointer
    // to a derived type stored as void* would not be adjusted here.
    return static_cast<TFuncClass*>(object)->ValueAtBar(formula);
}

double BoundReadParameters(void* object, TFormula& formula) {
    return static_cast<TFuncClass*>(object)->ReadParameters(formula);
}

// First evaluation of X = F!(...): binds X( and X to the function's cached
// series and renames the defining entry X#; the call itself then gives 0.
template <class T>
double BangForm(void*, TFormula& call) {
    TVariables& table = call.Owner();
    // The table owns the object, because the entries made below and the defining formula all keep
    // plain pointers to it.
    TFuncClass* object = table.KeepFunctionObject(std::make_unique<T>());
    const std::string name = call.GetName();
    // Only an entry that is in the table and past the built-in ones is renamed. After X = MA!(20,
    // 3, 0) the definition is X#, which frees the name X for the reading entries. The name was
    // copied above, before the renaming.
    if (call.Index() >= table.BuiltInCount() && call.Index() < table.Count())
        table.RenameEntry(call.Index(), name + "#");
    auto bound = std::make_unique<TFormula>(&table, table.Count());
    bound->SetNative(&BoundValueAtBar, object);
    bound->SetCounts(call.ParamCount(), call.CheckCount());
    bound->SetKind(kFormulaCall);
    bound->SetVolatile(true);
    // Marked dirty so that the first read through this entry computes the series.
    bound->SetDirty(true);
    TFormula* entry = table.AddEntry(name + "(", std::move(bound));
    if (call.CheckCount() < 1) table.AddAlias(name, entry);
    // The defining call changes its own routine. Later evaluations only read the parameters again
    // and do not create a second object or further entries. ReadParameters always returns 0, which
    // becomes the value of the definition.
    call.SetNative(&BoundReadParameters, object);
    return object->ReadParameters(call);
}

// F(...): a new object per evaluation, which computes the whole series.
template <class T, int32_t N>
double CallForm(void*, TFormula& call) {
    call.SetVolatile(true);
    T object;
    // This must come before ReadParameters, which would otherwise allocate slots even while scan
    // results are cached. Without caching, the object's slots are freed when it is destroyed at
    // the end of the call.
    object.UseScanCache();
    object.ReadParameters(call);
    // The nonzero N makes CheckCount require exactly N arguments, the last of them being the bars
    // back. This form, unlike F!(, therefore has no parameters that can be left out.
    return object.ValueWithOffset(call, N);
}

struct TIndicatorEntry {
    const char* name;
    int32_t bang_count;
    TNativeFunction bang;
    int32_t n;  // 0: no "(" form
    TNativeFunction plain;
};

template <class T, int32_t N>
constexpr TIndicatorEntry Indicator(const char* name, int32_t bang_count) {
    return {name, bang_count, &BangForm<T>, N, N > 0 ? &CallForm<T, N> : nullptr};
}

}  // namespace

TFuncClass* BoundSeriesObject(TNativeFunction routine, void* object) {
    // The routine's address tells whether the untyped pointer really is a function object. For any
    // other routine the pointer is not touched and the answer is null.
    return routine == &BoundValueAtBar ? static_cast<TFuncClass*>(object) : nullptr;
}

int32_t BarFieldSelector(TNativeFunction routine) {
    // The two lists are read in parallel, so a bar field added to one must be added to the other
    // at the same position. Routines that are not bar fields give -1.
    constexpr int32_t kSelectors[] = {0, 1, 2, 3, 4, 5, 8, 9};
    constexpr TNativeFunction kFields[] = {&BarField<0>, &BarField<1>, &BarField<2>, &BarField<3>,
                                           &BarField<4>, &BarField<5>, &BarField<8>, &BarField<9>};
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (routine == kFields[i]) return kSelectors[i];
    return -1;
}

void RegisterBuiltIns(TVariables& table) {
    void* fns = &table.Functions();
    // The routines registered here ignore the object pointer they are given, so the same one
    // serves for all of them.
    auto add = [&](const char* name, int32_t count, TNativeFunction f, int32_t check = 0) {
        table.AddBuiltIn(name, count, fns, f, check);
    };
    add("Sum(", -2, &FnSum);
    add("Range(", 3, &FnRange);
    add("Not(", 1, &FnNot);
    add("Abs(", 1, &FnAbs);
    add("Bar(", -1, &FnBar);
    add("BARNUMBER(", 1, &FnBarNumber);
    // Paired by position with the names below. VO reads selector 5 and OI selector 4, which is why
    // those two are out of numerical order.
    const TNativeFunction fields[] = {&BarField<0>, &BarField<1>, &BarField<2>, &BarField<3>,
                                      &BarField<5>, &BarField<4>, &BarField<8>, &BarField<9>};
    const char* field_names[] = {"OP", "HI", "LO", "CL", "VO", "OI", "DT", "TI"};
    for (int i = 0; i < 8; ++i) add((std::string(field_names[i]) + "(").c_str(), 0, fields[i]);
    for (int i = 0; i < 8; ++i) add(field_names[i], 0, fields[i]);
    add("IB", 0, &BarPattern<IsInsideBar>);
    add("OB", 0, &BarPattern<IsOutsideBar>);
    add("IB(", 0, &BarPattern<IsInsideBar>);
    add("OB(", 0, &BarPattern<IsOutsideBar>);
    add("NR(", -1, &CountPattern<IsNarrowRange>);
    add("WR(", -1, &CountPattern<IsWideRange>);
    add("HH(", -1, &WindowExtreme<MaxPrice>);
    add("LL(", -1, &WindowExtreme<MinPrice>);
    add("HC(", -1, &WindowExtreme<MaxClose>);
    add("LC(", -1, &WindowExtreme<MinClose>);
    add("BH(", -1, &OutsideExtreme<true>, -1);
    add("BL(", -1, &OutsideExtreme<false>, -1);
    // These names need a count, so writing one without its bracket gets a message such as "HH
    // requires 1 parameters."
    for (const char* bare : {"NR", "WR", "HH", "LL", "HC", "LC"}) add(bare, -1, &FnNeedsCount);
    add("PCTRange(", -1, &FnPctRange);
    add("Hours(", 1, &FnHours);
    add("Minutes(", 1, &FnMinutes);
    add("LST(", -1, &ExpressionExtreme<false>, -1);
    add("HST(", -1, &ExpressionExtreme<true>, -1);
    add("TurnUp(", -1, &ExpressionTurn<true>, -1);
    add("TurnDn(", -1, &ExpressionTurn<false>, -1);

    static constexpr TIndicatorEntry kIndicators[] = {
        Indicator<TDayStudyOf<TDayStudyKind::RD>, 2>("RD", -1),
        Indicator<TDayStudyOf<TDayStudyKind::KRD>, 2>("KRD", -1),
        Indicator<TDayStudyOf<TDayStudyKind::OSRD>, 2>("OSRD", -1),
        Indicator<TDayStudyOf<TDayStudyKind::OSKRD>, 2>("OSKRD", -1),
        Indicator<TDayStudyOf<TDayStudyKind::SD>, 2>("SD", -1),
        Indicator<TDayStudyOf<TDayStudyKind::SBRD>, 2>("SBRD", -1),
        Indicator<TDayStudyOf<TDayStudyKind::RCD>, 2>("RCD", -1),
        Indicator<TMASimple, 4>("MA", -1),
        Indicator<TMAExponential, 4>("EMA", -1),
        Indicator<TDblMA, 5>("DblMA", -2),
        Indicator<TDblEMA, 5>("DblEMA", -2),
        Indicator<TADX, 2>("ADX", 1),
        Indicator<TDIUp, 2>("DIUp", 1),
        Indicator<TDIDown, 2>("DIDn", 1),
        Indicator<TDyMA, 3>("DyMA", 2),
        Indicator<TDTFUp, 4>("DTFUp", 3),
        Indicator<TDTFDown, 4>("DTFDn", 3),
        Indicator<TKATRUpper, 5>("KELTU", -2),
        Indicator<TKATRLower, 5>("KELTL", -2),
        Indicator<TBOLL, 5>("BOLL", -2),
        Indicator<TBOLU, 5>("BOLU", -2),
        Indicator<TMaPctU, 5>("MAPCTU", -2),
        Indicator<TMaPctL, 5>("MAPCTL", -2),
        Indicator<THVR, 3>("HVR", 2),
        Indicator<TMACDHisto, 6>("MACDHisto", -4),
        Indicator<TMAOSC, 0>("MAOSC", 4),
        Indicator<TATR, 2>("ATR", 1),
        Indicator<TRSI, 2>("RSI", 1),
        Indicator<TRSIMA, 3>("RSIMA", 2),
        Indicator<TStochK, 4>("STOCHK", 3),
        Indicator<TStochD, 4>("STOCHD", 3),
        Indicator<TQVOSC, 5>("QVOSC", 4),
        Indicator<TQVOSCMA1, 5>("QVOSCMA1", 4),
        Indicator<TQVOSCMA2, 5>("QVOSCMA2", 4),
        Indicator<TQVSTOCK, 4>("QVSTOCK", 4),
        Indicator<TQVSTOCD, 4>("QVSTOCD", 4),
        Indicator<TMACrossover, 8>("MACrossover", 7),
        Indicator<TEMACrossover, 8>("EMACrossover", 7),
        Indicator<TQVOSCCrossover2, 15>("QVOSCCrossover2", -11),
        Indicator<TQVOSCCrossover1, 11>("QVOSCCrossover1", -10),
        Indicator<TStocKDCrossover, 8>("StocKDCrossover", -4),
        Indicator<TQVStocKDCrossover, 9>("QVStocKDCrossover", -5),
        Indicator<TRSIMACrossover, 7>("RSIMaCrossover", -2),
    };
    for (const auto& e : kIndicators) add((std::string(e.name) + "!(").c_str(), e.bang_count, e.bang);
    // Rows with N = 0, such as MAOSC, have no routine for this form and are passed over. The
    // others are registered with a count of 0, and the exact number of arguments is checked in
    // ValueWithOffset.
    for (const auto& e : kIndicators)
        if (e.plain) add((std::string(e.name) + "(").c_str(), 0, e.plain);
}

}  // namespace formula
