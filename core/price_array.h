// price_array.h — 1-based series of single floats taken from a chart's bars,
// the form in which prices go to the indicator library and values come back.
// Elements 1..Count() exist; a new element starts at 0. Reading or taking the
// address of an element outside the array throws EArrayIndex; storing outside
// it stores nothing and writes a debug line to the log.
#pragma once
#include "core/bar.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class TChart;

class EArrayIndex : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class TQVArray {
public:
    explicit TQVArray(int32_t size);
    virtual ~TQVArray() = default;
    // First valid := index, but at most Count() + 1.
    virtual void SetFirstValid(int32_t index);

    int32_t Capacity() const { return capacity_; }
    int32_t ByteSize() const { return byte_size_; }
    int32_t Count() const { return count_; }
    int32_t FirstValid() const { return first_valid_; }
    int32_t FirstBar() const { return first_bar_; }
    int32_t WorkIndex() const { return work_index_; }
    void SetWorkIndex(int32_t index) { work_index_ = index; }
    // No element, or none computed.
    bool HasNoValues() const { return count_ == 0 || first_valid_ == count_ + 1; }

protected:
    int32_t capacity_ = 0;
    int32_t byte_size_ = 0;
    int32_t count_ = 0;
    int32_t first_valid_ = 1;
    int32_t first_bar_ = 1;
    int32_t work_index_ = 0;
};

// State of the relative-strength series that lives with its array.
class TRSIComputationData {
public:
    virtual ~TRSIComputationData() = default;
};

class TPriceArray : public TQVArray {
public:
    // `size` elements, all 0.
    explicit TPriceArray(int32_t size);
    static std::unique_ptr<TPriceArray> CreateFromChart(const TChart& chart, int32_t size, int32_t first_bar,
                                                        TBarPriceField kind);
    // Element i := the kind of the chart's bar first_bar + i - 1 (bars
    // beyond the chart read its last entry). Unlisted kinds read the open.
    void LoadFromChart(const TChart& chart, int32_t first_bar, TBarPriceField kind);
    void SetFirstValid(int32_t index) override;

    float GetValue(int32_t i) const;
    float* ValuePtr(int32_t i);
    const float* ValuePtr(int32_t i) const;
    float ValueAtBar(int32_t bar_index) const { return GetValue(bar_index - first_bar_ + 1); }
    void SetValue(int32_t i, float value);
    // Highest / lowest element from max(from, first valid) to min(to, count);
    // 0 when that range is empty.
    float MaxBetween(int32_t from, int32_t to);
    float MinBetween(int32_t from, int32_t to);
    // Grows to `size` elements (new ones 0); never shrinks.
    void Grow(int32_t size);

    TRSIComputationData* RSIData() const { return rsi_.get(); }
    void SetRSIData(std::unique_ptr<TRSIComputationData> data) { rsi_ = std::move(data); }

private:
    bool ScanRange(int32_t from, int32_t to);
    void CheckIndex(int32_t i, const char* operation) const;

    std::vector<float> values_;
    bool extremes_valid_ = false;
    int32_t scanned_from_ = 0, scanned_to_ = 0;
    float highest_ = 0, lowest_ = 0;
    std::unique_ptr<TRSIComputationData> rsi_;
};

// A new zeroed array of `size` when there is none, else grown to `size`.
void EnsurePriceArray(std::unique_ptr<TPriceArray>& array, int32_t size);
void GrowPriceArray(TPriceArray& array, int32_t size);

// Arrays of `Count` consecutive price kinds, from kind `First`, over the same
// bars. Array(kind) throws EArrayIndex for a kind outside the group.
template <class TSelf, int First, int Count>
class TPriceArrayGroup {
public:
    static std::unique_ptr<TSelf> CreateFromChart(const TChart& chart, int32_t size, int32_t first_bar);
    void LoadFromChart(const TChart& chart, int32_t first_bar);
    TPriceArray& Array(TBarPriceField kind);
    float* ValuePtr(TBarPriceField kind, int32_t index) { return Array(kind).ValuePtr(index); }
protected:
    std::unique_ptr<TPriceArray> arrays_[Count];
};

// Open 0, high 1, low 2 and close 3.
class TOHLCArray : public TPriceArrayGroup<TOHLCArray, 0, 4> {};

// High 1, low 2 and close 3.
class THLCArray : public TPriceArrayGroup<THLCArray, 1, 3> {};

// High 1 and low 2.
class THLArray : public TPriceArrayGroup<THLArray, 1, 2> {
public:
    float GetHigh(int32_t i) const { return arrays_[0]->GetValue(i); }
    float GetLow(int32_t i) const { return arrays_[1]->GetValue(i); }
};

// One byte of trend state per element, 1-based, every state 0 at first.
class TTrendArray : public TQVArray {
public:
    explicit TTrendArray(int32_t size);
    uint8_t GetState(int32_t i) const;
    void SetState(int32_t i, uint8_t state);
private:
    std::vector<uint8_t> states_;
};
