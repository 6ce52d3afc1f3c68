// bar_list.cpp — loading, spreads, live appends and extremes of TBarList.
// Interval conversion and future bars are in bar_list_convert.cpp.
#include "core/bar_list.h"

#include "common/civil_date.h"
#include "core/bar_reader.h"
#include "core/chart.h"
#include "core/holiday_check.h"
#include "core/log.h"
#include "core/session_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Fills a chart's bar list from its data file, merges a second chart into it when a spread is set,
// builds longer intervals from daily bars, and keeps counts and extremes right as bars come and
// go. The entries hold the real bars first and the future bars behind them, with the real count as
// the border. A load runs in a fixed order: read, merge, convert, then AfterLoad, which takes all
// entries present as real before future bars are added. Reload wraps that load and puts the old
// bars back when it fails.
double NowAsSerial() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<double>(civil::SerialFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) +
           civil::SerialTime(local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

const TBar& PlaceholderBar() {
    // Made on the first call and kept, so start-up code of another source file that asks for it
    // earlier still gets a finished bar.
    static const TBar placeholder = [] {
        TBar b;
        b.Date = NowAsSerial();
        return b;
    }();
    return placeholder;
}

// Made when the program starts, as the callers expect it to exist from then.
static const TBar& g_placeholder_at_start = PlaceholderBar();

TBarList::TBarList() = default;

TBarList::~TBarList() { ClearBars(); }

std::unique_ptr<TBarList> TBarList::CreateForChart(TChart* owner, const TBarListSettings& settings,
                                                   bool& loaded) {
    // The list comes back even when the load fails, so the caller has to look at `loaded`. The
    // settings are stored before LoadBars because it takes the spread and the target letter from
    // them.
    auto list = std::make_unique<TBarList>();
    list->owner_ = owner;
    list->settings_ = settings;
    list->tick_data_ = owner && owner->GetVendor() == "XT";
    loaded = list->LoadBars(settings.LoadMode, settings.BarCount, settings.StartDate);
    return list;
}

std::unique_ptr<TBarList> TBarList::CreateFromBar(char interval, double date, float open, float high,
                                                  float low, float close, float volume,
                                                  float open_interest) {
    auto list = std::make_unique<TBarList>();
    list->interval_ = interval;
    TBar b;
    b.Date = date;
    b.Open = open;
    b.High = high;
    b.Low = low;
    b.Close = close;
    b.Volume = volume;
    b.OpenInterest = open_interest;
    for (int n = 1; n <= 2; ++n) {
        b.Number = n;
        list->bars_.push_back(std::make_unique<TBar>(b));
    }
    // Counts the two copies as real and puts the future bars behind them.
    list->AfterLoad();
    return list;
}

const THolidayCheck* TBarList::Holidays() const {
    return holidays_ ? holidays_ : &ProgramHolidayCheck();
}

bool TBarList::ReloadStored() {
    return Reload(settings_.LoadMode, settings_.BarCount, settings_.StartDate);
}

// Load mode 0 with n as the count. The stored mode and count are not changed, so a later
// ReloadStored goes by them again.
bool TBarList::ReloadCount(int32_t n) { return Reload(0, n, settings_.StartDate); }

namespace {

// Why a read gave no bars: what the bar reader has to tell of the file (its
// name and what is wrong with it), else the result code's text.
std::string LoadFailureText(int32_t read) {
    const std::string problem = MarketOpenProblem();
    if (!problem.empty()) return problem;
    return read == 0 ? "The data file holds no bars" : MarketErrorText(read);
}

}  // namespace

bool TBarList::LoadBars(uint8_t load_mode, int32_t bar_count, double start_date) {
    load_error_.clear();
    if (!owner_) return false;
    // A stored spread (a workspace, a copied chart) is held to what the
    // dialog takes: factors that leave no price to show make no chart.
    if (settings_.Spread) {
        if (const auto problem = SpreadFactorProblem(settings_.SpreadOperator, settings_.ResultFactor,
                                                     settings_.FirstFactor, settings_.SecondFactor)) {
            load_error_ = problem->text;
            return false;
        }
    }
    const int32_t read = ReadBarsIntoList(*this, owner_->GetDataDirectory(), owner_->GetDataFileName(),
                                          bar_count, start_date, load_mode, owner_->GetVendor());
    if (read < 1) {
        load_error_ = LoadFailureText(read);
        return false;
    }
    tick_data_ = owner_->GetVendor() == "XT";
    if (settings_.Spread) {
        // The second chart is read into a list of its own that has no owner chart. It takes over
        // the settings, holiday check and reading-again state, so both files are read under the
        // same conditions.
        TBarList partner;
        partner.settings_ = settings_;
        partner.holidays_ = holidays_;
        partner.reading_again_ = reading_again_;
        const int32_t got = ReadBarsIntoList(partner, settings_.SpreadFolder, settings_.SpreadFile, bar_count,
                                             start_date, load_mode, settings_.SpreadVendor);
        if (got < 1) {
            // The first chart's bars are already in the list here; left in place they would pass
            // for the spread.
            ClearBars();
            load_error_ = LoadFailureText(got);
            return false;
        }
        if (!MergeSpread(partner)) {
            // MergeSpread sets its own text when bars paired but none had a value; the general
            // reason must not replace it.
            if (load_error_.empty()) load_error_ = "The two charts of the spread have no date in common";
            return false;
        }
    }
    // Taken before the conversion, so it is the date of the first bar read, or of the first merged
    // bar of a spread, not that of a week, month or quarter built from it.
    if (!bars_.empty()) settings_.StartDate = bars_.front()->Date;
    // An exception from the conversion or from AfterLoad becomes a failed load with its text. One
    // thrown by the reading above goes on to the caller, and Reload puts the old bars back before
    // passing it on.
    try {
        const char t = settings_.TargetLetter;
        // Only daily bars are built into longer ones: a list read as weekly stays weekly even when
        // the target letter is 'M'.
        if (interval_ == 'D' && (t == 'W' || t == 'M' || t == 'Q')) ConvertTo(t, 0);
        AfterLoad();
    } catch (const std::exception& e) {
        load_error_ = e.what();
        return false;
    }
    return true;
}

// The shown bars are put aside while the list loads again and come back
// when the read fails or throws: a data file removed or cut under an open
// chart leaves the chart as it was. The list itself loads, so a live list's
// own steps still run.
bool TBarList::Reload(uint8_t load_mode, int32_t bar_count, double start_date) {
    if (!owner_) return false;
    TBarList kept;
    // From here `kept` holds the shown bars and this list has a new list's values: no bars,
    // interval 'D', start date 0. The date to load from is a copy in the parameter, so clearing
    // the stored one does not lose it.
    SwapLoaded(kept);
    bool loaded = false;
    // Tells the reader that this is a repeated read, and keeps MergeSpread from logging the same
    // left-out bars at every reload. It has to be reset on both ways out.
    reading_again_ = true;
    try {
        loaded = LoadBars(load_mode, bar_count, start_date);
    } catch (...) {
        reading_again_ = false;
        SwapLoaded(kept);
        throw;
    }
    reading_again_ = false;
    if (!loaded) {
        // SwapLoaded exchanges the error text as well, so the reason is saved first and set again
        // after the old state is back.
        std::string why = load_error_;
        SwapLoaded(kept);
        load_error_ = std::move(why);
    }
    return loaded;
}

void TBarList::SwapLoaded(TBarList& other) noexcept {
    // Only the pointers change lists; the bars keep their addresses. After a failed Reload, a
    // pointer got earlier from BarAt still points to a bar of this list.
    bars_.swap(other.bars_);
    std::swap(price_type_, other.price_type_);
    std::swap(total_count_, other.total_count_);
    std::swap(highest_high_, other.highest_high_);
    std::swap(lowest_low_, other.lowest_low_);
    std::swap(interval_, other.interval_);
    std::swap(tick_data_, other.tick_data_);
    std::swap(settings_.StartDate, other.settings_.StartDate);
    std::swap(real_count_, other.real_count_);
    std::swap(load_error_, other.load_error_);
}

// The extremes, interval and price type stay as they were; UpdateExtremes has to run before the
// extremes are read again.
void TBarList::ClearBars() {
    bars_.clear();
    real_count_ = 0;
    total_count_ = 0;
}

void TBarList::AfterLoad() {
    // Every entry counts as real here, so the list must hold no future bars when this is called.
    // The total and the extremes come last because they take in the future bars.
    real_count_ = EntryCount();
    DropFutureBars();
    AppendFutureBars();
    total_count_ = EntryCount();
    UpdateExtremes();
}

const TBar& TBarList::GetBar(int index) const {
    if (index >= 1 && index <= EntryCount()) return *bars_[index - 1];
    // Future bars are valid entries and never get here. A list without real bars gives the
    // placeholder without a log entry.
    if (real_count_ >= 1) Log().LogError("Invalid bar request");
    return PlaceholderBar();
}

TBar* TBarList::BarAt(int index) {
    if (index >= 1 && index <= EntryCount()) return bars_[index - 1].get();
    return nullptr;
}

void TBarList::AddBar(const TBar& bar) {
    // The number is copied as given and the extremes are not updated, so a caller filling a list
    // runs AfterLoad or UpdateExtremes at the end.
    bars_.push_back(std::make_unique<TBar>(bar));
    real_count_ = total_count_ = EntryCount();
}

void TBarList::ReserveBars(int n) {
    if (n > 0) bars_.reserve(static_cast<size_t>(n));
}

void TBarList::AppendBar(double date, float open, float high, float low, float close, float volume,
                         float open_interest) {
    // With 100 real and 300 future bars, entry 101 takes the new values, the real count becomes
    // 101, and one more future bar at the end brings their number back to 300.
    const bool had_future = EntryCount() > real_count_;
    if (!had_future) bars_.push_back(std::make_unique<TBar>());
    // Counted from 0, the real count is the index of the first entry after the last real bar: the
    // first future bar, or the entry just added.
    TBar& b = *bars_[real_count_];
    b.Number = real_count_ + 1;
    b.Date = date;
    b.Open = open;
    b.High = high;
    b.Low = low;
    b.Close = close;
    b.Volume = volume;
    b.OpenInterest = open_interest;
    ++real_count_;
    // The number of future bars stays as it was; a list without them gets none.
    if (had_future) bars_.push_back(std::make_unique<TBar>(MakeFutureBar(*bars_.back())));
    total_count_ = EntryCount();
    UpdateExtremes();
}

void TBarList::RemoveLastBar() {
    if (real_count_ < 1 || bars_.empty()) return;
    --real_count_;
    // The removed bar's slot is the first future bar again, at its date, and
    // with a future bar's prices: a removed what-if bar's prices would hold
    // the chart's price range (the extremes count the future bars) long
    // after it went.
    if (real_count_ + 1 < EntryCount()) {
        TBar& slot = *bars_[static_cast<size_t>(real_count_)];
        TBar future;
        future.Number = slot.Number;
        future.Date = slot.Date;
        // With no real bar left there is no earlier close to take, so the slot's own close serves.
        future.Open = future.High = future.Low = future.Close =
            real_count_ >= 1 ? bars_[static_cast<size_t>(real_count_) - 1]->Close : slot.Close;
        slot = future;
    }
    // With 101 real and 300 future bars, entry 101 has become a future bar and the last of the 401
    // entries goes, leaving 100 and 300. Without future bars, the entry freed here is the removed
    // bar itself.
    bars_.pop_back();
    total_count_ = EntryCount();
    UpdateExtremes();
}

void TBarList::Renumber() {
    for (int i = 0; i < EntryCount(); ++i) bars_[i]->Number = i + 1;
}

void TBarList::InsertBarsFrom(const TBarList& other) {
    const int k = other.real_count_;
    std::vector<std::unique_ptr<TBar>> copies;
    copies.reserve(static_cast<size_t>(k) + bars_.size());
    // Only the other list's real bars are copied, since its future bars would stand in the middle.
    // No dates are compared: its bars must be older than this list's, or the ascending order is
    // lost.
    for (int i = 0; i < k && i < other.EntryCount(); ++i) copies.push_back(std::make_unique<TBar>(*other.bars_[i]));
    for (auto& b : bars_) copies.push_back(std::move(b));
    bars_.swap(copies);
    Renumber();
    interval_ = other.interval_;
    // This list's future bars stay at the end: 50 bars put before 100 real and 300 future ones
    // give 150 real and 450 in total.
    real_count_ += k;
    total_count_ += k;
    UpdateExtremes();
}

void TBarList::SetFormat(char interval, int32_t price_type) {
    interval_ = interval;
    price_type_ = price_type;
}

void TBarList::UpdateExtremes() {
    // An empty list keeps these two values, with the lowest low far above the highest high.
    highest_high_ = 0;
    lowest_low_ = 1e8f;
    if (bars_.empty()) return;
    // Started from the first entry, not from 0: a spread whose prices are
    // all below 0 has a highest high below 0.
    highest_high_ = bars_.front()->High;
    lowest_low_ = bars_.front()->Low;
    for (const auto& b : bars_) {
        highest_high_ = std::max(highest_high_, b->High);
        lowest_low_ = std::min(lowest_low_, b->Low);
    }
}

namespace {

std::string SpreadKind(char op) {
    switch (op) {
    case '*': return "product";
    case '/': return "ratio";
    default: return "spread";
    }
}

std::string FactorText(double f) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", f);
    return text;
}

}  // namespace

std::optional<TSpreadFactorProblem> SpreadFactorProblem(char op, double result_factor, double first_factor,
                                                        double second_factor) {
    // In the order of the dialog's fields, so that index + 1 is the number of the field to mend.
    const double factors[3] = {result_factor, first_factor, second_factor};
    for (int i = 0; i < 3; ++i) {
        const double f = factors[i];
        const std::string name = "\"Factor " + std::to_string(i + 1) + "\"";
        // Has to come before the range test: a NaN is neither below 0 nor above the maximum and
        // would pass it.
        if (!std::isfinite(f))
            return TSpreadFactorProblem{i + 1, name + " is no number: a factor runs from 0.000 to " +
                                                   FactorText(kSpreadFactorMax) + "."};
        if (f < 0 || f > kSpreadFactorMax)
            return TSpreadFactorProblem{i + 1, name + " is " + FactorText(f) + ": a factor runs from 0.000 to " +
                                                   FactorText(kSpreadFactorMax) + "."};
    }
    const std::string kind = SpreadKind(op);
    const auto all_zero = [&](int factor) {
        return TSpreadFactorProblem{factor, "\"Factor " + std::to_string(factor) + "\" is 0: every price of the " + kind +
                                                " would be 0."};
    };
    if (result_factor == 0) return all_zero(1);
    switch (op) {
    case '*':
        if (first_factor == 0) return all_zero(2);
        if (second_factor == 0) return all_zero(3);
        break;
    case '/':
        if (first_factor == 0) return all_zero(2);
        if (second_factor == 0)
            return TSpreadFactorProblem{3, "\"Factor 3\" is 0: the ratio would divide every price by 0."};
        break;
    case '+':
    case '-':
        // One factor of 0 is allowed here, as it leaves the other chart's prices; only both
        // together make every price 0.
        if (first_factor == 0 && second_factor == 0)
            return TSpreadFactorProblem{
                2, "\"Factor 2\" and \"Factor 3\" are both 0: every price of the spread would be 0."};
        break;
    default:
        // Any other operation takes the first chart's prices alone.
        if (first_factor == 0) return all_zero(2);
    }
    return std::nullopt;
}

std::optional<float> TBarList::SpreadValue(char op, float first, float second) const {
    // Each price is multiplied by its factor and rounded to single precision before the two are
    // combined. With factors 1 and 1, 100 - 98.5 gives 1.5, and a result factor of 10 makes it 15.
    const float x = static_cast<float>(first * settings_.FirstFactor);
    const float y = static_cast<float>(second * settings_.SecondFactor);
    double r;
    switch (op) {
    case '*': r = static_cast<double>(x) * y; break;
    case '+': r = static_cast<double>(x) + y; break;
    case '-': r = static_cast<double>(x) - y; break;
    case '/':
        // A ratio has no value where the second price is 0.
        if (y == 0) return std::nullopt;
        r = static_cast<double>(x) / y;
        break;
    default: r = x;
    }
    r *= settings_.ResultFactor;
    constexpr double kMax = std::numeric_limits<float>::max();
    // Tested before the cast, because converting a double outside the float range is undefined.
    // The first test also catches a NaN, which both comparisons would let through.
    if (!std::isfinite(r) || r > kMax || r < -kMax) return std::nullopt;
    return static_cast<float>(r);
}

bool TBarList::MergeSpread(TBarList& partner) {
    const char op = settings_.SpreadOperator;
    if (op == '*' || op == '/') price_type_ = 3;
    auto& a = bars_;
    auto& b = partner.bars_;
    if (a.empty() || b.empty()) {
        ClearBars();
        return false;
    }
    // The period both charts cover. Both dates are read before the loop, which moves bars out of
    // the first list and leaves empty pointers there.
    const double start = std::max(a.front()->Date, b.front()->Date);
    const double end = std::min(a.back()->Date, b.back()->Date);
    // Bars of the two files pair only on identical date-times; a bar without
    // a partner is dropped.
    std::vector<std::unique_ptr<TBar>> merged;
    int left_out = 0;
    double first_left_out = 0;
    size_t ia = 0, ib = 0;
    while (ia < a.size() && a[ia]->Date < start) ++ia;
    while (ib < b.size() && b[ib]->Date < start) ++ib;
    // Walks both lists once, moving on whichever stands at the earlier date, so both must be in
    // ascending order. Days 1, 2, 4 against 2, 3, 4 give bars for 2 and 4.
    while (ia < a.size() && ib < b.size()) {
        TBar& x = *a[ia];
        const TBar& y = *b[ib];
        if (x.Date > end || y.Date > end) break;
        if (x.Date < y.Date) {
            ++ia;
            continue;
        }
        if (y.Date < x.Date) {
            ++ib;
            continue;
        }
        const std::optional<float> vo = SpreadValue(op, x.Open, y.Open);
        const std::optional<float> vh = SpreadValue(op, x.High, y.High);
        const std::optional<float> vl = SpreadValue(op, x.Low, y.Low);
        const std::optional<float> vc = SpreadValue(op, x.Close, y.Close);
        if (!vo || !vh || !vl || !vc) {
            // No bar rather than a made-up price: a 0 would draw a bar down
            // to 0 and spoil the scale and every study over it.
            if (left_out == 0) first_left_out = x.Date;
            ++left_out;
            ++ia;
            ++ib;
            continue;
        }
        const float o = *vo, h = *vh, l = *vl, c = *vc;
        x.Open = o;
        x.Close = c;
        // A difference can turn high and low around: high 12 - 11 gives 1 while low 8 - 4 gives 4.
        // Taking the largest and smallest of all four values keeps the bar whole.
        x.High = std::max({h, l, o, c});
        x.Low = std::min({h, l, o, c});
        x.Number = static_cast<int32_t>(merged.size()) + 1;
        x.Volume = 0;
        x.OpenInterest = 0;
        // The first chart's own bar, rewritten above, moves into the result; the pointer it leaves
        // behind is not read again.
        merged.push_back(std::move(a[ia]));
        ++ia;
        ++ib;
    }
    // The bars without a partner or a value are now in `merged` and are freed with it on return.
    bars_.swap(merged);
    real_count_ = total_count_ = EntryCount();
    if (left_out > 0) {
        const civil::Ymd d = civil::YmdFromSerial(first_left_out);
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
        const std::string cause = op == '/' ? "the second chart's price is 0 there, and a ratio cannot divide by 0"
                                            : "the result is too large for a price";
        const std::string why = std::to_string(left_out) + (left_out == 1 ? " bar" : " bars") + " of the " +
                                SpreadKind(op) + " from " + date + " on " + (left_out == 1 ? "has" : "have") +
                                " no value (" + cause + ")";
        // With no bar left the reason goes to the load error, which LoadBars then keeps. Otherwise
        // the spread is shown and a warning is logged, on the first load only.
        if (bars_.empty())
            load_error_ = "The " + SpreadKind(op) + " has no bar: " + why;
        else if (!reading_again_)
            Log().LogWarning(why + "; " + (left_out == 1 ? "it is" : "they are") + " left out of the chart.");
    }
    return !bars_.empty();
}
