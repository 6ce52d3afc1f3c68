// tick_bar_set.h — a caller's TickBarSet: allocating and freeing its arrays,
// and one bar of it read or written as a whole. A set made with a negative
// capacity has only closes, volumes and times; every write skips the arrays a
// set does not have, and nothing is ever written at or past its capacity.
#pragma once
#include "libs/tickfile/tmtick32.h"

#include <cstdint>

namespace tmtick {

// One bar in working form.
struct TBar {
    int32_t date = 0;
    int32_t minute = 0;     // stamped time, minutes after midnight
    double open = 0, high = 0, low = 0, close = 0;
    int64_t up = 0, down = 0, volume = 0;
};

int AllocateSet(TickBarSet& set, int16_t capacity) noexcept;
void FreeSet(TickBarSet& set) noexcept;

// The capacity GetTickBars works with: above 16379 or negative, 16380.
int WorkingCapacity(const TickBarSet& set) noexcept;

// Writes bar i (the caller keeps i below the capacity); times by mode.
void StoreBar(TickBarSet& set, int i, const TBar& bar, int mode) noexcept;
// Reads bar i back (missing arrays read as 0; the time stays as stored).
TBar LoadBar(const TickBarSet& set, int i) noexcept;

// date,time,"symbol",open,high,low,close,up,down; see tmtick32.h.
int FormatBar(char* buffer, int size, const char* symbol, const TickBarSet& set, int index) noexcept;

}  // namespace tmtick
