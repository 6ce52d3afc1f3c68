// price_array.cpp — price arrays loaded from charts, their extremes and growth.
#include "core/price_array.h"

#include "core/chart.h"
#include "core/log.h"

#include <algorithm>
#include <string>

TQVArray::TQVArray(int32_t size) {
    // A negative size makes an empty array; with count 0 and first valid 1, HasNoValues is true
    // from the start.
    if (size < 0) size = 0;
    capacity_ = count_ = size;
    first_valid_ = 1;
    work_index_ = 0;
}

// Count() + 1 is the mark for "nothing computed" that HasNoValues tests: with 10 elements, an
// index of 50 is held at 11. There is no lower limit here; ScanRange raises smaller values to 1.
void TQVArray::SetFirstValid(int32_t index) { first_valid_ = std::min(index, count_ + 1); }

// The vector is sized from count_, not size, because the base constructor has already turned a
// negative size into 0.
TPriceArray::TPriceArray(int32_t size) : TQVArray(size), values_(static_cast<size_t>(count_), 0.0f) {
    byte_size_ = count_ * static_cast<int32_t>(sizeof(float));
}

std::unique_ptr<TPriceArray> TPriceArray::CreateFromChart(const TChart& chart, int32_t size, int32_t first_bar,
                                                          TBarPriceField kind) {
    auto a = std::make_unique<TPriceArray>(size);
    a->LoadFromChart(chart, first_bar, kind);
    return a;
}

void TPriceArray::LoadFromChart(const TChart& chart, int32_t first_bar, TBarPriceField kind) {
    // Remembered so that ValueAtBar can turn a bar index into an element: with first_bar 101, bar
    // 105 is element 5.
    first_bar_ = first_bar;
    for (int32_t i = 1; i <= count_; ++i)
        values_[static_cast<size_t>(i - 1)] = BarPriceOr(chart.GetBar(first_bar + i - 1), kind, kFieldOpen);
    // The loop stores past SetValue, so the remembered extremes have to be dropped here.
    extremes_valid_ = false;
}

void TPriceArray::SetFirstValid(int32_t index) {
    if (index != first_valid_) extremes_valid_ = false;
    TQVArray::SetFirstValid(index);
}

void TPriceArray::CheckIndex(int32_t i, const char* operation) const {
    if (i < 1 || i > count_)
        throw EArrayIndex("Invalid index " + std::to_string(i) + " in " + operation);
}

float TPriceArray::GetValue(int32_t i) const {
    CheckIndex(i, "GetValue");
    return values_[static_cast<size_t>(i - 1)];
}

float* TPriceArray::ValuePtr(int32_t i) {
    CheckIndex(i, "ValuePtr");
    return &values_[static_cast<size_t>(i - 1)];
}

const float* TPriceArray::ValuePtr(int32_t i) const {
    CheckIndex(i, "ValuePtr");
    return &values_[static_cast<size_t>(i - 1)];
}

void TPriceArray::SetValue(int32_t i, float value) {
    if (i < 1 || i > count_) {
        Log().LogDebug("Invalid index " + std::to_string(i) + " in SetPrice");
        return;
    }
    values_[static_cast<size_t>(i - 1)] = value;
    extremes_valid_ = false;
}

// Clips the range to the valid elements and leaves its extremes in lowest_ and highest_; returns
// false, with both untouched, when nothing remains.
bool TPriceArray::ScanRange(int32_t from, int32_t to) {
    // Element 0 and below do not exist, whatever the first valid index says.
    from = std::max({from, first_valid_, 1});
    to = std::min(to, count_);
    if (from > to) return false;
    // One range is remembered, compared after clipping: in an array of 50, asking for 1..100 and
    // then 1..50 scans once. A different range replaces it.
    if (extremes_valid_ && scanned_from_ == from && scanned_to_ == to) return true;
    const auto begin = values_.begin() + (from - 1);
    // The end lies one past element `to`: elements 3..5 are vector positions 2, 3 and 4.
    const auto end = values_.begin() + to;
    // Both extremes come from one pass, so MinBetween right after MaxBetween over the same range
    // needs no second scan.
    const auto [lo, hi] = std::minmax_element(begin, end);
    lowest_ = *lo;
    highest_ = *hi;
    scanned_from_ = from;
    scanned_to_ = to;
    extremes_valid_ = true;
    return true;
}

float TPriceArray::MaxBetween(int32_t from, int32_t to) {
    if (to < from || !ScanRange(from, to)) return 0;
    return highest_;
}

float TPriceArray::MinBetween(int32_t from, int32_t to) {
    if (to < from || !ScanRange(from, to)) return 0;
    return lowest_;
}

void TPriceArray::Grow(int32_t size) {
    if (count_ >= size) return;
    // Resizing may move the elements, so pointers taken earlier with ValuePtr must be fetched
    // again after growth. Old values and first_valid_ are kept.
    values_.resize(static_cast<size_t>(size), 0.0f);
    capacity_ = count_ = size;
    byte_size_ = size * static_cast<int32_t>(sizeof(float));
    extremes_valid_ = false;
}

void EnsurePriceArray(std::unique_ptr<TPriceArray>& array, int32_t size) {
    if (!array) array = std::make_unique<TPriceArray>(size);
    else GrowPriceArray(*array, size);
}

void GrowPriceArray(TPriceArray& array, int32_t size) { array.Grow(size); }

namespace {
EArrayIndex BadKind(TBarPriceField kind) {
    // Masked the same way as in Array, so the message shows the number that was compared with the
    // group's range.
    return EArrayIndex("Invalid price kind " + std::to_string(kind & 0x7F));
}
}  // namespace

template <class TSelf, int First, int Count>
std::unique_ptr<TSelf> TPriceArrayGroup<TSelf, First, Count>::CreateFromChart(const TChart& chart, int32_t size,
                                                                             int32_t first_bar) {
    auto g = std::make_unique<TSelf>();
    TPriceArrayGroup& group = *g;
    // Slot k holds kind First + k: in THLCArray slot 0 is the high (1) and slot 2 the close (3).
    for (int k = 0; k < Count; ++k)
        group.arrays_[k] = TPriceArray::CreateFromChart(chart, size, first_bar, static_cast<TBarPriceField>(First + k));
    return g;
}

template <class TSelf, int First, int Count>
void TPriceArrayGroup<TSelf, First, Count>::LoadFromChart(const TChart& chart, int32_t first_bar) {
    // Refills the existing arrays at their present size, so the group must come from
    // CreateFromChart; a default-constructed one has empty slots.
    for (int k = 0; k < Count; ++k)
        arrays_[k]->LoadFromChart(chart, first_bar, static_cast<TBarPriceField>(First + k));
}

template <class TSelf, int First, int Count>
TPriceArray& TPriceArrayGroup<TSelf, First, Count>::Array(TBarPriceField kind) {
    const int k = kind & 0x7F;
    // For THLCArray, kinds 1 to 3 pass and the open, 0, throws.
    if (k < First || k >= First + Count) throw BadKind(kind);
    return *arrays_[k - First];
}

// The group's members are defined in this source file, so other sources can link only to the
// groups instantiated here; a new group type needs its own line.
template class TPriceArrayGroup<TOHLCArray, 0, 4>;
template class TPriceArrayGroup<THLCArray, 1, 3>;
template class TPriceArrayGroup<THLArray, 1, 2>;

TTrendArray::TTrendArray(int32_t size) : TQVArray(size), states_(static_cast<size_t>(count_), 0) {
    byte_size_ = count_;
    first_bar_ = 1;
}

uint8_t TTrendArray::GetState(int32_t i) const {
    if (i < 1 || i > count_) throw EArrayIndex("Invalid index " + std::to_string(i) + " in GetState");
    return states_[static_cast<size_t>(i - 1)];
}

void TTrendArray::SetState(int32_t i, uint8_t state) {
    // Unlike TPriceArray::SetValue, which logs and carries on, a state stored outside the array
    // throws.
    if (i < 1 || i > count_) throw EArrayIndex("Invalid index " + std::to_string(i) + " in SetState");
    states_[static_cast<size_t>(i - 1)] = state;
}
