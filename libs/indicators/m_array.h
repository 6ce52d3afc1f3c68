// m_array.h — the array view every computation reads and writes through.
// A view either wraps the caller's floats or owns a zero-filled block of its
// own (a work array). Reads are unchecked: the computations keep their
// indexes inside the data. Stores are checked, and a store at or beyond the
// view's length raises TBoundsFailure with nothing stored.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace indicalc {

using Idx = std::int64_t;   // wide enough that start + period never overflows

// The failure a store past the end raises; the exports turn it into a code.
class TBoundsFailure : public std::runtime_error {
public:
    TBoundsFailure() : std::runtime_error("out of bounds") {}
};

// A failed step inside a stage, carrying its result code to the export.
class TStageFailure : public std::runtime_error {
public:
    explicit TStageFailure(int code) : std::runtime_error("stage failed"), code_(code) {}
    int Code() const { return code_; }
private:
    int code_;
};

class MArray {
public:
    MArray() = default;
    MArray(float* data, Idx length) : data_(data), length_(length < 0 ? 0 : length) {}
    MArray(const MArray&) = delete;
    MArray& operator=(const MArray&) = delete;

    Idx Length() const { return length_; }
    bool Owned() const { return owned_; }
    float* Data() const { return data_; }

    float operator[](Idx i) const { return data_[i]; }
    void Set(Idx i, float v) {
        if (i >= length_) throw TBoundsFailure();
        data_[i] = v;
    }

    // Gives the view a zero-filled block of `length` floats of its own.
    // Returns 0, -4 when it already owns one, or -2 when memory is short.
    int Allocate(Idx length);

private:
    float* data_ = nullptr;
    Idx length_ = 0;
    bool owned_ = false;
    std::unique_ptr<float[]> block_;
};

// Allocates a work array or throws TStageFailure with the allocation's code.
void AllocateOrFail(MArray& work, Idx length);

// Test seam: work arrays above this many floats fail as if memory were
// short, on the calling thread only (negative: no limit).
void SetWorkArrayLimitForThread(Idx max_floats);

}  // namespace indicalc
