// tick_bar_set.cpp — see tick_bar_set.h.
#include "libs/tickfile/tick_bar_set.h"

#include "common/number_text.h"

#include "libs/tickfile/tick_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tmtick {
namespace {

// Manages the arrays of a caller's bar set and moves whole bars in and out of them. Memory comes
// from calloc and goes back through free, so new slots read as zero and the two must stay paired.
// Storing converts the working form to the narrower array types and the time to the set's mode;
// loading does not undo the time conversion.
template <typename T>
T* Allocate(size_t n) noexcept {
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

}  // namespace

// Clears the whole struct, settings included, so a second call frees only null pointers and does
// nothing.
void FreeSet(TickBarSet& set) noexcept {
    std::free(set.dates);
    std::free(set.times);
    std::free(set.opens);
    std::free(set.highs);
    std::free(set.lows);
    std::free(set.closes);
    std::free(set.upTicks);
    std::free(set.downTicks);
    std::free(set.volumes);
    std::memset(&set, 0, sizeof set);
}

// Overwrites the struct without freeing, so a set that already owns arrays must go through FreeSet
// first. Returns 1 on success and 0 when memory runs out.
int AllocateSet(TickBarSet& set, int16_t capacity) noexcept {
    std::memset(&set, 0, sizeof set);
    // Widened before taking the magnitude: -32768 asks for 32768 bars, and
    // never for a negative count.
    const int wanted = capacity < 0 ? -static_cast<int>(capacity) : static_cast<int>(capacity);
    // Capacity 0 still gets one element per array, because calloc may return null for zero bytes
    // and that would look like a failure.
    const size_t n = wanted > 0 ? static_cast<size_t>(wanted) : 1;
    set.closes = Allocate<float>(n);
    set.volumes = Allocate<int32_t>(n);
    set.times = Allocate<int16_t>(n);
    bool ok = set.closes && set.volumes && set.times;
    if (capacity > 0) {
        set.dates = Allocate<int32_t>(n);
        set.opens = Allocate<float>(n);
        set.highs = Allocate<float>(n);
        set.lows = Allocate<float>(n);
        set.upTicks = Allocate<int32_t>(n);
        set.downTicks = Allocate<int32_t>(n);
        ok = ok && set.dates && set.opens && set.highs && set.lows && set.upTicks && set.downTicks;
    }
    if (!ok) {
        // Works on a half-built set, since the memset above left every array not yet allocated
        // null.
        FreeSet(set);
        return 0;
    }
    // 32768 does not fit the field; the set is used up to the working capacity anyway.
    set.capacity = static_cast<int16_t>(wanted > 32767 ? TT_MAX_CAPACITY : wanted);
    set.mode = TT_MODE_SCALED;
    return 1;
}

int WorkingCapacity(const TickBarSet& set) noexcept {
    return (set.capacity > TT_MAX_CAPACITY - 1 || set.capacity < 0) ? TT_MAX_CAPACITY : set.capacity;
}

// Does no range check on i. A bar read with LoadBar needs its minute set anew before it is stored
// again, or the mode would be applied twice.
void StoreBar(TickBarSet& set, int i, const TBar& bar, int mode) noexcept {
    if (set.dates) set.dates[i] = bar.date;
    if (set.times) set.times[i] = TimeByMode(bar.minute, mode);
    if (set.opens) set.opens[i] = ToFloat(bar.open);
    if (set.highs) set.highs[i] = ToFloat(bar.high);
    if (set.lows) set.lows[i] = ToFloat(bar.low);
    if (set.closes) set.closes[i] = ToFloat(bar.close);
    if (set.upTicks) set.upTicks[i] = ToInt32(bar.up);
    if (set.downTicks) set.downTicks[i] = ToInt32(bar.down);
    if (set.volumes) set.volumes[i] = ToInt32(bar.volume);
}

TBar LoadBar(const TickBarSet& set, int i) noexcept {
    TBar b;
    if (set.dates) b.date = set.dates[i];
    if (set.times) b.minute = set.times[i];
    if (set.opens) b.open = set.opens[i];
    if (set.highs) b.high = set.highs[i];
    if (set.lows) b.low = set.lows[i];
    if (set.closes) b.close = set.closes[i];
    if (set.upTicks) b.up = set.upTicks[i];
    if (set.downTicks) b.down = set.downTicks[i];
    if (set.volumes) b.volume = set.volumes[i];
    return b;
}

int FormatBar(char* buffer, int size, const char* symbol, const TickBarSet& set, int index) noexcept {
    if (!buffer || size <= 0) return TT_ERR_ARGUMENT;
    buffer[0] = 0;
    // The bound is the capacity, not the count of filled bars.
    if (index < 0 || index >= set.capacity) return TT_ERR_ARGUMENT;
    const TBar b = LoadBar(set, index);
    // The high decides the decimals for all four prices: two above 10000, otherwise four. A set
    // without highs reads 0 there and gets four.
    const char* fmt = b.high > 10000 ? "%ld,%04d,%c%6s%c,%9.2f,%9.2f,%9.2f,%9.2f,%6ld,%6ld"
                                     : "%ld,%04d,%c%6s%c,%9.4f,%9.4f,%9.4f,%9.4f,%6ld,%6ld";
    const std::string text = numtext::Format(fmt, static_cast<long>(b.date), static_cast<int>(b.minute), '"',
                                             symbol ? symbol : "", '"', b.open, b.high, b.low, b.close,
                                             static_cast<long>(b.up), static_cast<long>(b.down));
    // A buffer too short holds what fits, cut, and the call fails.
    const size_t kept = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = '\0';
    return kept < text.size() ? TT_ERR_ARGUMENT : static_cast<int>(kept);
}

}  // namespace tmtick
